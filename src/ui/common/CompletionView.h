#pragma once

#include "viewmodel/ScanFlowState.h"

#include <QWidget>

#include <cstdint>
#include <functional>

class AnimatedCountUp;
class QLabel;
class PrimaryActionButton;
class ProgressRing;
class SecondaryActionButton;

// The screen shown when a cleaning has ended: a green ring that fills around a springing check
// mark, "Cleanup Complete", the freed amount counting up, and the buttons "Back to Results" (only
// when the router passes its closure) and "Scan Again". When the cleaner refused items or removed
// them only partly, the ring turns amber around a warning sign, the title stops claiming success
// and a line under the amount says how many items remain and why. Its appear sequence runs each
// time it comes on screen. Calls only the closures it is given. GUI thread only.
class CompletionView : public QWidget
{
    Q_OBJECT
public:
    CompletionView(std::int64_t freedBytes, const CleanSummary &summary,
        std::function<void()> onScanAgain, std::function<void()> onBackToResults = {},
        QWidget *parent = nullptr);

    // The title and the line under the amount for `summary` (empty when every item went).
    static QString titleFor(const CleanSummary &summary);
    static QString shortfallTextFor(const CleanSummary &summary);

    void setFreedBytes(std::int64_t freedBytes);

    PrimaryActionButton *backToResultsButton() const { return m_back; } // null when absent
    SecondaryActionButton *scanAgainButton() const { return m_scanAgain; }
    AnimatedCountUp *amount() const { return m_amount; }
    QLabel *shortfallLabel() const { return m_shortfall; } // null when every item went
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
        QRect shortfall;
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

    CleanSummary m_summary;
    ProgressRing *m_ring; // owned by this widget
    AnimatedCountUp *m_amount; // owned by this widget
    PrimaryActionButton *m_back = nullptr; // owned by this widget; absent without its closure
    SecondaryActionButton *m_scanAgain; // owned by this widget
    QLabel *m_shortfall = nullptr; // owned by this widget; absent when every item went
    qreal m_checkScale = 0.3;
    qreal m_checkOpacity = 0;
    qreal m_contentOpacity = 0;
    qreal m_ringProgress = 0;
};
