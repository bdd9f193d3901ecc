#pragma once

#include "ui/common/ScanningFrame.h"

#include <functional>
#include <string>

// The disk analysis's progress screen: a green ring with its percentage, "Analyzing Disk Space",
// "Scanning: <category>" (or "Preparing scan…" before the first one), the path being measured
// ("~" for the home folder at a path boundary, shortened in its middle, absent while empty) and
// "Stop Scan". Fed by its router; the button runs `onStop`. GUI thread only.
class DiskScanningView : public ScanningFrame
{
    Q_OBJECT
public:
    DiskScanningView(std::string home, std::function<void()> onStop, QWidget *parent = nullptr);

    void setProgress(double progress);
    void setLastCategory(const QString &name);
    void setCurrentPath(const QString &path);

    QString statusText() const;
    // The path line as shown before shortening: empty when there is no path.
    QString displayPath() const;
    qreal statusOpacity() const { return m_statusOpacity; }

    struct Geometry : Frame
    {
        qreal statusBaseline;
        qreal pathBaseline; // meaningful only with a path
    };
    Geometry layoutFor(const QSize &size) const;

private:
    qreal linesHeight() const override;
    void paintLines(QPainter &painter) override;

    std::string m_home;
    QString m_lastCategory;
    QString m_currentPath;
    qreal m_statusOpacity = 1;
    qreal m_pathOpacity = 1;
};
