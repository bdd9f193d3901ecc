#pragma once

#include <QColor>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>

class ProgressRing;
class SecondaryActionButton;

// The developer-caches screen while a scan runs: a spinning ring around the section symbol,
// "Scanning Junk", the size found so far (invisible until it is above zero), the categories still
// being scanned on one line, one chip per finished category in the order given (largest first),
// and "Stop Scan" when the router passes its closure. New chips fade and scale in; the others
// slide to their new places. Fades in each time it is created. Built by the router with plain
// values; it reads nothing else. GUI thread only.
class ScanningView : public QWidget
{
    Q_OBJECT
public:
    ScanningView(const QStringList &completedCategories, std::int64_t scannedSize,
        const QString &currentTarget, std::function<void()> onStop, const QList<QColor> &colors,
        QWidget *parent = nullptr);

    void setCompletedCategories(const QStringList &names);
    void setScannedSize(std::int64_t bytes);
    void setCurrentTarget(const QString &target);

    QStringList completedCategories() const { return m_names; }
    std::int64_t scannedSize() const { return m_scannedSize; }
    // The size line as shown, and its opacity (0 while nothing was found).
    QString sizeText() const;
    qreal sizeOpacity() const { return m_sizeOpacity; }
    // The pending line's full text: the target, or the waiting text while there is none.
    QString pendingText() const;
    // The pending line as painted, shortened in its middle to fit.
    QString shownPendingText() const;
    qreal contentOpacity() const { return m_opacity; }
    SecondaryActionButton *stopButton() const { return m_stop; } // null without onStop

    struct Chip
    {
        QString name; // empty for the "+N" overflow chip
        QString text; // what the chip shows under its icon
        QRectF bounds; // icon and text, at full size
    };
    struct Geometry
    {
        QPointF groupCentre;
        qreal titleBaseline;
        QRectF sizeLine;
        qreal pendingBaseline;
        qreal pendingWidth;
        QList<Chip> chips; // empty while no category has finished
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
    qreal displayedChipOffset(const QString &name, qreal target) const;

    QStringList m_names;
    std::int64_t m_scannedSize;
    QString m_currentTarget;
    QList<QColor> m_colors;
    ProgressRing *m_ring; // owned by this widget
    SecondaryActionButton *m_stop = nullptr; // owned by this widget; absent without onStop
    qreal m_opacity = 0;
    qreal m_symbolOpacity = 1;
    qreal m_sizeOpacity = 0;
    // The size and pending texts cross-fade from what they said before to what they say now.
    QString m_previousSizeText;
    qreal m_sizeChange = 1;
    QString m_previousPending;
    qreal m_pendingChange = 1;
    // Chip motion: where each chip's centre stood (offset from the view's centre) when the list
    // last changed, how far the slide to the new places has run, and each chip's appearance.
    QHash<QString, qreal> m_slideFrom;
    QHash<QString, qreal> m_chipAppear;
    qreal m_slide = 1;
};
