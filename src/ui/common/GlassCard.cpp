#include "ui/common/GlassCard.h"

#include "ui/common/Palette.h"
#include "ui/common/SoftShadow.h"

#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

void paintGlassCard(QPainter &painter, const QRectF &card, qreal cornerRadius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintSoftShadow(painter, card, cornerRadius, QColor(0, 0, 0, 77), 12, QPointF(0, 4));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::cardBackground());
    painter.drawRoundedRect(card, cornerRadius, cornerRadius);
    // The border lies inside the outline, so it never grows the card.
    const QRectF border = card.adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = std::max(cornerRadius - 0.5, 0.0);
    painter.setPen(QPen(Palette::hairline(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(border, radius, radius);
    painter.restore();
}

GlassCard::GlassCard(qreal padding, qreal cornerRadius, QWidget *parent)
    : QWidget(parent)
    , m_cornerRadius(cornerRadius)
    , m_layout(new QVBoxLayout(this))
{
    const int inset = static_cast<int>(std::lround(padding));
    m_layout->setContentsMargins(visualMargins() + QMargins(inset, inset, inset, inset));
    m_layout->setSpacing(0);
}

QMargins GlassCard::visualMargins()
{
    return QMargins(12, 8, 12, 16);
}

QRectF GlassCard::cardRect() const
{
    return QRectF(rect().marginsRemoved(visualMargins()));
}

void GlassCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintGlassCard(painter, cardRect(), m_cornerRadius);
}
