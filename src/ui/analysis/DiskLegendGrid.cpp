#include "ui/analysis/DiskLegendGrid.h"

#include "platform/ByteCountFormatter.h"
#include "ui/analysis/CategoryHighlight.h"
#include "ui/common/Drawing.h"
#include "ui/common/Palette.h"
#include "ui/common/Typography.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr qreal RowSpacing = 6;
constexpr qreal ColumnSpacing = 8;
// Inside a row: the padding, the swatch and its gap, the gap before the amount, and the
// percentage's frame with its gap.
constexpr qreal RowPadding = 6;
constexpr qreal SwatchRoom = 12 + 8;
constexpr qreal PercentRoom = 8 + 38;
constexpr qreal LabelGap = 8;

// Room the label has in a row `rowWidth` wide beside `amount`.
qreal labelRoom(qreal rowWidth, const QString &amount)
{
    return rowWidth - 2 * RowPadding - SwatchRoom - LabelGap
        - textWidth(amount, textFont(TextStyle::Legend)) - PercentRoom;
}

// The label's width in the wider of its two looks (a highlighted row turns semibold).
qreal labelWidth(const QString &label)
{
    return std::max(textWidth(label, textFont(TextStyle::Legend)),
        textWidth(label, textFont(TextStyle::Badge)));
}

} // namespace

DiskLegendGrid::DiskLegendGrid(
    const DiskSpaceInfo &info, CategoryHighlight *highlight, QWidget *parent)
    : QWidget(parent)
    , m_info(info)
    , m_highlight(highlight)
{
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(m_highlight, &CategoryHighlight::changed, this, qOverload<>(&QWidget::update));
}

void DiskLegendGrid::setInfo(const DiskSpaceInfo &info)
{
    m_info = info;
    updateGeometry();
    update();
}

std::vector<LegendItem> DiskLegendGrid::items() const
{
    return legendItems(m_info, m_highlight->value());
}

qreal DiskLegendGrid::rowHeight()
{
    return 4 + std::max<qreal>(12, QFontMetricsF(textFont(TextStyle::Badge)).height()) + 4;
}

int DiskLegendGrid::columnsForWidth(int width) const
{
    const qreal half = (width - ColumnSpacing) / 2;
    for (const LegendItem &item : legendItems(m_info, std::nullopt)) {
        if (labelWidth(item.label) > labelRoom(half, formatByteCount(item.size)))
            return 1;
    }
    return 2;
}

QRectF DiskLegendGrid::rowRect(int index) const
{
    const int columns = columnsForWidth(width());
    const qreal columnWidth
        = std::max<qreal>(10, (width() - (columns - 1) * ColumnSpacing) / columns);
    const int row = index / columns;
    const int column = index % columns;
    return QRectF(column * (columnWidth + ColumnSpacing), row * (rowHeight() + RowSpacing),
        columnWidth, rowHeight());
}

QString DiskLegendGrid::shownLabel(int index) const
{
    const std::vector<LegendItem> rows = items();
    if (index < 0 || static_cast<std::size_t>(index) >= rows.size())
        return {};
    const LegendItem &item = rows[static_cast<std::size_t>(index)];
    const QFont font = textFont(item.isHighlighted ? TextStyle::Badge : TextStyle::Legend);
    const qreal room = labelRoom(rowRect(index).width(), formatByteCount(item.size));
    return QFontMetricsF(font).elidedText(item.label, Qt::ElideRight, std::max<qreal>(0, room));
}

int DiskLegendGrid::heightForWidth(int width) const
{
    const auto count = static_cast<qreal>(legendItems(m_info, std::nullopt).size());
    const qreal rows = std::ceil(count / columnsForWidth(width));
    return rows <= 0 ? 0
                     : static_cast<int>(std::ceil(rows * rowHeight() + (rows - 1) * RowSpacing));
}

QSize DiskLegendGrid::sizeHint() const
{
    return QSize(400, heightForWidth(400));
}

void DiskLegendGrid::mouseMoveEvent(QMouseEvent *event)
{
    const std::vector<LegendItem> rows = items();
    std::optional<QString> under;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rowRect(static_cast<int>(i)).contains(event->position())) {
            under = rows[i].hoverId;
            break;
        }
    }
    setPointerRow(under);
    QWidget::mouseMoveEvent(event);
}

void DiskLegendGrid::leaveEvent(QEvent *event)
{
    setPointerRow(std::nullopt);
    QWidget::leaveEvent(event);
}

// Rows without a category (Other, Free Space) have no hover handler: pointing at them leaves
// whatever another view highlighted.
void DiskLegendGrid::setPointerRow(const std::optional<QString> &hoverId)
{
    if (hoverId == m_pointerRow)
        return;
    const bool left = m_pointerRow.has_value();
    m_pointerRow = hoverId;
    if (left)
        m_highlight->setValue(std::nullopt);
    if (hoverId)
        m_highlight->setValue(hoverId);
}

void DiskLegendGrid::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const std::vector<LegendItem> rows = items();
    const QFont amountFont = textFont(TextStyle::Legend);
    const QFont percentFont = textFont(TextStyle::SmallCaption);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const LegendItem &item = rows[i];
        const QRectF box = rowRect(static_cast<int>(i));
        if (item.isHighlighted) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(whiteAt(0.05));
            painter.drawRoundedRect(box, 6, 6);
        }
        const QRectF content = box.adjusted(6, 4, -6, -4);
        const qreal mid = content.center().y();
        const QRectF swatch(content.left(), mid - 6, 12, 12);
        painter.setPen(Qt::NoPen);
        painter.setBrush(horizontalGradient(swatch, item.colors));
        painter.drawRoundedRect(swatch, 3, 3);

        const QColor text = item.isHighlighted ? QColor(Qt::white) : Palette::textSecondary();
        // Right to left: the percentage in its 38-point frame, the amount, then the label.
        const QString percent = percentageText(item.percentage);
        const QFontMetricsF percentMetrics(percentFont);
        painter.setFont(percentFont);
        painter.setPen(Palette::textTertiary());
        painter.drawText(QPointF(content.right() - textWidth(percent, percentFont),
                             mid + (percentMetrics.ascent() - percentMetrics.descent()) / 2),
            percent);
        const QString amount = formatByteCount(item.size);
        const qreal amountWidth = textWidth(amount, amountFont);
        const qreal amountLeft = content.right() - 38 - 8 - amountWidth;
        const QFontMetricsF amountMetrics(amountFont);
        painter.setFont(amountFont);
        painter.setPen(text);
        painter.drawText(
            QPointF(amountLeft, mid + (amountMetrics.ascent() - amountMetrics.descent()) / 2),
            amount);
        const QFont labelFont = textFont(item.isHighlighted ? TextStyle::Badge : TextStyle::Legend);
        const QFontMetricsF labelMetrics(labelFont);
        const qreal labelLeft = swatch.right() + 8;
        painter.setFont(labelFont);
        painter.drawText(
            QPointF(labelLeft, mid + (labelMetrics.ascent() - labelMetrics.descent()) / 2),
            shownLabel(static_cast<int>(i)));
    }
}
