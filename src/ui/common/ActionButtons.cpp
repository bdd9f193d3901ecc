#include "ui/common/ActionButtons.h"

#include "ui/common/Drawing.h"
#include "ui/common/Motion.h"
#include "ui/common/Palette.h"
#include "ui/common/SoftShadow.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

// Room between symbol and title, as a standard label lays them out.
constexpr qreal LabelSpacing = 6;
const QString HoverKey = QStringLiteral("hover");

qreal mix(qreal from, qreal to, qreal t)
{
    return from + (to - from) * t;
}

} // namespace

CapsuleButton::CapsuleButton(const QString &title, const QString &icon,
    std::function<void()> action, const QMargins &margins, qreal fontSize, QFont::Weight weight,
    QSize padding, QWidget *parent)
    : QAbstractButton(parent)
    , m_title(title)
    , m_icon(icon)
    , m_action(std::move(action))
    , m_margins(margins)
    , m_fontSize(fontSize)
    , m_weight(weight)
    , m_padding(padding)
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
}

QSize CapsuleButton::capsuleSize() const
{
    const QFont font = uiFont(m_fontSize, m_weight);
    qreal label = textWidth(m_title, font);
    if (!m_icon.isEmpty())
        label += symbolExtent(m_fontSize) + (m_title.isEmpty() ? 0 : LabelSpacing);
    const qreal lineHeight = QFontMetricsF(font).height();
    return QSize(static_cast<int>(std::ceil(label)) + 2 * m_padding.width(),
        static_cast<int>(std::ceil(lineHeight)) + 2 * m_padding.height());
}

QSize CapsuleButton::sizeHint() const
{
    return capsuleSize().grownBy(m_margins);
}

void CapsuleButton::placeCapsule(const QPoint &capsuleTopLeft)
{
    setGeometry(QRect(capsuleTopLeft - QPoint(m_margins.left(), m_margins.top()), sizeHint()));
}

QRectF CapsuleButton::capsuleRect() const
{
    return QRectF(rect().marginsRemoved(m_margins));
}

void CapsuleButton::setOpacity(qreal opacity)
{
    if (qFuzzyCompare(opacity, m_opacity))
        return;
    m_opacity = opacity;
    update();
}

void CapsuleButton::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    updateGeometry();
    update();
}

void CapsuleButton::setIcon(const QString &systemName)
{
    if (systemName == m_icon)
        return;
    m_icon = systemName;
    updateGeometry();
    update();
}

void CapsuleButton::setHovered(bool hovered)
{
    if (hovered == m_isHovered)
        return;
    m_isHovered = hovered;
    Motion::animate(this, HoverKey, Motion::spring(0.3, 0.7), m_hover, hovered ? 1.0 : 0.0,
        [this](double value) {
            m_hover = value;
            update();
        });
}

void CapsuleButton::enterEvent(QEnterEvent *event)
{
    if (isEnabled())
        setHovered(true);
    QAbstractButton::enterEvent(event);
}

void CapsuleButton::leaveEvent(QEvent *event)
{
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

void CapsuleButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        setHovered(false);
    QAbstractButton::changeEvent(event);
}

bool CapsuleButton::hitButton(const QPoint &pos) const
{
    // Only the capsule takes clicks, not the room left for its shadow.
    return capsuleRect().contains(pos);
}

void CapsuleButton::paintLabel(QPainter &painter, const QRectF &capsule, const QColor &color) const
{
    const QFont font = uiFont(m_fontSize, m_weight);
    const QFontMetricsF metrics(font);
    const qreal symbol = m_icon.isEmpty() ? 0 : symbolExtent(m_fontSize);
    const qreal gap = (m_icon.isEmpty() || m_title.isEmpty()) ? 0 : LabelSpacing;
    const qreal width = symbol + gap + textWidth(m_title, font);
    qreal x = capsule.center().x() - width / 2;
    const qreal centreY = capsule.center().y();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    if (!m_icon.isEmpty()) {
        painter.drawPath(symbolPath(m_icon, m_fontSize).translated(x + symbol / 2, centreY));
        x += symbol + gap;
    }
    // Centre the line box (ascent + descent) on the capsule's middle.
    const qreal baseline = centreY + (metrics.ascent() - metrics.descent()) / 2;
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QPointF(x, baseline), m_title);
}

void CapsuleButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    const QRectF capsule = capsuleRect();
    const qreal scale = mix(1.0, hoverScale(), m_hover);
    painter.translate(capsule.center());
    painter.scale(scale, scale);
    painter.translate(-capsule.center());
    paintCapsule(painter, capsule);
}

PrimaryActionButton::PrimaryActionButton(const QString &title, const QString &icon,
    const QList<QColor> &colors, Style style, std::function<void()> action, QWidget *parent)
    : CapsuleButton(title, icon, std::move(action), QMargins(14, 10, 14, 16), 14, QFont::DemiBold,
        QSize(24, 11), parent)
    , m_colors(colors)
    , m_style(style)
{
}

QList<QColor> PrimaryActionButton::destructiveColors()
{
    return { QColor::fromRgbF(0.90f, 0.25f, 0.25f), QColor::fromRgbF(1.00f, 0.45f, 0.30f) };
}

QList<QColor> PrimaryActionButton::effectiveColors() const
{
    if (m_style == Style::Destructive)
        return destructiveColors();
    if (m_colors.isEmpty())
        return { Palette::accentBlue() };
    return m_colors;
}

void PrimaryActionButton::setColors(const QList<QColor> &colors)
{
    m_colors = colors;
    update();
}

void PrimaryActionButton::paintCapsule(QPainter &painter, const QRectF &capsule)
{
    const QList<QColor> colors = effectiveColors();
    const qreal radius = capsule.height() / 2;
    const qreal hover = hoverProgress();
    const qreal base = painter.opacity();
    // The rest and hover shadows crossfade, so both pixmaps stay cached at fixed sizes.
    if (hover < 1) {
        painter.setOpacity(base * (1 - hover));
        paintSoftShadow(
            painter, capsule, radius, withOpacity(colors.front(), 0.25), 8, QPointF(0, 3));
    }
    if (hover > 0) {
        painter.setOpacity(base * hover);
        paintSoftShadow(
            painter, capsule, radius, withOpacity(colors.front(), 0.5), 16, QPointF(0, 3));
    }
    painter.setOpacity(base);
    painter.setPen(Qt::NoPen);
    painter.setBrush(horizontalGradient(capsule, colors));
    painter.drawRoundedRect(capsule, radius, radius);
    paintLabel(painter, capsule, Qt::white);
}

SecondaryActionButton::SecondaryActionButton(
    const QString &title, const QString &icon, std::function<void()> action, QWidget *parent)
    : CapsuleButton(title, icon, std::move(action), QMargins(4, 2, 4, 2), 13, QFont::Medium,
        QSize(16, 8), parent)
{
}

void SecondaryActionButton::paintCapsule(QPainter &painter, const QRectF &capsule)
{
    const qreal hover = hoverProgress();
    const qreal radius = capsule.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(whiteAt(mix(0.06, 0.10, hover)));
    painter.drawRoundedRect(capsule, radius, radius);
    // The border lies inside the outline: stroke half a point in from the edge.
    const QRectF border = capsule.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(whiteAt(mix(0.10, 0.18, hover)), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(border, border.height() / 2, border.height() / 2);
    paintLabel(painter, capsule, whiteAt(0.85));
}
