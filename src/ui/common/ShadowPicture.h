#pragma once

#include <QColor>
#include <QImage>
#include <QSizeF>

#include <vector>

// One axis of a soft shadow as drawn from its stored picture. Along it the whole shadow has its
// lines up to `split` as they are, then `removed` copies of line `split`, then the rest; the
// stored picture keeps `tile` of those copies, and the whole shadow is drawn from it in runs of
// lines, the copies `tile` at a time.
class ShadowBand
{
public:
    struct Run
    {
        int line; // first line of the whole shadow
        int stored; // the stored picture's line it is drawn from
        int length;
    };

    ShadowBand(int count, int split, int removed, int tile);
    int storedCount() const { return m_count - m_removed + m_tile; }
    // The blurred line, counted without the removed copies, that a stored line shows.
    int blurred(int stored) const;
    std::vector<Run> runs() const;

private:
    int m_count;
    int m_split;
    int m_removed;
    int m_tile;
};

// A soft shadow's picture, with the copies of its middle lines cut down along each axis.
struct ShadowPicture
{
    QImage picture;
    ShadowBand rows;
    ShadowBand columns;
};

// The shadow of a rounded rectangle of `shape` (see paintSoftShadow) at `ratio` device pixels
// per point, keeping at most `tile` copies of the middle lines along each axis. Touches no
// widget or pixmap, so any thread may make one.
ShadowPicture makeShadowPicture(const QSizeF &shape, qreal cornerRadius, const QColor &color,
    qreal radius, qreal ratio, int tile);
