/*
 * Fills the shared scanning frame with a tool section's look and draws the found-count capsule
 * below the title. setFoundCount stores the count, schedules a repaint and fades the capsule
 * whenever the count crosses zero. setProgress forwards to the ring only for sections whose ring
 * shows progress. Layout and painting both size the capsule from its current text.
 */
#include "ui/tools/ToolScanningView.h"

#include "ui/tools/ToolTexts.h"

#include <QPainter>

namespace {

constexpr qreal TitlePadding = 8;
constexpr qreal CapsulePadding = 16;

ScanningFrame::Look frameLook(ToolSection section)
{
    const ToolSectionLook &look = toolSectionLook(section);
    return { .title = look.scanningTitle,
        .titleStyle = TextStyle::ProgressTitle,
        .colors = look.colors,
        .ringSymbol = look.ringSymbol,
        .ringProgress = look.showsRingProgress ? 0.0 : -1.0,
        .percentage = look.showsRingProgress ? ProgressRing::Percentage::Shown
                                             : ProgressRing::Percentage::Hidden,
        .entrance = ScanningFrame::Entrance::Immediate };
}

} // namespace

ToolScanningView::ToolScanningView(
    ToolSection section, std::function<void()> onStop, QWidget *parent)
    : ScanningFrame(frameLook(section), std::move(onStop), parent)
    , m_section(section)
{
}

bool ToolScanningView::showsRingSymbol() const
{
    return !toolSectionLook(m_section).ringSymbol.isEmpty();
}

QString ToolScanningView::capsuleText() const
{
    const ToolSectionLook &look = toolSectionLook(m_section);
    return foundCapsuleText(look.foundFormat, look.foundFormatForOne, m_found);
}

void ToolScanningView::setFoundCount(std::int64_t count)
{
    if (count == m_found)
        return;
    const bool wasShown = m_found > 0;
    m_found = count;
    // Nothing placed depends on the count (the capsule's height never changes): only the next
    // paint shapes the new text, once per frame however many reports came in between.
    update();
    // Fades only when the count crosses zero: 0 to 1 fades in, 3 to 5 does not animate, 5 to 0
    // fades out, each starting from the current opacity.
    if (wasShown == (count > 0))
        return;
    animate(QStringLiteral("capsule"), Motion::easeInOut(0.2), m_capsuleOpacity,
        count > 0 ? 1.0 : 0.0, [this](double value) {
            m_capsuleOpacity = value;
            update();
        });
}

void ToolScanningView::setProgress(double progress)
{
    if (toolSectionLook(m_section).showsRingProgress)
        ring()->setProgress(progress);
}

qreal ToolScanningView::linesHeight() const
{
    // The capsule's height plus its padding: 8 + capsule height + 16.
    return TitlePadding + countCapsuleSize(capsuleText()).height() + CapsulePadding;
}

ToolScanningView::Geometry ToolScanningView::layoutFor(const QSize &size) const
{
    const Frame frame = frameFor(size);
    const QSizeF capsule = countCapsuleSize(capsuleText());
    // The capsule is centred under the ring's centre, 8 below the top of the lines.
    return { frame,
        QRectF(frame.ringCentre.x() - capsule.width() / 2, frame.linesTop + TitlePadding,
            capsule.width(), capsule.height()) };
}

void ToolScanningView::paintLines(QPainter &painter)
{
    // While the count is 0 the capsule keeps its space but draws nothing.
    if (m_capsuleOpacity <= 0)
        return;
    const ToolSectionLook &look = toolSectionLook(m_section);
    painter.save();
    // Multiplies the frame's own fade with the capsule's fade.
    painter.setOpacity(contentOpacity() * m_capsuleOpacity);
    paintCountCapsule(
        painter, layoutFor(size()).capsule, look.capsuleSymbol, look.capsuleColor, capsuleText());
    painter.restore();
}
