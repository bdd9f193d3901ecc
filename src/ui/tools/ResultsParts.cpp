#include "ui/tools/ResultsParts.h"

#include "ui/common/ActionButtons.h"
#include "ui/common/Icons.h"
#include "ui/common/Palette.h"
#include "ui/common/Typography.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal TotalsGap = 2;
constexpr qreal GlowSide = 120;
constexpr qreal IconSize = 56;
constexpr qreal Spacing = 16;
constexpr qreal MessageWidth = 350;
constexpr qreal ButtonPadding = 8;

} // namespace

TotalsLabel::TotalsLabel(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TotalsLabel::setTexts(const QString &total, const std::optional<QString> &selected)
{
    if (total == m_total && selected == m_selected)
        return;
    m_total = total;
    m_selected = selected;
    updateGeometry();
    update();
}

QSize TotalsLabel::sizeHint() const
{
    const QFontMetricsF total(textFont(TextStyle::RowTitle));
    const QFontMetricsF selected(textFont(TextStyle::Detail));
    qreal width = total.horizontalAdvance(m_total);
    qreal height = total.height();
    if (m_selected) {
        width = std::max(width, selected.horizontalAdvance(*m_selected));
        height += TotalsGap + selected.height();
    }
    return QSize(static_cast<int>(std::ceil(width)) + 1, static_cast<int>(std::ceil(height)));
}

void TotalsLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QFontMetricsF total(textFont(TextStyle::RowTitle));
    const QFontMetricsF selected(textFont(TextStyle::Detail));
    const qreal block = total.height() + (m_selected ? TotalsGap + selected.height() : 0);
    qreal top = (height() - block) / 2;
    painter.setFont(textFont(TextStyle::RowTitle));
    painter.setPen(Qt::white);
    painter.drawText(QPointF(0, top + total.ascent()), m_total);
    if (m_selected) {
        top += total.height() + TotalsGap;
        painter.setFont(textFont(TextStyle::Detail));
        painter.setPen(Palette::textSecondary());
        painter.drawText(QPointF(0, top + selected.ascent()), *m_selected);
    }
}

CleanStateView::CleanStateView(const QString &title, const QString &message,
    std::function<void()> onScanAgain, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_messageText(message)
    , m_scanAgain(new SecondaryActionButton(QStringLiteral("Scan Again"),
          QStringLiteral("arrow.clockwise"), std::move(onScanAgain), this))
{
    m_scanAgain->setObjectName(QStringLiteral("cleanStateScanAgainButton"));
}

CleanStateView::Geometry CleanStateView::layoutFor(const QSize &size) const
{
    const QFontMetricsF title(textFont(TextStyle::ResultsTitle));
    const QSize button = m_scanAgain->capsuleSize();
    const qreal block = GlowSide + Spacing + title.height() + Spacing + m_message.size().height()
        + Spacing + ButtonPadding + button.height();
    const qreal centreX = size.width() / 2.0;
    qreal y = (size.height() - block) / 2;
    Geometry g;
    g.iconCentre = QPointF(centreX, y + GlowSide / 2);
    y += GlowSide + Spacing;
    g.titleBaseline = y + title.ascent();
    y += title.height() + Spacing;
    g.messageTop = y;
    y += m_message.size().height() + Spacing + ButtonPadding;
    g.buttonTopLeft = QPoint(qRound(centreX - button.width() / 2.0), qRound(y));
    return g;
}

void CleanStateView::resizeEvent(QResizeEvent *event)
{
    m_message.setText(
        m_messageText, textFont(TextStyle::Message), std::min<qreal>(MessageWidth, width()), 3);
    m_scanAgain->placeCapsule(layoutFor(size()).buttonTopLeft);
    QWidget::resizeEvent(event);
}

void CleanStateView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Geometry g = layoutFor(size());
    // The glow: green at 0.12 held to radius 10, clear at 60.
    QRadialGradient glow(g.iconCentre, GlowSide / 2);
    glow.setColorAt(0, withOpacity(Palette::accentGreen(), 0.12));
    glow.setColorAt(10.0 / (GlowSide / 2), withOpacity(Palette::accentGreen(), 0.12));
    glow.setColorAt(1, Qt::transparent);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(g.iconCentre, GlowSide / 2, GlowSide / 2);
    paintGradientIcon(painter,
        QRectF(
            g.iconCentre.x() - IconSize / 2, g.iconCentre.y() - IconSize / 2, IconSize, IconSize),
        QStringLiteral("checkmark.circle.fill"),
        { Palette::accentGreen(), systemColor(SystemColor::Mint) });
    paintCentredLine(painter, m_title, textFont(TextStyle::ResultsTitle), Qt::white,
        g.iconCentre.x(), g.titleBaseline);
    m_message.paint(painter, g.iconCentre.x(), g.messageTop, Palette::textSecondary());
}
