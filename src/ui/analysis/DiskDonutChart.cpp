#include "ui/analysis/DiskDonutChart.h"

#include "platform/ByteCountFormatter.h"
#include "ui/analysis/CategoryHighlight.h"
#include "ui/common/Drawing.h"
#include "ui/common/Icons.h"
#include "ui/common/Motion.h"
#include "ui/common/Palette.h"
#include "ui/common/Typography.h"

#include <QConicalGradient>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr qreal GlowRadius = 10;

const DiskSpaceCategory *findCategory(const DiskSpaceInfo &info, const QString &name)
{
    const std::string key = name.toStdString();
    for (const DiskSpaceCategory &category : info.categories) {
        if (category.name == key)
            return &category;
    }
    return nullptr;
}

// A segment's fill: its colours around the centre across its own arc, first, second, back to
// the first, so every segment shades toward its second colour in its middle.
QConicalGradient segmentGradient(const DiskSegment &segment, const QPointF &centre)
{
    const double span = std::clamp(segment.endAngle - segment.startAngle, 0.0, 360.0) / 360.0;
    // Qt's conical gradient runs counter-clockwise from its angle; ours clockwise. Starting it at
    // the segment's end makes it run back over the segment, which a symmetric ramp does not mind.
    QConicalGradient gradient(centre, -segment.endAngle);
    if (segment.colors.isEmpty()) {
        gradient.setColorAt(0, Qt::transparent);
        gradient.setColorAt(1, Qt::transparent);
        return gradient;
    }
    // The colours and the first once more, laid out backwards from the segment's end.
    const qsizetype count = segment.colors.size();
    for (qsizetype k = 0; k <= count; ++k) {
        const QColor &color = segment.colors[(count - k) % count];
        gradient.setColorAt(span * static_cast<double>(k) / static_cast<double>(count), color);
    }
    gradient.setColorAt(1, segment.colors.front());
    return gradient;
}

struct TextLine
{
    QString text;
    QFont font;
    QColor color;
};

qreal lineHeight(const QFont &font)
{
    return QFontMetricsF(font).height();
}

} // namespace

DiskDonutChart::DiskDonutChart(
    const DiskSpaceInfo &info, CategoryHighlight *highlight, QWidget *parent)
    : QWidget(parent)
    , m_info(info)
    , m_highlight(highlight)
{
    setMouseTracking(true);
    setMinimumHeight(240);
    connect(m_highlight, &CategoryHighlight::changed, this, &DiskDonutChart::onHighlightChanged);
    onHighlightChanged();
}

void DiskDonutChart::setInfo(const DiskSpaceInfo &info)
{
    m_info = info;
    update();
}

void DiskDonutChart::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_hasAppeared)
        return;
    m_hasAppeared = true;
    Motion::animate(this, QStringLiteral("appear"), Motion::easeOut(0.8), 0, 1, [this](double v) {
        m_animationProgress = v;
        update();
    });
}

void DiskDonutChart::onHighlightChanged()
{
    const std::optional<QString> hovered = m_highlight->value();
    QStringList ids = m_scales.keys();
    if (hovered && !ids.contains(*hovered))
        ids.append(*hovered);
    for (const QString &id : std::as_const(ids)) {
        const qreal target = hovered && *hovered == id ? HoveredSegmentScale : 1.0;
        const qreal from = m_scales.value(id, 1.0);
        if (qFuzzyCompare(from, target))
            continue;
        m_scales.insert(id, from);
        Motion::animate(this, QStringLiteral("scale-") + id, Motion::spring(0.3, 0.7), from, target,
            [this, id](double v) {
                m_scales.insert(id, v);
                update();
            });
    }
    update();
}

void DiskDonutChart::mouseMoveEvent(QMouseEvent *event)
{
    const RingGeometry geometry = ringGeometry(size());
    setPointerSegment(interactiveSegmentAt(
        diskSegments(m_info), geometry, event->position(), m_highlight->value()));
    QWidget::mouseMoveEvent(event);
}

void DiskDonutChart::leaveEvent(QEvent *event)
{
    setPointerSegment(std::nullopt);
    QWidget::leaveEvent(event);
}

// Entering a segment names it; leaving one clears the highlight, as each segment's own hover
// handler would. Moving over Other, Free or a gap touches nothing.
void DiskDonutChart::setPointerSegment(const std::optional<QString> &id)
{
    if (id == m_pointerSegment)
        return;
    const bool left = m_pointerSegment.has_value();
    m_pointerSegment = id;
    if (left)
        m_highlight->setValue(std::nullopt);
    if (id)
        m_highlight->setValue(id);
}

void DiskDonutChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const RingGeometry geometry = ringGeometry(size());
    const std::vector<DiskSegment> segments = diskSegments(m_info);

    painter.save();
    painter.setOpacity(m_animationProgress);
    painter.setPen(Qt::NoPen);
    // Highlighted segments last, so their glow lies over their neighbours.
    for (int pass = 0; pass < 2; ++pass) {
        for (const DiskSegment &segment : segments) {
            const qreal scale = segmentScale(segment.id);
            const bool raised = scale > 1.0;
            if (raised != (pass == 1))
                continue;
            const QPainterPath path = segmentPath(segment, geometry, scale);
            if (raised && !segment.colors.isEmpty()) {
                // The glow grows with the segment, fully there at the hovered size.
                const qreal strength
                    = std::clamp((scale - 1.0) / (HoveredSegmentScale - 1.0), 0.0, 1.0);
                QColor glow = segment.colors.front();
                glow.setAlphaF(static_cast<float>(glow.alphaF() * 0.5 * strength / 5));
                for (int i = 5; i >= 1; --i) {
                    painter.setPen(QPen(
                        glow, GlowRadius * i / 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                    painter.setBrush(Qt::NoBrush);
                    painter.drawPath(path);
                }
                painter.setPen(Qt::NoPen);
            }
            painter.setBrush(segmentGradient(segment, geometry.centre));
            painter.drawPath(path);
        }
    }
    painter.restore();

    paintCentreLabel(painter, geometry);
    paintUsageSummary(painter, geometry);
}

void DiskDonutChart::paintCentreLabel(QPainter &painter, const RingGeometry &geometry) const
{
    const QRectF block = geometry.centreBlock;
    constexpr qreal Spacing = 2;
    const std::optional<QString> hovered = m_highlight->value();
    const DiskSpaceCategory *category = hovered ? findCategory(m_info, *hovered) : nullptr;
    if (category) {
        const QString name = QString::fromStdString(category->name);
        const QFont sizeFont = textFont(TextStyle::Emphasis);
        const QFont nameFont = textFont(TextStyle::Chip);
        constexpr qreal IconSize = 28;
        const qreal height
            = IconSize + Spacing + lineHeight(sizeFont) + Spacing + lineHeight(nameFont);
        qreal y = block.center().y() - height / 2;
        const qreal x = block.center().x();
        paintCategoryThemedIcon(painter, QRectF(x - IconSize / 2, y, IconSize, IconSize), name,
            QString::fromStdString(category->icon));
        y += IconSize + Spacing;
        paintCentredLine(painter, formatByteCount(category->size), sizeFont, Qt::white, x,
            y + QFontMetricsF(sizeFont).ascent());
        y += lineHeight(sizeFont) + Spacing;
        paintCentredLine(painter, elideMiddle(name, nameFont, block.width()), nameFont,
            Palette::textSecondary(), x, y + QFontMetricsF(nameFont).ascent());
        return;
    }
    const QFont percentFont = textFont(TextStyle::ResultsTitle);
    const QFont usedFont = textFont(TextStyle::Legend);
    const qreal height = lineHeight(percentFont) + Spacing + lineHeight(usedFont);
    qreal y = block.center().y() - height / 2;
    const qreal x = block.center().x();
    paintCentredLine(painter, usedPercentText(m_info), percentFont, Qt::white, x,
        y + QFontMetricsF(percentFont).ascent());
    y += lineHeight(percentFont) + Spacing;
    paintCentredLine(painter, QStringLiteral("Used"), usedFont, Palette::textSecondary(), x,
        y + QFontMetricsF(usedFont).ascent());
}

void DiskDonutChart::paintUsageSummary(QPainter &painter, const RingGeometry &geometry) const
{
    const TextLine heading { QStringLiteral("Disk Usage"), textFont(TextStyle::Control),
        Palette::textTertiary() };
    const TextLine used { formatByteCount(m_info.usedSpace), textFont(TextStyle::ScreenTitle),
        Qt::white };
    const TextLine total { QStringLiteral("of ") + formatByteCount(m_info.totalCapacity),
        textFont(TextStyle::Body), Palette::textSecondary() };
    struct AmountRow
    {
        QString label;
        QColor color;
        std::int64_t bytes;
    };
    std::vector<AmountRow> rows { { QStringLiteral("Free"), Palette::accentGreen(),
        m_info.freeSpace } };
    if (m_info.purgeableSpace > 0)
        rows.push_back(
            { QStringLiteral("Purgeable"), Palette::accentAmber(), m_info.purgeableSpace });
    const QFont rowLabelFont = textFont(TextStyle::Control);
    const QFont rowAmountFont = textFont(TextStyle::RowSize);

    qreal width = 0;
    for (const TextLine *line : { &heading, &used, &total })
        width = std::max(width, textWidth(line->text, line->font));
    for (const AmountRow &row : rows)
        width = std::max(width,
            8 + 8 + textWidth(row.label, rowLabelFont) + 8
                + textWidth(formatByteCount(row.bytes), rowAmountFont));
    const qreal rowHeight = lineHeight(rowLabelFont);
    const qreal headHeight
        = lineHeight(heading.font) + 4 + lineHeight(used.font) + 4 + lineHeight(total.font);
    const qreal rowsHeight
        = static_cast<qreal>(rows.size()) * rowHeight + static_cast<qreal>(rows.size() - 1) * 8;
    const qreal height = headHeight + 12 + 1 + 12 + rowsHeight;
    const QRectF area = geometry.rightHalf;
    const qreal left = area.center().x() - width / 2;
    qreal y = area.center().y() - height / 2;

    for (const TextLine *line : { &heading, &used, &total }) {
        painter.setFont(line->font);
        painter.setPen(line->color);
        painter.drawText(QPointF(left, y + QFontMetricsF(line->font).ascent()), line->text);
        y += lineHeight(line->font) + (line == &total ? 0 : 4);
    }
    y += 12;
    painter.fillRect(QRectF(left, y, width, 1), Palette::hairline());
    y += 1 + 12;
    for (const AmountRow &row : rows) {
        const qreal mid = y + rowHeight / 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(row.color);
        painter.drawEllipse(QPointF(left + 4, mid), 4, 4);
        const qreal baseline = y + QFontMetricsF(rowLabelFont).ascent();
        painter.setFont(rowLabelFont);
        painter.setPen(Palette::textSecondary());
        painter.drawText(QPointF(left + 16, baseline), row.label);
        const QString amount = formatByteCount(row.bytes);
        painter.setFont(rowAmountFont);
        painter.setPen(Qt::white);
        painter.drawText(
            QPointF(left + width - textWidth(amount, rowAmountFont), baseline), amount);
        y += rowHeight + 8;
    }
}
