#include "ui/analysis/CategoryPathsPopover.h"

#include "platform/ByteCountFormatter.h"
#include "platform/FileManagerReveal.h"
#include "platform/HomePath.h"
#include "ui/common/Drawing.h"
#include "ui/common/Icons.h"
#include "ui/common/Palette.h"
#include "ui/common/Typography.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int ContentWidth = 280;
constexpr int RowHeight = 28; // 6 + a 16-point line + 6

const QColor &popoverBackground()
{
    static const QColor color = QColor::fromRgbF(0.13f, 0.15f, 0.23f);
    return color;
}

} // namespace

std::vector<DisplayPath> displayPaths(
    const std::vector<std::string> &paths, const std::string &home)
{
    std::vector<DisplayPath> entries;
    entries.reserve(paths.size());
    for (const std::string &path : paths)
        entries.push_back({ abbreviateHome(path, home), path });
    return entries;
}

QString copySizeText(const DiskSpaceCategory &category)
{
    return QString::fromStdString(category.name) + QStringLiteral(": ")
        + formatByteCount(category.size);
}

PopoverRowButton::PopoverRowButton(const QString &symbol, const QString &text,
    const QString &trailingSymbol, bool monospaced, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_text(text)
    , m_trailingSymbol(trailingSymbol)
    , m_monospaced(monospaced)
{
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(RowHeight);
}

QSize PopoverRowButton::sizeHint() const
{
    return QSize(ContentWidth, RowHeight);
}

void PopoverRowButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal mid = height() / 2.0;
    qreal x = 12;
    painter.setPen(Qt::NoPen);
    painter.setBrush(whiteAt(0.55));
    painter.drawPath(symbolPath(m_symbol, 11).translated(x + 8, mid));
    x += 16 + 8;
    qreal right = width() - 12;
    if (!m_trailingSymbol.isEmpty()) {
        const qreal extent = symbolExtent(10);
        painter.setBrush(whiteAt(0.35));
        painter.drawPath(symbolPath(m_trailingSymbol, 10).translated(right - extent / 2, mid));
        right -= extent + 8;
    }
    const QFont font = m_monospaced ? monospacedFont(12) : textFont(TextStyle::Detail);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QPointF(x, mid + (metrics.ascent() - metrics.descent()) / 2),
        elideMiddle(m_text, font, std::max<qreal>(0, right - x)));
}

CategoryPathsPopover::CategoryPathsPopover(const DiskSpaceCategory &category,
    const std::string &home, FileManagerReveal *reveal, std::function<void()> onDone,
    QWidget *parent)
    : QWidget(parent)
    , m_category(category)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(ArrowWidth, 0, 0, 0);
    layout->setSpacing(0);
    m_headerHeight = 10 + 24 + 8;
    layout->addSpacing(m_headerHeight);
    int y = m_headerHeight;
    m_dividers.append(y);
    layout->addSpacing(1);
    y += 1;

    const std::vector<DisplayPath> entries = displayPaths(category.paths, home);
    if (!entries.empty()) {
        layout->addSpacing(4);
        y += 4;
        for (const DisplayPath &entry : entries) {
            auto *row = new PopoverRowButton(QStringLiteral("folder"), entry.shortText,
                QStringLiteral("arrow.right.circle"), true, this);
            row->setObjectName(QStringLiteral("popoverPathRow"));
            const std::string full = entry.full;
            connect(row, &QAbstractButton::clicked, this, [reveal, full, onDone] {
                if (reveal)
                    reveal->openFolder(full);
                if (onDone)
                    onDone();
            });
            layout->addWidget(row);
            m_rows.append(row);
            y += RowHeight;
        }
        layout->addSpacing(4);
        y += 4;
        m_dividers.append(y);
        layout->addSpacing(1);
        y += 1;
    }
    layout->addSpacing(4);
    m_copy = new PopoverRowButton(
        QStringLiteral("doc.on.doc"), QStringLiteral("Copy Size"), QString(), false, this);
    m_copy->setObjectName(QStringLiteral("popoverCopySize"));
    const QString text = copySizeText(category);
    connect(m_copy, &QAbstractButton::clicked, this, [text, onDone] {
        QGuiApplication::clipboard()->setText(text);
        if (onDone)
            onDone();
    });
    layout->addWidget(m_copy);
    layout->addSpacing(4);
    setFixedWidth(ContentWidth + ArrowWidth);
    setFixedHeight(layout->sizeHint().height());
}

void CategoryPathsPopover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = QRectF(rect()).adjusted(ArrowWidth, 0, 0, 0);
    // The arrow points back at the paths button, on the popover's leading edge.
    QPainterPath shape;
    shape.addRoundedRect(panel.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    const qreal arrowY = std::clamp<qreal>(height() / 2.0, 18, height() - 18.0);
    QPainterPath arrow;
    arrow.moveTo(panel.left() + 1, arrowY - 8);
    arrow.lineTo(0.5, arrowY);
    arrow.lineTo(panel.left() + 1, arrowY + 8);
    arrow.closeSubpath();
    shape = shape.united(arrow);
    painter.setPen(QPen(whiteAt(0.12), 1));
    painter.setBrush(popoverBackground());
    painter.drawPath(shape);

    const QString name = QString::fromStdString(m_category.name);
    const qreal left = panel.left() + 12;
    const QRectF icon(left, 10, 24, 24);
    paintCategoryThemedIcon(painter, icon, name, QString::fromStdString(m_category.icon));
    const QFont nameFont = textFont(TextStyle::RowTitle);
    const QFont sizeFont = textFont(TextStyle::Control);
    const qreal mid = icon.center().y();
    qreal x = icon.right() + 8;
    const QString size = QStringLiteral("— ") + formatByteCount(m_category.size);
    const qreal sizeWidth = textWidth(size, sizeFont);
    const qreal nameRoom = std::max<qreal>(0, panel.right() - 12 - x - 8 - sizeWidth);
    const QString shownName = elideMiddle(name, nameFont, nameRoom);
    const QFontMetricsF nameMetrics(nameFont);
    painter.setFont(nameFont);
    painter.setPen(Qt::white);
    painter.drawText(
        QPointF(x, mid + (nameMetrics.ascent() - nameMetrics.descent()) / 2), shownName);
    x += textWidth(shownName, nameFont) + 8;
    const QFontMetricsF sizeMetrics(sizeFont);
    painter.setFont(sizeFont);
    painter.setPen(Palette::textSecondary());
    painter.drawText(QPointF(x, mid + (sizeMetrics.ascent() - sizeMetrics.descent()) / 2), size);

    for (const int y : std::as_const(m_dividers))
        painter.fillRect(QRectF(panel.left(), y, panel.width(), 1), whiteAt(0.1));
}
