#pragma once

#include "analysis/DiskSpaceService.h"
#include "ui/analysis/DiskSegments.h"

#include <QHash>
#include <QWidget>

class CategoryHighlight;

// The ring chart of the disk analyzer's dashboard: one segment per category, then Other and Free,
// with the used share (or the hovered category) in the hole and a column of the disk's totals on
// the right half. Pointing at a category segment sets the shared highlight; the highlighted
// segment springs to 1.05 times its size with a glow in its first colour. The ring fades in over
// 0.8 s when the chart first comes on screen. Geometry comes from ringGeometry/diskSegments, which
// painting and hit-testing share. GUI thread only.
class DiskDonutChart : public QWidget
{
    Q_OBJECT
public:
    // `highlight` is not owned and outlives the chart.
    DiskDonutChart(
        const DiskSpaceInfo &info, CategoryHighlight *highlight, QWidget *parent = nullptr);

    void setInfo(const DiskSpaceInfo &info);
    const DiskSpaceInfo &info() const { return m_info; }
    qreal animationProgress() const { return m_animationProgress; }
    // The scale a segment is drawn at right now (1, or up to 1.05 while highlighted).
    qreal segmentScale(const QString &id) const { return m_scales.value(id, 1.0); }

    QSize sizeHint() const override { return QSize(520, 240); }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void onHighlightChanged();
    void setPointerSegment(const std::optional<QString> &id);
    void paintCentreLabel(QPainter &painter, const RingGeometry &geometry) const;
    void paintUsageSummary(QPainter &painter, const RingGeometry &geometry) const;

    DiskSpaceInfo m_info;
    CategoryHighlight *m_highlight; // not owned; the screen's shared highlight
    qreal m_animationProgress = 0;
    bool m_hasAppeared = false;
    QHash<QString, qreal> m_scales; // segments drawn larger than 1 (or springing back)
    std::optional<QString> m_pointerSegment; // the interactive segment under the pointer
};
