#pragma once

#include <QMargins>
#include <QWidget>

class QPainter;
class QVBoxLayout;

// Paints the dark card: a rounded rectangle in the card colour over a soft black shadow (0.3,
// radius 12, 4 down), with a 1-point hairline border inside its outline. For delegates and
// screens that draw cards in their own paint pass.
void paintGlassCard(QPainter &painter, const QRectF &card, qreal cornerRadius);

// A container that shows its content as a padded card. The card's outline is the widget minus
// visualMargins(), the room its shadow needs; the content sits `padding` inside the outline.
// Stateless beyond its two numbers; GUI thread only.
class GlassCard : public QWidget
{
    Q_OBJECT
public:
    GlassCard(qreal padding, qreal cornerRadius, QWidget *parent = nullptr);

    // The layout that holds the content (add widgets to it).
    QVBoxLayout *contentLayout() const { return m_layout; }
    static QMargins visualMargins();
    QRectF cardRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_cornerRadius;
    QVBoxLayout *m_layout; // owned by this widget
};
