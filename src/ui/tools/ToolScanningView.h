#pragma once

#include "ui/common/ScanningFrame.h"
#include "ui/tools/ToolSection.h"

#include <cstdint>
#include <functional>

// The scanning screen of a tool section: a glow behind a progress ring (filling with its
// percentage for large files, spinning with the pulsing folder symbol for the others), the
// section's title, a capsule counting what was found so far, and "Stop Scan". The capsule keeps
// its place while the count is 0 and fades in with the first find. Shows only the values its
// router hands it. GUI thread only.
class ToolScanningView : public ScanningFrame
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
    bool showsRingSymbol() const;

    struct Geometry : Frame
    {
        QRectF capsule;
    };
    Geometry layoutFor(const QSize &size) const;

private:
    qreal linesHeight() const override;
    void paintLines(QPainter &painter) override;

    ToolSection m_section;
    std::int64_t m_found = 0;
    qreal m_capsuleOpacity = 0;
};
