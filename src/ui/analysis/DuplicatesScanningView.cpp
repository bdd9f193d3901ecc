/*
 * Draws the duplicate scan's progress on top of ScanningFrame. The frame holds the ring, title and
 * stop button, and asks this class for the height of the lines under the title (linesHeight) and
 * for painting them (paintLines). The three setters take the router's values. The ring is remade
 * only when progress switches between known and unknown. The phase line and files capsule fade
 * with a 0.2 easeInOut only when they switch between shown and hidden. layoutFor stacks the phase
 * baseline and the capsule below the frame's linesTop, centred on the ring.
 */
#include "ui/analysis/DuplicatesScanningView.h"

#include "ui/common/CountText.h"
#include "ui/common/Drawing.h"
#include "ui/common/Palette.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

// The phase line's distance from the title above and the capsule below, and the capsule's from
// "Stop Scan".
constexpr qreal PhasePadding = 4;
constexpr qreal CapsulePadding = 16;

QList<QColor> tealMint()
{
    return { systemColor(SystemColor::Teal), systemColor(SystemColor::Mint) };
}

} // namespace

DuplicatesScanningView::DuplicatesScanningView(std::function<void()> onStop, QWidget *parent)
    : ScanningFrame({ .title = QStringLiteral("Scanning for Duplicates"),
                        .titleStyle = TextStyle::ProgressTitle,
                        .colors = tealMint(),
                        .ringSymbol = {},
                        .ringProgress = -1,
                        .percentage = ProgressRing::Percentage::Hidden,
                        .entrance = Entrance::Immediate },
        std::move(onStop), parent)
{
}

void DuplicatesScanningView::setProgress(double progress)
{
    // m_progress starts at -1, so the first known value remakes the ring with its percentage
    // shown.
    const bool wasKnown = m_progress >= 0;
    m_progress = progress;
    // The percentage shows exactly while the fraction is known.
    if ((progress >= 0) != wasKnown)
        remakeRing(progress,
            progress >= 0 ? ProgressRing::Percentage::Shown : ProgressRing::Percentage::Hidden);
    else
        ring()->setProgress(progress);
}

void DuplicatesScanningView::setPhase(const QString &phase)
{
    const bool wasShown = !m_phase.isEmpty();
    m_phase = phase;
    // Only a switch between empty and non-empty fades; a new non-empty phase just repaints. The
    // fade starts from the current opacity, so a reversal mid-fade turns back from where it is.
    if (wasShown != !phase.isEmpty())
        animate(QStringLiteral("phase"), Motion::easeInOut(0.2), m_phaseOpacity,
            phase.isEmpty() ? 0.0 : 1.0, [this](double v) {
                m_phaseOpacity = v;
                update();
            });
    update();
}

void DuplicatesScanningView::setFilesScanned(std::int64_t count)
{
    const bool wasShown = m_filesScanned > 0;
    m_filesScanned = count;
    // Going from 0 to any count fades the capsule in; going back to 0 fades it out.
    if (wasShown != (count > 0))
        animate(QStringLiteral("capsule"), Motion::easeInOut(0.2), m_capsuleOpacity,
            count > 0 ? 1.0 : 0.0, [this](double v) {
                m_capsuleOpacity = v;
                update();
            });
    // The capsule's height never changes with the count: nothing moves, the next paint shows it.
    update();
}

QString DuplicatesScanningView::phaseText() const
{
    // A space keeps the line's height while there is no phase.
    return m_phase.isEmpty() ? QStringLiteral(" ") : m_phase;
}

QString DuplicatesScanningView::capsuleText() const
{
    return countText(m_filesScanned, QStringLiteral("file"), QStringLiteral("files"))
        + QStringLiteral(" processed");
}

qreal DuplicatesScanningView::linesHeight() const
{
    // Must match layoutFor's stack: 4 padding, the phase line, 4 padding, the capsule, then 16
    // above the stop button.
    return PhasePadding + QFontMetricsF(textFont(TextStyle::Status)).height() + PhasePadding
        + countCapsuleSize(capsuleText()).height() + CapsulePadding;
}

DuplicatesScanningView::Geometry DuplicatesScanningView::layoutFor(const QSize &size) const
{
    const Frame frame = frameFor(size);
    const QFontMetricsF phase(textFont(TextStyle::Status));
    const QSizeF capsule = countCapsuleSize(capsuleText());
    Geometry g { frame, 0, {} };
    qreal y = frame.linesTop + PhasePadding;
    // The baseline is the line's top plus the font's ascent; the line's full height is added
    // before the second padding.
    g.phaseBaseline = y + phase.ascent();
    y += phase.height() + PhasePadding;
    g.capsule
        = QRectF(frame.ringCentre.x() - capsule.width() / 2, y, capsule.width(), capsule.height());
    return g;
}

void DuplicatesScanningView::paintLines(QPainter &painter)
{
    const Geometry g = layoutFor(size());
    // An empty phase is never drawn, even while its opacity is still fading out, so a cleared
    // phase disappears at once.
    if (m_phaseOpacity > 0 && !m_phase.isEmpty()) {
        painter.save();
        painter.setOpacity(contentOpacity() * m_phaseOpacity);
        painter.setPen(Qt::NoPen);
        // Elided in the middle to the view's width minus 48, then centred on the ring by its
        // measured width.
        const QString shown = elideMiddle(m_phase, textFont(TextStyle::Status), width() - 48.0);
        const qreal w = textWidth(shown, textFont(TextStyle::Status));
        const QPainterPath text = textPath(shown, textFont(TextStyle::Status))
                                      .translated(g.ringCentre.x() - w / 2, g.phaseBaseline);
        // The teal-to-mint gradient spans the text path's own bounds, so it runs across the
        // visible letters whatever their length.
        painter.setBrush(horizontalGradient(text.boundingRect(), tealMint()));
        painter.drawPath(text);
        painter.restore();
    }

    if (m_capsuleOpacity > 0) {
        painter.save();
        // The capsule's fade is multiplied by the frame's content opacity.
        painter.setOpacity(contentOpacity() * m_capsuleOpacity);
        paintCountCapsule(painter, g.capsule, QStringLiteral("doc.on.doc"),
            systemColor(SystemColor::Teal), capsuleText());
        painter.restore();
    }
}
