#pragma once

#include <QWidget>

// The window's dark canvas with two faint coloured blobs (blue at the top left, purple at the
// bottom right), scaled with the area while their 15 to 25 point offsets stay fixed. The blobs
// are drawn at the phase the drift animation heads for and do not move on their own: every frame
// of a drift would repaint the whole detail area and every screen over it. GUI thread only.
class AnimatedMeshBackground : public QWidget
{
    Q_OBJECT
public:
    explicit AnimatedMeshBackground(QWidget *parent = nullptr);

    qreal phase() const { return m_phase; }
    void setPhase(qreal phase);

    // Paints the background into `area` at `phase` (radians).
    static void paint(QPainter &painter, const QRectF &area, qreal phase);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_phase;
};
