#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>

class AnimatedCountUp;
class PrimaryActionButton;
class ProgressRing;
class SecondaryActionButton;

// The screen shown when a cleaning has ended: a green ring that fills around a springing check
// mark, "Cleanup Complete", the freed amount counting up, and the buttons "Back to Results" (only
// when the router passes its closure) and "Scan Again". Its appear sequence runs each time it
// comes on screen. Calls only the closures it is given. GUI thread only.
class CompletionView : public QWidget
{
    Q_OBJECT
public:
    CompletionView(std::int64_t freedBytes, std::function<void()> onScanAgain,
        std::function<void()> onBackToResults = {}, QWidget *parent = nullptr);

    void setFreedBytes(std::int64_t freedBytes);

    PrimaryActionButton *backToResultsButton() const { return m_back; } // null when absent
    SecondaryActionButton *scanAgainButton() const { return m_scanAgain; }
    AnimatedCountUp *amount() const { return m_amount; }
    ProgressRing *ring() const { return m_ring; }
    qreal checkScale() const { return m_checkScale; }
    qreal checkOpacity() const { return m_checkOpacity; }
    qreal contentOpacity() const { return m_contentOpacity; }
    qreal ringProgress() const { return m_ringProgress; }

    struct Geometry
    {
        QPointF groupCentre;
        qreal titleBaseline;
        qreal amountRowCentreY;
        qreal amountRowLeft;
        QPoint backTopLeft;
        QPoint scanAgainTopLeft;
    };
    Geometry layoutFor(const QSize &size) const;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void runAppearSequence();
    void relayout();
    void setContentOpacity(qreal opacity);

    ProgressRing *m_ring; // owned by this widget
    AnimatedCountUp *m_amount; // owned by this widget
    PrimaryActionButton *m_back = nullptr; // owned by this widget; absent without its closure
    SecondaryActionButton *m_scanAgain; // owned by this widget
    qreal m_checkScale = 0.3;
    qreal m_checkOpacity = 0;
    qreal m_contentOpacity = 0;
    qreal m_ringProgress = 0;
};
