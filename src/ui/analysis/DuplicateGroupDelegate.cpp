#include "ui/analysis/DuplicateGroupDelegate.h"

#include "platform/ByteCountFormatter.h"
#include "platform/HomePath.h"
#include "platform/PathText.h"
#include "ui/common/CapsuleBadge.h"
#include "ui/common/Drawing.h"
#include "ui/common/Icons.h"
#include "ui/common/Palette.h"
#include "ui/common/RelativeDate.h"
#include "ui/common/Typography.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr qreal CardRadius = 10;
constexpr qreal HeaderPadX = 14;
constexpr qreal HeaderPadY = 10;
constexpr qreal IconSize = 28;
constexpr qreal ListPadX = 8;
constexpr qreal ListPadY = 6;
constexpr qreal RowSpacing = 4;
constexpr qreal RowPadX = 8;
constexpr qreal RowPadY = 6;
constexpr qreal RowContentHeight = 20;
constexpr qreal CheckboxSize = 14;

// Asked for every row whenever the list lays itself out: measured once, the fonts never change.
qreal headerContentHeight()
{
    static const qreal height = std::max(IconSize,
        QFontMetricsF(textFont(TextStyle::RowTitle)).height() + 2
            + QFontMetricsF(textFont(TextStyle::Caption)).height());
    return height;
}

QList<QColor> tealMint()
{
    return { systemColor(SystemColor::Teal), systemColor(SystemColor::Mint) };
}

// The mark on the copy the keep-one rule holds back.
CapsuleBadge keepBadge()
{
    return { QStringLiteral("KEEP"), systemColor(SystemColor::Teal), 6 };
}

qreal baselineFor(const QFont &font, qreal mid)
{
    const QFontMetricsF metrics(font);
    return mid + (metrics.ascent() - metrics.descent()) / 2;
}

// The width the header's two lines may take: from beside the icon to short of the wasted bytes.
qreal headerTextRoom(const DuplicateSegmentGeometry &geometry)
{
    return std::max<qreal>(0, geometry.wasted.left() - 10 - (geometry.icon.right() + 10));
}

} // namespace

DuplicateGroupDelegate::DuplicateGroupDelegate(
    const DuplicateGroupListModel *model, std::string home, std::function<QDateTime()> now)
    : m_model(model)
    , m_home(std::move(home))
    , m_now(std::move(now))
{
}

QString DuplicateGroupDelegate::shownPath(const DuplicateFileItem &item) const
{
    return abbreviateHome(item.path(), m_home);
}

QString DuplicateGroupDelegate::ageText(const DuplicateFileItem &item) const
{
    if (!item.lastModified())
        return QString();
    return formatRelativeDate(QDateTime::fromSecsSinceEpoch(*item.lastModified()), m_now());
}

int DuplicateGroupDelegate::headerHeight()
{
    return static_cast<int>(std::ceil(headerContentHeight() + 2 * HeaderPadY));
}

int DuplicateGroupDelegate::rowHeight(int row) const
{
    const DuplicateGroupListModel::Segment &s = m_model->segment(row);
    const bool lastCard = s.group == static_cast<int>(m_model->groups().size()) - 1;
    const qreal gap = s.isLastOfCard ? (lastCard ? BottomInset : CardGap) : 0;
    if (s.kind == DuplicateGroupListModel::Kind::Header)
        return static_cast<int>(std::ceil(headerContentHeight() + 2 * HeaderPadY + gap));
    const qreal rowHeight = RowContentHeight + 2 * RowPadY;
    qreal height = rowHeight + (s.isLastOfCard ? ListPadY : RowSpacing) + gap;
    if (s.item == 0)
        height += 1 + ListPadY;
    return static_cast<int>(std::ceil(height));
}

DuplicateSegmentGeometry DuplicateGroupDelegate::segmentGeometry(int row, const QRect &rect) const
{
    const DuplicateGroupListModel::Segment &s = m_model->segment(row);
    const bool lastCard = s.group == static_cast<int>(m_model->groups().size()) - 1;
    const qreal gap = s.isLastOfCard ? (lastCard ? BottomInset : CardGap) : 0;
    DuplicateSegmentGeometry g;
    const QRectF bounds(rect);
    g.part = QRectF(bounds.left() + SideInset, bounds.top(), bounds.width() - 2 * SideInset,
        bounds.height() - gap);
    // The card reaches past a slice on each side it continues, so only its real ends are round.
    const bool opensCard = s.kind == DuplicateGroupListModel::Kind::Header;
    g.card = g.part.adjusted(
        0, opensCard ? 0 : -2 * CardRadius, 0, s.isLastOfCard ? 0 : 2 * CardRadius);

    if (s.kind == DuplicateGroupListModel::Kind::Header) {
        g.header = QRectF(
            g.part.left(), g.part.top(), g.part.width(), headerContentHeight() + 2 * HeaderPadY);
        const QRectF content = g.header.adjusted(HeaderPadX, HeaderPadY, -HeaderPadX, -HeaderPadY);
        const qreal mid = content.center().y();
        g.icon = QRectF(content.left(), mid - IconSize / 2, IconSize, IconSize);
        const qreal chevron = symbolExtent(11);
        g.chevron = QRectF(content.right() - chevron, mid - chevron / 2, chevron, chevron);
        const DuplicateFileGroup *group = m_model->groupAt(row);
        const qreal wastedWidth = textWidth(formatByteCount(group->wastedSize()),
            textFont(TextStyle::RowTitle), Digits::Monospaced);
        g.wasted = QRectF(
            g.chevron.left() - 10 - wastedWidth, content.top(), wastedWidth, content.height());
        return g;
    }

    qreal top = g.part.top();
    if (s.item == 0) {
        g.dividerY = top;
        top += 1 + ListPadY;
    }
    g.row = QRectF(g.part.left() + ListPadX, top, g.part.width() - 2 * ListPadX,
        RowContentHeight + 2 * RowPadY);
    g.content = g.row.adjusted(RowPadX, RowPadY, -RowPadX, -RowPadY);
    const qreal mid = g.content.center().y();
    qreal x = g.content.left();
    g.checkbox = QRectF(x, mid - CheckboxSize / 2, CheckboxSize, CheckboxSize);
    x = g.checkbox.right() + 8;
    if (s.item == 0) {
        const QSizeF badge = keepBadge().size();
        g.badge = QRectF(x, mid - badge.height() / 2, badge.width(), badge.height());
        x = g.badge.right() + 8;
    }
    g.reveal = QRectF(g.content.right() - 20, mid - 10, 20, 20);
    qreal right = g.reveal.left() - 8;
    const QString age = ageText(*m_model->itemAt(row));
    if (!age.isEmpty()) {
        const qreal width = textWidth(age, textFont(TextStyle::SmallCaption));
        g.date = QRectF(right - width, g.content.top(), width, g.content.height());
        right = g.date.left() - 8;
    }
    g.path = QRectF(x, g.content.top(), std::max<qreal>(0, right - x), g.content.height());
    return g;
}

int DuplicateGroupDelegate::gapAfter(int) const
{
    // The gap below a card belongs to its last row, which paints nothing there.
    return 0;
}

bool DuplicateGroupDelegate::hovers(const QRect &rowRect, int row, const QPoint &pos) const
{
    return m_model->segment(row).kind == DuplicateGroupListModel::Kind::File
        && segmentGeometry(row, rowRect).row.contains(QPointF(pos));
}

RowDelegate::Part DuplicateGroupDelegate::hitTest(
    const QRect &rowRect, int row, const QPoint &pos) const
{
    const DuplicateSegmentGeometry g = segmentGeometry(row, rowRect);
    const QPointF at(pos);
    if (m_model->segment(row).kind == DuplicateGroupListModel::Kind::Header)
        return g.header.contains(at) ? Part::Expand : Part::None;
    if (g.reveal.contains(at))
        return Part::Reveal;
    if (g.content.contains(at))
        return Part::Row;
    return Part::None;
}

void DuplicateGroupDelegate::paintRow(QPainter &painter, const Context &context) const
{
    const DuplicateSegmentGeometry geometry = segmentGeometry(context.row, context.rect);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintCard(painter, geometry);
    if (m_model->segment(context.row).kind == DuplicateGroupListModel::Kind::Header)
        paintHeader(painter, context.row, geometry);
    else
        paintFile(painter, context.row, geometry, context.hover);
    painter.restore();
}

void DuplicateGroupDelegate::paintCard(
    QPainter &painter, const DuplicateSegmentGeometry &geometry) const
{
    painter.save();
    painter.setClipRect(geometry.part);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::cardBackground());
    painter.drawRoundedRect(geometry.card, CardRadius, CardRadius);
    painter.setPen(QPen(Palette::hairline(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(
        geometry.card.adjusted(0.5, 0.5, -0.5, -0.5), CardRadius - 0.5, CardRadius - 0.5);
    painter.restore();
}

QString DuplicateGroupDelegate::headerTitle(int row, const DuplicateSegmentGeometry &geometry) const
{
    return elideMiddle(pathText(m_model->groupAt(row)->displayName()),
        textFont(TextStyle::RowTitle), headerTextRoom(geometry));
}

void DuplicateGroupDelegate::paintHeader(
    QPainter &painter, int row, const DuplicateSegmentGeometry &geometry) const
{
    const DuplicateFileGroup &group = *m_model->groupAt(row);
    paintGradientIcon(painter, geometry.icon, QStringLiteral("doc.on.doc.fill"), tealMint());

    const bool expanded = m_model->isExpanded(m_model->segment(row).group);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::textTertiary());
    painter.drawPath(
        symbolPath(expanded ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"), 11)
            .translated(geometry.chevron.center()));

    const QString wasted = formatByteCount(group.wastedSize());
    painter.setBrush(Palette::textSecondary());
    painter.drawPath(
        textPath(wasted, textFont(TextStyle::RowTitle), Digits::Monospaced)
            .translated(geometry.wasted.left(),
                baselineFor(textFont(TextStyle::RowTitle), geometry.wasted.center().y())));

    const qreal left = geometry.icon.right() + 10;
    const qreal room = headerTextRoom(geometry);
    const QFontMetricsF nameMetrics(textFont(TextStyle::RowTitle));
    const QFontMetricsF detailMetrics(textFont(TextStyle::Caption));
    const qreal block = nameMetrics.height() + 2 + detailMetrics.height();
    const qreal top = geometry.icon.center().y() - block / 2;
    painter.setFont(textFont(TextStyle::RowTitle));
    painter.setPen(Qt::white);
    painter.drawText(QPointF(left, top + nameMetrics.ascent()), headerTitle(row, geometry));
    painter.setFont(textFont(TextStyle::Caption));
    painter.setPen(Palette::textTertiary());
    painter.drawText(QPointF(left, top + nameMetrics.height() + 2 + detailMetrics.ascent()),
        detailMetrics.elidedText(
            copiesEachText(group.items().size(), group.fileSize()), Qt::ElideRight, room));
}

void DuplicateGroupDelegate::paintFile(
    QPainter &painter, int row, const DuplicateSegmentGeometry &geometry, qreal hover) const
{
    const DuplicateFileGroup &group = *m_model->groupAt(row);
    const DuplicateFileItem &item = *m_model->itemAt(row);
    const bool isOriginal = m_model->segment(row).item == 0;

    if (geometry.dividerY >= 0)
        painter.fillRect(QRectF(geometry.part.left(), geometry.dividerY, geometry.part.width(), 1),
            Palette::hairline());
    if (hover > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(whiteAt(0.04 * hover));
        painter.drawRoundedRect(geometry.row, 6, 6);
    }

    // The checkbox shows the state only; a copy the keep-one rule holds back is drawn faint.
    painter.save();
    if (!canSelect(group, item))
        painter.setOpacity(0.35);
    const QRectF box = geometry.checkbox;
    if (item.isSelected()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::accentBlue());
        painter.drawRoundedRect(box, 3.5, 3.5);
        QPainterPath tick;
        tick.moveTo(box.left() + 3.5, box.center().y());
        tick.lineTo(box.left() + 6, box.bottom() - 4);
        tick.lineTo(box.right() - 3.5, box.top() + 4);
        painter.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    } else {
        painter.setPen(QPen(whiteAt(0.35), 1));
        painter.setBrush(whiteAt(0.06));
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3.5, 3.5);
    }
    painter.restore();

    if (!geometry.badge.isEmpty())
        keepBadge().paint(painter, geometry.badge);

    painter.setFont(textFont(TextStyle::Detail));
    painter.setPen(isOriginal ? whiteAt(0.8) : Palette::textSecondary());
    painter.drawText(QPointF(geometry.path.left(),
                         baselineFor(textFont(TextStyle::Detail), geometry.path.center().y())),
        elideMiddle(shownPath(item), textFont(TextStyle::Detail), geometry.path.width()));

    if (!geometry.date.isEmpty()) {
        painter.setFont(textFont(TextStyle::SmallCaption));
        painter.setPen(Palette::textTertiary());
        painter.drawText(
            QPointF(geometry.date.left(),
                baselineFor(textFont(TextStyle::SmallCaption), geometry.date.center().y())),
            ageText(item));
    }

    if (hover > 0) {
        painter.save();
        painter.setOpacity(hover);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::textTertiary());
        painter.drawPath(
            symbolPath(QStringLiteral("folder"), 11).translated(geometry.reveal.center()));
        painter.restore();
    }
}
