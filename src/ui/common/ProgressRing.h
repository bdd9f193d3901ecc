#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

// A circular progress indicator. A negative progress shows an arc that turns once a second for
// as long as it is shown (work of unknown length); otherwise a ring trimmed to the fraction,
// starting at the top and growing clockwise, with the percentage in the middle on request.
// Progress changes spring to their new value through Motion. The stroke is centred on the circle
// of `size`, so the widget is larger than `size` by the line width; placeCentred() positions it.
// GUI thread only; it repaints only itself.
class ProgressRing : public QWidget
{
    Q_OBJECT
public:
    enum class Percentage { Hidden, Shown };

    ProgressRing(double progress, qreal lineWidth, qreal size, const QList<QColor> &colors,
        Percentage percentage, QWidget *parent = nullptr);

    enum class Change { Spring, Immediate };
    // A new fraction; by default the arc springs to it, Immediate shows it at once (for a caller
    // that drives the value through its own animation).
    void setProgress(double progress, Change change = Change::Spring);
    void setOpacity(qreal opacity);
    double progress() const { return m_progress; }
    // The fraction the arc shows right now (it springs toward progress()).
    double displayedProgress() const { return m_displayed; }
    bool isSpinning() const { return m_progress < 0; }
    qreal rotation() const { return m_rotation; }

    void placeCentred(const QPointF &centre);
    QSize sizeHint() const override;

    // The percentage text: progress clamped to 0..1, times 100, cut toward zero, then "%".
    // A value that is not a number reads 0%.
    static QString percentText(double progress);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void startSpinning();
    QRectF circleRect() const;

    double m_progress;
    double m_displayed = 0;
    qreal m_lineWidth;
    qreal m_size;
    QList<QColor> m_colors;
    Percentage m_percentage;
    qreal m_rotation = 0;
    qreal m_opacity = 1.0;
};
