#pragma once

#include "ui/common/ScanningFrame.h"

#include <QColor>
#include <QList>
#include <QStringList>

#include <cstdint>
#include <functional>

// The developer-caches screen while a scan runs: a spinning ring around the section symbol,
// "Scanning Junk", the size found so far (invisible until it is above zero), the categories still
// being scanned on one line, one chip per finished category in the order given (largest first),
// and "Stop Scan" when the router passes its closure. New chips fade and scale in; the others
// slide to their new places. Fades in each time it is created. Built by the router with plain
// values; it reads nothing else. GUI thread only.
class ScanningView : public ScanningFrame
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

    struct Chip
    {
        QString name; // empty for the "+N" overflow chip
        QString text; // what the chip shows under its icon
        QRectF bounds; // icon and text, at full size
    };
    struct Geometry : Frame
    {
        QRectF sizeLine;
        qreal pendingBaseline;
        qreal pendingWidth;
        QList<Chip> chips; // empty while no category has finished
    };
    Geometry layoutFor(const QSize &size) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    qreal linesHeight() const override;
    void paintLines(QPainter &painter) override;
    qreal displayedChipOffset(const QString &name, qreal target) const;

    QStringList m_names;
    std::int64_t m_scannedSize;
    QString m_currentTarget;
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
