/*
 * Paints one large-file or node_modules row and tells which part a point falls on. geometry
 * derives every part's rectangle from the row rectangle alone, so paintRow and hitTest always
 * agree. paintRow reads the row's data from the model on each paint. It lays out a title column
 * that takes what is left after a right-hand size-and-date column, fits an optional mark after the
 * title or location, and fades the reveal symbol in with the hover fraction.
 */
#include "ui/tools/ItemRowDelegate.h"

#include "platform/ByteCountFormatter.h"
#include "ui/common/CapsuleBadge.h"
#include "ui/common/Drawing.h"
#include "ui/common/Icons.h"
#include "ui/common/Palette.h"
#include "ui/common/RelativeDate.h"
#include "ui/common/Typography.h"
#include "ui/tools/ItemListModels.h"
#include "ui/tools/RowPainting.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {

constexpr qreal PadX = 12;
constexpr qreal PadY = 8;
constexpr qreal Spacing = 10;
constexpr qreal IconSize = 28;
constexpr qreal RevealSide = 20;
constexpr qreal LineGap = 2;
constexpr qreal CornerRadius = 10;
constexpr int RowGap = 6;
// The mark after a title: the capsule of the caches' category badge.
constexpr qreal MarkGap = 6;

qreal lineHeight(const QFont &font)
{
    return QFontMetricsF(font).height();
}

// This is the title line plus a 2-pixel gap plus the caption line. It sets both the row's height
// and the vertical centring of the title and location.
qreal textBlockHeight()
{
    return lineHeight(textFont(TextStyle::RowTitle)) + LineGap
        + lineHeight(textFont(TextStyle::Caption));
}

} // namespace

ItemRowDelegate::ItemRowDelegate(const ItemRowModel *model, Look look)
    : m_model(model)
    , m_look(std::move(look))
{
}

ItemRowDelegate::Look ItemRowDelegate::largeFileLook()
{
    // The trailing true makes large-file marks follow the location line. The node_modules look
    // keeps the default and puts them after the title.
    return { { systemColor(SystemColor::Red), systemColor(SystemColor::Orange) },
        systemColor(SystemColor::Red), true };
}

ItemRowDelegate::Look ItemRowDelegate::nodeModulesLook()
{
    return { { systemColor(SystemColor::Orange), systemColor(SystemColor::Yellow) },
        systemColor(SystemColor::Orange) };
}

int ItemRowDelegate::height()
{
    // This is computed once, on the first call, from the fonts. For example, a 35-pixel text block
    // gives max(28, 35) + 16 = 51.
    static const int value
        = static_cast<int>(std::ceil(std::max(IconSize, textBlockHeight()) + 2 * PadY));
    return value;
}

ItemRowDelegate::Geometry ItemRowDelegate::geometry(const QRectF &rowRect)
{
    Geometry g;
    g.card = rowRect;
    g.stack = rowRect.adjusted(PadX, PadY, -PadX, -PadY);
    const qreal centreY = g.stack.center().y();
    // Every part is centred on the padded stack's vertical middle. The checkbox sits at its left
    // edge, the icon one spacing further right, and the text one spacing after the icon; the
    // reveal square touches its right edge.
    g.checkbox = QRectF(g.stack.left(), centreY - CheckboxSide / 2, CheckboxSide, CheckboxSide);
    g.icon = QRectF(g.checkbox.right() + Spacing, centreY - IconSize / 2, IconSize, IconSize);
    g.textLeft = g.icon.right() + Spacing;
    g.reveal
        = QRectF(g.stack.right() - RevealSide, centreY - RevealSide / 2, RevealSide, RevealSide);
    return g;
}

int ItemRowDelegate::rowHeight(int) const
{
    return height();
}

int ItemRowDelegate::gapAfter(int) const
{
    return RowGap;
}

void ItemRowDelegate::paintRow(QPainter &painter, const Context &context) const
{
    const ItemRowData data = m_model->rowData(context.row);
    const Geometry g = geometry(context.rect);
    const qreal hover = context.hover;

    paintHoverCard(painter, g.card, CornerRadius, hover, Palette::cardBackground(),
        Palette::cardBackgroundHover(), { 0.1, 4 }, { 0.2, 8 }, 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(
        QPen(mixColors(Palette::hairline(), withOpacity(m_look.hoverBorder, 0.2), hover), 1));
    painter.drawRoundedRect(g.card.adjusted(0.5, 0.5, -0.5, -0.5), CornerRadius, CornerRadius);
    painter.restore();

    paintCheckbox(painter, g.checkbox, data.isSelected);
    paintGradientIcon(painter, g.icon, data.symbol, m_look.colors);

    // The size column takes what its texts need; the title column the rest.
    const QString size = formatByteCount(data.size);
    const QString date = data.lastModified
        ? formatRelativeDate(QDateTime::fromSecsSinceEpoch(*data.lastModified), context.now)
        : QString();
    const qreal sizeWidth = textWidth(size, textFont(TextStyle::RowTitle), Digits::Monospaced);
    // The column is as wide as the wider of the size and the date. With no date, only the size
    // counts.
    const qreal columnWidth = std::max(sizeWidth,
        date.isEmpty() ? 0.0
                       : QFontMetricsF(textFont(TextStyle::SmallCaption)).horizontalAdvance(date));
    const qreal columnRight = g.reveal.left() - Spacing;
    // Clamped at 0 so a narrow row gets no negative width. For example, a reveal at x 368 gives a
    // column right edge of 358. A 60-pixel column with textLeft at 62 then leaves 358 − 60 − 10 −
    // 62 = 226.
    const qreal textWidthLimit = std::max(0.0, columnRight - columnWidth - Spacing - g.textLeft);

    const qreal centreY = g.stack.center().y();
    const qreal textTop = centreY - textBlockHeight() / 2;
    const qreal locationTop = textTop + lineHeight(textFont(TextStyle::RowTitle)) + LineGap;
    // A mark keeps its whole words: the line it follows gives up the room it needs.
    qreal titleLimit = textWidthLimit;
    qreal locationLimit = textWidthLimit;
    QRectF mark;
    const CapsuleBadge markBadge { data.mark, systemColor(SystemColor::Orange) };
    if (!data.mark.isEmpty()) {
        const QSizeF markSize = markBadge.size();
        const bool onLocation = m_look.markAfterLocation;
        const QFont lineFont = textFont(onLocation ? TextStyle::Caption : TextStyle::RowTitle);
        qreal &limit = onLocation ? locationLimit : titleLimit;
        // Only the line that carries the mark gives up the room. For example, a 226 limit and a
        // 90-wide mark leave 130 for that line.
        limit = std::max(0.0, textWidthLimit - markSize.width() - MarkGap);
        const qreal lineWidth = std::min(
            QFontMetricsF(lineFont).horizontalAdvance(onLocation ? data.location : data.title),
            limit);
        // The mark follows the text's actual width, or the shortened limit if the text is longer,
        // and is centred on that line's height. For example, a 60-pixel title puts it at textLeft
        // + 66.
        mark = QRectF(QPointF(g.textLeft + lineWidth + MarkGap,
                          (onLocation ? locationTop : textTop)
                              + (lineHeight(lineFont) - markSize.height()) / 2),
            markSize);
    }
    paintTextLine(painter, data.title, textFont(TextStyle::RowTitle), Qt::white, g.textLeft,
        textTop, titleLimit);
    paintTextLine(painter, data.location, textFont(TextStyle::Caption), Palette::textTertiary(),
        g.textLeft, locationTop, locationLimit);
    if (!mark.isEmpty())
        markBadge.paint(painter, mark);

    // With no date, the size line alone is centred on the row. With a date, the size and date are
    // centred together as a two-line block.
    const qreal sizeBlock = lineHeight(textFont(TextStyle::RowTitle))
        + (date.isEmpty() ? 0 : LineGap + lineHeight(textFont(TextStyle::SmallCaption)));
    const qreal sizeTop = centreY - sizeBlock / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetricsF sizeMetrics(textFont(TextStyle::RowTitle));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::textSecondary());
    // The size is drawn as a path with monospaced digits, right-aligned to the column's edge and
    // set on its baseline.
    painter.drawPath(textPath(size, textFont(TextStyle::RowTitle), Digits::Monospaced)
                         .translated(columnRight - sizeWidth, sizeTop + sizeMetrics.ascent()));
    painter.restore();
    if (!date.isEmpty()) {
        paintTextLineRight(painter, date, textFont(TextStyle::SmallCaption),
            Palette::textTertiary(), columnRight,
            sizeTop + lineHeight(textFont(TextStyle::RowTitle)) + LineGap);
    }

    if (hover > 0) {
        painter.save();
        painter.setOpacity(hover);
        // The reveal symbol is painted only while the hover fraction is above 0, at that
        // fraction's opacity.
        paintSymbol(painter, g.reveal, QStringLiteral("folder"), 11, Palette::textTertiary());
        painter.restore();
    }
}

RowDelegate::Part ItemRowDelegate::hitTest(const QRect &rowRect, int, const QPoint &pos) const
{
    const Geometry g = geometry(rowRect);
    // The reveal square lies inside the stack, so it must be tested first. Points in the padding
    // around the stack hit nothing.
    if (g.reveal.contains(pos))
        return Part::Reveal;
    if (g.stack.contains(pos))
        return Part::Row;
    return Part::None;
}
