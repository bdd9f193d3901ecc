#include "ui/analysis/DiskCategoryCard.h"

#include "platform/ByteCountFormatter.h"
#include "ui/analysis/CategoryHighlight.h"
#include "ui/analysis/CategoryPathsPopover.h"
#include "ui/analysis/DiskCategoryColors.h"
#include "ui/analysis/DiskLegend.h"
#include "ui/common/Drawing.h"
#include "ui/common/Icons.h"
#include "ui/common/Motion.h"
#include "ui/common/Palette.h"
#include "ui/common/SoftShadow.h"
#include "ui/common/Typography.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace {

constexpr qreal Padding = 14;
constexpr qreal IconSize = 36;
constexpr qreal ButtonSize = 22;

} // namespace

DiskCategoryCard::DiskCategoryCard(const DiskSpaceCategory &category, std::int64_t totalDisk,
    CategoryHighlight *highlight, FileManagerReveal *reveal, std::string home, QWidget *parent)
    : QWidget(parent)
    , m_category(category)
    , m_totalDisk(totalDisk)
    , m_highlight(highlight)
    , m_reveal(reveal)
    , m_home(std::move(home))
{
    setObjectName(QStringLiteral("diskCategoryCard"));
    setAttribute(Qt::WA_Hover);
    connect(m_highlight, &CategoryHighlight::changed, this, qOverload<>(&QWidget::update));
}

bool DiskCategoryCard::isHighlighted() const
{
    return m_highlight->isHighlighted(QString::fromStdString(m_category.name));
}

QString DiskCategoryCard::shareText() const
{
    return percentageText(sharePercentage(m_category.size, m_totalDisk));
}

QSize DiskCategoryCard::sizeHint() const
{
    const qreal inner = std::max(IconSize,
        QFontMetricsF(textFont(TextStyle::RowTitle)).height() + 4
            + QFontMetricsF(textFont(TextStyle::CardTotal)).height());
    const QMargins m = visualMargins();
    return QSize(260 + m.left() + m.right(),
        static_cast<int>(std::ceil(inner + 2 * Padding)) + m.top() + m.bottom());
}

QSize DiskCategoryCard::minimumSizeHint() const
{
    // The name, the amount and the share all stand whole.
    const qreal name
        = textWidth(QString::fromStdString(m_category.name), textFont(TextStyle::RowTitle));
    const qreal amount
        = textWidth(formatByteCount(m_category.size), textFont(TextStyle::CardTotal));
    const qreal share = textWidth(shareText(), textFont(TextStyle::Pill));
    const QMargins m = visualMargins();
    const qreal outline
        = 2 * Padding + IconSize + 12 + std::max(name, amount) + 12 + share + 12 + ButtonSize;
    return QSize(static_cast<int>(std::ceil(outline)) + m.left() + m.right(), sizeHint().height());
}

qreal DiskCategoryCard::shareLeft() const
{
    return pathsButtonRect().left() - 12 - textWidth(shareText(), textFont(TextStyle::Pill));
}

qreal DiskCategoryCard::textLeft() const
{
    return cardRect().left() + Padding + IconSize + 12;
}

QString DiskCategoryCard::shownName() const
{
    const qreal room = std::max<qreal>(0, shareLeft() - 12 - textLeft());
    return QFontMetricsF(textFont(TextStyle::RowTitle))
        .elidedText(QString::fromStdString(m_category.name), Qt::ElideRight, room);
}

QRectF DiskCategoryCard::cardRect() const
{
    return QRectF(rect().marginsRemoved(visualMargins()));
}

QRectF DiskCategoryCard::pathsButtonRect() const
{
    const QRectF card = cardRect();
    return QRectF(card.right() - Padding - ButtonSize, card.center().y() - ButtonSize / 2,
        ButtonSize, ButtonSize);
}

void DiskCategoryCard::enterEvent(QEnterEvent *event)
{
    setHovered(true);
    m_highlight->setValue(QString::fromStdString(m_category.name));
    QWidget::enterEvent(event);
}

void DiskCategoryCard::leaveEvent(QEvent *event)
{
    setHovered(false);
    m_highlight->setValue(std::nullopt);
    QWidget::leaveEvent(event);
}

void DiskCategoryCard::setHovered(bool hovered)
{
    if (hovered == m_isHovered)
        return;
    m_isHovered = hovered;
    Motion::animate(this, QStringLiteral("hover"), Motion::spring(0.3, 0.7), m_scale,
        hovered ? 1.01 : 1.0, [this](double v) {
            m_scale = v;
            update();
        });
    update();
}

void DiskCategoryCard::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && pathsButtonRect().contains(event->position())) {
        setShowPopover(!showPopover());
        return;
    }
    QWidget::mousePressEvent(event);
}

bool DiskCategoryCard::showPopover() const
{
    return m_popover && m_popover->isVisible();
}

void DiskCategoryCard::setShowPopover(bool show)
{
    if (show == showPopover())
        return;
    if (!show) {
        m_popover->close();
        return;
    }
    auto *popover = new CategoryPathsPopover(
        m_category, m_home, m_reveal, [this] { setShowPopover(false); }, this);
    popover->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    popover->setAttribute(Qt::WA_TranslucentBackground);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    // A click outside closes the popover and goes no further, so a second click on the paths
    // button closes it rather than opening it again.
    popover->setAttribute(Qt::WA_NoMouseReplay);
    // To the trailing side of the button, its arrow at the button's middle; to the leading side
    // when the screen has no room there.
    const QRectF button = pathsButtonRect();
    QPoint at = mapToGlobal(
        QPoint(qRound(button.right()) + 2, qRound(button.center().y()) - popover->height() / 2));
    if (const QScreen *screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        if (at.x() + popover->width() > available.right())
            at.setX(mapToGlobal(QPoint(qRound(button.left()), 0)).x() - popover->width() - 2);
        at.setY(std::clamp(at.y(), available.top(),
            std::max(available.top(), available.bottom() - popover->height())));
    }
    popover->move(at);
    m_popover = popover;
    popover->show();
    update();
}

void DiskCategoryCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    painter.translate(card.center());
    painter.scale(m_scale, m_scale);
    painter.translate(-card.center());

    const QString name = QString::fromStdString(m_category.name);
    const QList<QColor> colors = categoryColors(name);
    const bool highlighted = isHighlighted();
    paintSoftShadow(painter, card, 14, QColor(0, 0, 0, 51), 8, QPointF(0, 3));
    painter.setPen(Qt::NoPen);
    painter.setBrush(
        highlighted || m_isHovered ? Palette::cardBackgroundHover() : Palette::cardBackground());
    painter.drawRoundedRect(card, 14, 14);
    const QColor border = highlighted
        ? (colors.isEmpty() ? QColor(Qt::transparent) : withOpacity(colors.front(), 0.3))
        : Palette::hairline();
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 13.5, 13.5);

    const QRectF content = card.adjusted(Padding, Padding, -Padding, -Padding);
    const qreal mid = content.center().y();
    paintCategoryThemedIcon(painter, QRectF(content.left(), mid - IconSize / 2, IconSize, IconSize),
        name, QString::fromStdString(m_category.icon));

    // Right to left: the paths button, the share, then the name and size take what is left.
    const QRectF button = pathsButtonRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::textTertiary());
    painter.drawPath(symbolPath(QStringLiteral("ellipsis.circle"), 15).translated(button.center()));
    const QFontMetricsF shareMetrics(textFont(TextStyle::Pill));
    painter.setFont(textFont(TextStyle::Pill));
    painter.setPen(Palette::textSecondary());
    painter.drawText(
        QPointF(shareLeft(), mid + (shareMetrics.ascent() - shareMetrics.descent()) / 2),
        shareText());

    const qreal textLeft = this->textLeft();
    const QFontMetricsF nameMetrics(textFont(TextStyle::RowTitle));
    const QFontMetricsF sizeMetrics(textFont(TextStyle::CardTotal));
    const qreal blockHeight = nameMetrics.height() + 4 + sizeMetrics.height();
    const qreal top = mid - blockHeight / 2;
    painter.setFont(textFont(TextStyle::RowTitle));
    painter.setPen(Qt::white);
    painter.drawText(QPointF(textLeft, top + nameMetrics.ascent()), shownName());
    const QPainterPath size
        = textPath(formatByteCount(m_category.size), textFont(TextStyle::CardTotal))
              .translated(textLeft, top + nameMetrics.height() + 4 + sizeMetrics.ascent());
    painter.setPen(Qt::NoPen);
    painter.setBrush(horizontalGradient(size.boundingRect(), colors));
    painter.drawPath(size);
}
