#pragma once

#include "ui/common/ScanningFrame.h"

#include <cstdint>
#include <functional>

// The duplicate scan's progress screen: a teal ring (spinning without a percentage while the
// fraction is unknown, negative), "Scanning for Duplicates", the phase line (a space at opacity 0
// while there is no phase, so nothing below moves) and the "n files processed" capsule (hidden
// until the first file), above "Stop Scan". Fed by its router; the button runs `onStop`. GUI
// thread only.
class DuplicatesScanningView : public ScanningFrame
{
    Q_OBJECT
public:
    explicit DuplicatesScanningView(std::function<void()> onStop, QWidget *parent = nullptr);

    void setProgress(double progress);
    void setPhase(const QString &phase);
    void setFilesScanned(std::int64_t count);

    QString phaseText() const;
    qreal phaseOpacity() const { return m_phaseOpacity; }
    QString capsuleText() const;
    qreal capsuleOpacity() const { return m_capsuleOpacity; }

    struct Geometry : Frame
    {
        qreal phaseBaseline;
        QRectF capsule;
    };
    Geometry layoutFor(const QSize &size) const;

private:
    qreal linesHeight() const override;
    void paintLines(QPainter &painter) override;

    double m_progress = -1;
    QString m_phase;
    std::int64_t m_filesScanned = 0;
    qreal m_phaseOpacity = 0;
    qreal m_capsuleOpacity = 0;
};
