#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>

class ProgressRing;
class SecondaryActionButton;

// The duplicate scan's progress screen: a teal ring (spinning without a percentage while the
// fraction is unknown, negative), "Scanning for Duplicates", the phase line (a space at opacity 0
// while there is no phase, so nothing below moves) and the "n files processed" capsule (hidden
// until the first file), above "Stop Scan". Fed by its router; the button runs `onStop`. GUI
// thread only.
class DuplicatesScanningView : public QWidget
{
    Q_OBJECT
public:
    explicit DuplicatesScanningView(std::function<void()> onStop, QWidget *parent = nullptr);

    void setProgress(double progress);
    void setPhase(const QString &phase);
    void setFilesScanned(std::int64_t count);

    ProgressRing *ring() const { return m_ring; }
    SecondaryActionButton *stopButton() const { return m_stop; }
    QString phaseText() const;
    qreal phaseOpacity() const { return m_phaseOpacity; }
    QString capsuleText() const;
    qreal capsuleOpacity() const { return m_capsuleOpacity; }

    struct Geometry
    {
        QPointF ringCentre;
        qreal titleBaseline;
        qreal phaseBaseline;
        QRectF capsule;
        QPoint stopTopLeft;
    };
    Geometry layoutFor(const QSize &size) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void relayout();
    void makeRing();

    std::function<void()> m_onStop;
    double m_progress = -1;
    QString m_phase;
    std::int64_t m_filesScanned = 0;
    ProgressRing *m_ring = nullptr; // owned by this widget; remade when the percentage shows
    SecondaryActionButton *m_stop; // owned by this widget
    qreal m_phaseOpacity = 0;
    qreal m_capsuleOpacity = 0;
};
