/*
 * Lays out and animates a tool section's idle screen. layoutFor works out one vertical stack (glow
 * square, title, wrapped subtitle, button), centred in whatever size it is given, and paintEvent
 * and relayout both place their parts from it. relayout must run whenever the subtitle or width
 * changes, because the paragraph's wrapped height moves the button. Showing the widget restarts
 * the appear sequence; hiding it stops only the endless pulse. The icon and the pulse repaint only
 * the glow's square.
 */
#include "ui/common/WelcomeView.h"

#include "ui/common/ActionButtons.h"
#include "ui/common/Icons.h"
#include "ui/common/Motion.h"
#include "ui/common/Palette.h"
#include "ui/common/Typography.h"

#include <QFontMetricsF>
#include <QHideEvent>
#include <QPainter>
#include <QShowEvent>

#include <algorithm>

namespace {

constexpr qreal GlowSide = 180;
constexpr qreal IconSize = 80;
constexpr qreal GroupPadding = 32;
constexpr qreal TextSpacing = 14;
constexpr qreal TextPadding = 36;
constexpr qreal SubtitleWidth = 380;
constexpr qreal MaxPulse = 1.08;

} // namespace

WelcomeView::WelcomeView(const QString &title, const QString &subtitle, const QString &buttonLabel,
    const QString &icon, const QList<QColor> &colors, std::function<void()> onScan, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_subtitle(subtitle)
    , m_icon(icon)
    , m_colors(colors)
    , m_button(new PrimaryActionButton(buttonLabel, QStringLiteral("magnifyingglass"), colors,
          PrimaryActionButton::Style::Normal, std::move(onScan), this))
{
    m_button->setObjectName(QStringLiteral("welcomeScanButton"));
    // The content opacity starts at 0, so the button stays invisible until the content fade raises
    // it together with the texts.
    m_button->setOpacity(m_contentOpacity);
}

void WelcomeView::setTitle(const QString &title)
{
    // The title's text never enters the layout, since layoutFor uses only the title font's height.
    // A new title therefore needs only a repaint, not a relayout.
    if (title == m_title)
        return;
    m_title = title;
    update();
}

void WelcomeView::setSubtitle(const QString &subtitle)
{
    // A new subtitle can wrap to a different number of lines, which moves the button, so this goes
    // through relayout.
    if (subtitle == m_subtitle)
        return;
    m_subtitle = subtitle;
    relayout();
}

WelcomeView::Geometry WelcomeView::layoutFor(const QSize &size) const
{
    const QFontMetricsF title(textFont(TextStyle::ScreenTitle));
    const QSize button = m_button->capsuleSize();
    // Worked example for a 600-pixel-high view with a title 34 high, a subtitle 40 high and a
    // button 44 high. The block is 180 + 32 + 34 + 14 + 40 + 36 + 44 = 380, so y starts at 110 and
    // the group's centre sits at 200. The title region starts at 322, the subtitle top is 370 and
    // the button top is 446. If the view is shorter than the block, y starts negative.
    const qreal block = GlowSide + GroupPadding + title.height() + TextSpacing
        + m_subtitleText.size().height() + TextPadding + button.height();
    const qreal centreX = size.width() / 2.0;
    qreal y = (size.height() - block) / 2;
    Geometry geometry;
    geometry.groupCentre = QPointF(centreX, y + GlowSide / 2);
    y += GlowSide + GroupPadding;
    geometry.titleBaseline = y + title.ascent();
    y += title.height() + TextSpacing;
    geometry.subtitleTop = y;
    y += m_subtitleText.size().height() + TextPadding;
    geometry.buttonTopLeft = QPoint(qRound(centreX - button.width() / 2.0), qRound(y));
    return geometry;
}

void WelcomeView::relayout()
{
    // The paragraph must be rewrapped before layoutFor runs, because layoutFor reads its height.
    // It wraps at 380 pixels or the view's width, whichever is smaller.
    m_subtitleText.setText(
        m_subtitle, textFont(TextStyle::Subtitle), std::min<qreal>(SubtitleWidth, width()), 3);
    m_button->placeCapsule(layoutFor(size()).buttonTopLeft);
    update();
}

void WelcomeView::resizeEvent(QResizeEvent *event)
{
    relayout();
    QWidget::resizeEvent(event);
}

QRect WelcomeView::glowArea() const
{
    const QPointF centre = layoutFor(size()).groupCentre;
    // This is the radius at the largest pulse plus one pixel: 180 × 1.08 / 2 + 1 = 98.2.
    // toAlignedRect then widens the 196.4-pixel square to whole pixels.
    const qreal half = GlowSide * MaxPulse / 2 + 1;
    return QRectF(centre.x() - half, centre.y() - half, 2 * half, 2 * half).toAlignedRect();
}

void WelcomeView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window coming back from being minimised is not the screen coming on screen anew.
    if (event->spontaneous())
        return;
    runAppearSequence();
}

void WelcomeView::runAppearSequence()
{
    // Each value is reset first, so a screen shown again starts from the same frame as the first
    // time.
    m_iconScale = 0.8;
    m_iconOpacity = 0;
    m_contentOpacity = 0;
    m_pulseScale = 1.0;
    m_button->setOpacity(0);
    Motion::animate(this, QStringLiteral("icon"), Motion::spring(0.6, 0.7).delayed(0.1), 0, 1,
        [this](double t) {
            m_iconScale = 0.8 + 0.2 * t;
            // The spring may carry t past 1, letting the scale briefly exceed 100 %. The opacity
            // is clamped to stay within 0 to 1.
            m_iconOpacity = std::clamp(t, 0.0, 1.0);
            update(glowArea());
        });
    Motion::animate(this, QStringLiteral("content"), Motion::easeOut(0.5).delayed(0.3), 0, 1,
        [this](double value) {
            m_contentOpacity = value;
            m_button->setOpacity(value);
            // The texts can sit anywhere in the stack, so the fade repaints the whole widget. The
            // button is a child widget and gets its own opacity.
            update();
        });
    Motion::animate(this, QStringLiteral("pulse"),
        Motion::easeInOut(2.5).repeatingForever(true).delayed(0.8), 1.0, MaxPulse,
        [this](double value) {
            m_pulseScale = value;
            update(glowArea());
        });
}

void WelcomeView::hideEvent(QHideEvent *event)
{
    // The endless pulse has nothing to draw while the screen is away; showing it starts again.
    if (!event->spontaneous())
        Motion::stop(this, QStringLiteral("pulse"));
    QWidget::hideEvent(event);
}

void WelcomeView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Geometry geometry = layoutFor(size());
    const QPointF centre = geometry.groupCentre;

    const QColor glow
        = m_colors.isEmpty() ? QColor(Qt::transparent) : withOpacity(m_colors.front(), 0.15);
    // The glow's radius runs from 90 to 97.2 with the pulse. With no colours it is drawn
    // transparent.
    paintGlow(painter, centre, GlowSide / 2 * m_pulseScale, glow);

    painter.save();
    painter.setOpacity(m_iconOpacity);
    // Translating to the centre before scaling makes the icon grow about the group's centre rather
    // than the widget's corner.
    painter.translate(centre);
    painter.scale(m_iconScale, m_iconScale);
    paintGradientIcon(
        painter, QRectF(-IconSize / 2, -IconSize / 2, IconSize, IconSize), m_icon, m_colors);
    painter.restore();

    // This is set after restore, so the content opacity applies only to the title and subtitle,
    // not to the glow or icon.
    painter.setOpacity(m_contentOpacity);
    paintCentredLine(painter, m_title, textFont(TextStyle::ScreenTitle), Qt::white, centre.x(),
        geometry.titleBaseline);
    m_subtitleText.paint(painter, centre.x(), geometry.subtitleTop, Palette::textSecondary());
}
