#pragma once

#include <QWidget>

#include <functional>
#include <string>

class ProgressRing;
class SecondaryActionButton;

// The disk analysis's progress screen: a green ring with its percentage, "Analyzing Disk Space",
// "Scanning: <category>" (or "Preparing scan…" before the first one), the path being measured
// ("~" for the home folder at a path boundary, shortened in its middle, absent while empty) and
// "Stop Scan". Fed by its router; the button runs `onStop`. GUI thread only.
class DiskScanningView : public QWidget
{
    Q_OBJECT
public:
    DiskScanningView(std::string home, std::function<void()> onStop, QWidget *parent = nullptr);

    void setProgress(double progress);
    void setLastCategory(const QString &name);
    void setCurrentPath(const QString &path);

    ProgressRing *ring() const { return m_ring; }
    SecondaryActionButton *stopButton() const { return m_stop; }
    QString statusText() const;
    // The path line as shown before shortening: empty when there is no path.
    QString displayPath() const;
    qreal statusOpacity() const { return m_statusOpacity; }

    struct Geometry
    {
        QPointF ringCentre;
        qreal titleBaseline;
        qreal statusBaseline;
        qreal pathBaseline; // meaningful only with a path
        QPoint stopTopLeft;
    };
    Geometry layoutFor(const QSize &size) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void relayout();

    std::string m_home;
    std::function<void()> m_onStop;
    QString m_lastCategory;
    QString m_currentPath;
    ProgressRing *m_ring; // owned by this widget
    SecondaryActionButton *m_stop; // owned by this widget
    qreal m_statusOpacity = 1;
    qreal m_pathOpacity = 1;
};
