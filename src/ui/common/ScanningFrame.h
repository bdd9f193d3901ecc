#pragma once

#include "ui/common/Motion.h"
#include "ui/common/ProgressRing.h"
#include "ui/common/Typography.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>

class SecondaryActionButton;

// What every scanning screen shares: a glow in the section's first colour behind a 110-point
// progress ring, an optional symbol breathing inside the ring while the screen is shown, the
// screen's title under them, the section's own lines under the title, and "Stop Scan" last; the
// whole stack is centred in the widget. A section derives from it and supplies its lines (their
// height and their painting). Children are placed on a resize, on a show and when a section's
// lines change height, never on a value alone. A value that changes before the screen was first
// painted stands at once: nothing was seen to move from. GUI thread only.
class ScanningFrame : public QWidget
{
    Q_OBJECT
public:
    enum class Entrance { Immediate, FadeIn };

    struct Look
    {
        QString title;
        TextStyle titleStyle;
        QList<QColor> colors; // the ring and the symbol take them all, the glow the first
        QString ringSymbol; // empty: the ring is empty inside
        double ringProgress; // negative: the ring spins
        ProgressRing::Percentage percentage;
        Entrance entrance;
    };

    // Where the shared parts stand; a section's geometry adds its lines.
    struct Frame
    {
        QPointF ringCentre;
        qreal titleBaseline;
        qreal linesTop; // the section's lines start here, right under the title line
        QPoint stopTopLeft;
    };

    ProgressRing *ring() const { return m_ring; }
    SecondaryActionButton *stopButton() const { return m_stop; } // null without onStop
    // The whole screen's opacity while it fades in (1 for a screen that appears at once).
    qreal contentOpacity() const { return m_opacity; }

protected:
    // "Stop Scan" runs `onStop`; without it there is no button.
    ScanningFrame(Look look, std::function<void()> onStop, QWidget *parent);

    Frame frameFor(const QSize &size) const;
    const QList<QColor> &colors() const { return m_look.colors; }

    // The height of the section's lines, from the title line's bottom to the top of "Stop Scan"
    // (the section's own spacing included).
    virtual qreal linesHeight() const = 0;
    // Paints the section's lines under the title; the painter is at contentOpacity().
    virtual void paintLines(QPainter &painter) = 0;

    // The capsule under the title that counts what a scan found: a 12-point symbol in `color`
    // and `text`, on a faint white capsule.
    static QSizeF countCapsuleSize(const QString &text);
    static void paintCountCapsule(QPainter &painter, const QRectF &capsule, const QString &symbol,
        const QColor &color, const QString &text);

    // Places the ring and the button again, for a section whose lines changed height.
    void relayout();
    // Replaces the ring, for a section whose ring changes between spinning and showing a
    // percentage.
    void remakeRing(double progress, ProgressRing::Percentage percentage);
    // Motion::animate on this screen, except before its first paint: then `apply(to)` at once.
    void animate(const QString &key, const Motion::Timing &timing, double from, double to,
        std::function<void(double)> apply);

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Look m_look;
    ProgressRing *m_ring; // owned by this widget
    SecondaryActionButton *m_stop = nullptr; // owned by this widget; absent without onStop
    qreal m_opacity = 1;
    qreal m_symbolOpacity = 1;
    bool m_painted = false;
};
