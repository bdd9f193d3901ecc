#pragma once

#include "ui/tools/ToolSection.h"

#include <QWidget>

#include <cstdint>
#include <functional>

class ProgressRing;
class SecondaryActionButton;

// The scanning screen of a tool section: a glow behind a progress ring (filling with its
// percentage for large files, spinning with the pulsing folder symbol for the others), the
// section's title, a capsule counting what was found so far, and "Stop Scan". The capsule keeps
// its place while the count is 0 and fades in with the first find. Shows only the values its
// router hands it. GUI thread only.
class ToolScanningView : public QWidget
{
    Q_OBJECT
public:
    ToolScanningView(ToolSection section, std::function<void()> onStop, QWidget *parent = nullptr);

    void setFoundCount(std::int64_t count);
    // The ring's fraction; used only by a section whose ring shows progress.
    void setProgress(double progress);

    std::int64_t foundCount() const { return m_found; }
    QString capsuleText() const;
    qreal capsuleOpacity() const { return m_capsuleOpacity; }
    ProgressRing *ring() const { return m_ring; }
    SecondaryActionButton *stopButton() const { return m_stop; }
    bool showsRingSymbol() const;

    struct Geometry
    {
        QPointF ringCentre;
        qreal titleBaseline;
        QRectF capsule;
        QPoint stopTopLeft;
    };
    Geometry layoutFor(const QSize &size) const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void relayout();
    QSizeF capsuleSize() const;

    ToolSection m_section;
    std::int64_t m_found = 0;
    ProgressRing *m_ring; // owned by this widget
    SecondaryActionButton *m_stop; // owned by this widget
    qreal m_capsuleOpacity = 0;
    qreal m_symbolOpacity = 1;
};
