#include "ui/common/ScanStoppedEmptyLayout.h"

#include "ui/common/ActionButtons.h"
#include "ui/common/Icons.h"
#include "ui/common/Palette.h"
#include "ui/common/Typography.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {

constexpr qreal Spacing = 20;
constexpr qreal IconSize = 56;

QString titleText()
{
    return QObject::tr("Scan stopped");
}

} // namespace

ScanStoppedEmptyLayout::ScanStoppedEmptyLayout(const QString &icon,
    const QList<QColor> &iconGradientColors, const QString &message, const QString &buttonTitle,
    const QString &buttonIcon, std::function<void()> action, QWidget *parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_colors(iconGradientColors)
    , m_messageText(message)
    , m_button(new PrimaryActionButton(buttonTitle, buttonIcon, iconGradientColors,
          PrimaryActionButton::Style::Normal, std::move(action), this))
{
    m_button->setObjectName(QStringLiteral("scanStoppedButton"));
    m_message.setText(message, textFont(TextStyle::Message), 350);
}

ScanStoppedEmptyLayout::Geometry ScanStoppedEmptyLayout::layoutFor(const QSize &size) const
{
    const qreal titleHeight = QFontMetricsF(textFont(TextStyle::EmptyTitle)).height();
    const QSize button = m_button->capsuleSize();
    const qreal block = IconSize + Spacing + titleHeight + Spacing + m_message.size().height()
        + Spacing + button.height();
    const qreal centreX = size.width() / 2.0;
    qreal y = (size.height() - block) / 2;
    Geometry geometry;
    geometry.icon = QRectF(centreX - IconSize / 2, y, IconSize, IconSize);
    y += IconSize + Spacing;
    geometry.titleBaseline = y + QFontMetricsF(textFont(TextStyle::EmptyTitle)).ascent();
    y += titleHeight + Spacing;
    geometry.messageTop = y;
    y += m_message.size().height() + Spacing;
    geometry.buttonTopLeft = QPoint(qRound(centreX - button.width() / 2.0), qRound(y));
    return geometry;
}

void ScanStoppedEmptyLayout::resizeEvent(QResizeEvent *event)
{
    // The message wraps at 350 points, or earlier in a narrower space.
    m_message.setText(m_messageText, textFont(TextStyle::Message), std::min<qreal>(350, width()));
    m_button->placeCapsule(layoutFor(size()).buttonTopLeft);
    QWidget::resizeEvent(event);
}

void ScanStoppedEmptyLayout::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Geometry geometry = layoutFor(size());
    paintGradientIcon(painter, geometry.icon, m_icon, m_colors);
    paintCentredLine(painter, titleText(), textFont(TextStyle::EmptyTitle), Qt::white,
        width() / 2.0, geometry.titleBaseline);
    m_message.paint(painter, width() / 2.0, geometry.messageTop, Palette::textSecondary());
}
