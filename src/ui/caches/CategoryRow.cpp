/*
 * Draws and drives one collapsible category card. The constructor wires the category's change
 * signals to refreshHeader and rebuildItems. headerLayout derives every header rectangle from the
 * width and fonts, and painting, hit-testing and the placement of the checkbox child all call it,
 * so what is drawn and what is clicked agree. A click counts only when press and release land on
 * the same target: the chevron toggles expansion, which rebuilds the item list and animates the
 * chevron and the list's reveal. Hover is animated into a 0 to 1 value that blends the shadow,
 * fill and border.
 */
#include "ui/caches/CategoryRow.h"

#include "model/PathConstants.h"
#include "platform/ByteCountFormatter.h"
#include "ui/caches/CachesPresentation.h"
#include "ui/caches/CachesWidgets.h"
#include "ui/caches/CleanupItemRow.h"
#include "ui/common/CapsuleBadge.h"
#include "ui/common/CategoryTheme.h"
#include "ui/common/Drawing.h"
#include "ui/common/Icons.h"
#include "ui/common/Motion.h"
#include "ui/common/Palette.h"
#include "ui/common/SoftShadow.h"
#include "ui/common/Typography.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Header measures in pixels; headerHeight and headerLayout both read them, so a change here moves
// both the layout's top margin and the painted parts.
constexpr qreal CornerRadius = 14;
constexpr qreal HeaderPadX = 12;
constexpr qreal HeaderPadY = 10;
constexpr qreal Spacing = 10;
constexpr qreal ChevronSymbol = 10;
constexpr qreal ChevronPad = 10;
constexpr qreal IconSize = 32;
constexpr qreal TotalGap = 8;

// The mark after the category's name: every category the section lists is safe to clean.
CapsuleBadge safeBadge()
{
    return { QStringLiteral("SAFE"), Palette::accentGreen() };
}

// Linear blend: t = 0 gives `from`, t = 1 gives `to`, e.g. lerp(8, 12, 0.5) = 10.
qreal lerp(qreal from, qreal to, qreal t)
{
    return from + (to - from) * t;
}

} // namespace

CategoryRow::CategoryRow(
    std::shared_ptr<CleanupCategory> category, const std::string &home, QWidget *parent)
    : QWidget(parent)
    , m_category(std::move(category))
    , m_home(home)
    , m_checkBox(new RowCheckBox(
          QStringLiteral("Select ") + m_category->name() + QStringLiteral(" category"), this))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("categoryRow"));
    const QMargins margins = visualMargins();
    // The top margin leaves room for the painted header, so the item list starts below it; apart
    // from the checkbox the header has no child widgets.
    m_layout->setContentsMargins(
        margins.left(), margins.top() + headerHeight(), margins.right(), margins.bottom());
    m_layout->setSpacing(0);
    // A fixed vertical policy keeps the row at its size hint, which grows and shrinks with the
    // revealing list.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // A collapsed card has no list to update, so only an expanded one rebuilds; the header is
    // refreshed either way because the count, total and badge all depend on the items.
    connect(m_category.get(), &CleanupCategory::itemsChanged, this, [this] {
        if (m_isExpanded)
            rebuildItems();
        refreshHeader();
    });
    connect(
        m_category.get(), &CleanupCategory::totalSizeChanged, this, &CategoryRow::refreshHeader);
    connect(
        m_category.get(), &CleanupCategory::allSelectedChanged, this, &CategoryRow::refreshHeader);
    // `m_isExpanded` starts true, so the card opens expanded with its list built and the chevron
    // already at 90 degrees.
    rebuildItems();
    refreshHeader();
}

QMargins CategoryRow::visualMargins()
{
    return QMargins(12, 2, 12, 6);
}

QRectF CategoryRow::cardRect() const
{
    return QRectF(rect().marginsRemoved(visualMargins()));
}

int CategoryRow::headerHeight() const
{
    // The header fits the tallest of the name-over-count column (1 pixel between), the chevron's
    // hit square and the icon, plus padding above and below, rounded up: with a 35.4 column and
    // smaller others, ceil(35.4 + 20) = 56.
    const QFontMetricsF name(textFont(TextStyle::CardName));
    const QFontMetricsF count(textFont(TextStyle::Caption));
    const qreal column = name.height() + 1 + count.height();
    const qreal chevron = symbolExtent(ChevronSymbol) + 2 * ChevronPad;
    return static_cast<int>(std::ceil(std::max({ column, chevron, IconSize }) + 2 * HeaderPadY));
}

CategoryRow::HeaderGeometry CategoryRow::headerLayout(int width) const
{
    const QMargins margins = visualMargins();
    const qreal left = margins.left() + HeaderPadX;
    const qreal right = width - margins.right() - HeaderPadX;
    const qreal top = margins.top();
    const qreal height = headerHeight();
    const qreal centreY = top + height / 2;

    HeaderGeometry geometry;
    const qreal chevronSide = symbolExtent(ChevronSymbol) + 2 * ChevronPad;
    geometry.chevron = QRectF(left, centreY - chevronSide / 2, chevronSide, chevronSide);
    geometry.icon
        = QRectF(geometry.chevron.right() + Spacing, centreY - IconSize / 2, IconSize, IconSize);
    const qreal selectionLeft = geometry.icon.right() + Spacing;
    // Clamped to zero width on a narrow card; it covers the checkbox, name, count and total.
    geometry.selection = QRectF(selectionLeft, top + HeaderPadY,
        std::max(0.0, right - selectionLeft), height - 2 * HeaderPadY);
    const QSize box = m_checkBox->sizeHint();
    geometry.checkBox
        = QRectF(selectionLeft, centreY - box.height() / 2.0, box.width(), box.height());

    // The total is right-aligned, measured with monospaced digits to match how paintEvent draws
    // it.
    const QString total = formatByteCount(m_category->totalSize());
    const qreal totalWidth = textWidth(total, textFont(TextStyle::CardTotal), Digits::Monospaced);
    const QFontMetricsF totalMetrics(textFont(TextStyle::CardTotal));
    geometry.total = QRectF(
        right - totalWidth, centreY - totalMetrics.height() / 2, totalWidth, totalMetrics.height());

    const QFontMetricsF name(textFont(TextStyle::CardName));
    const QFontMetricsF count(textFont(TextStyle::Caption));
    const qreal columnLeft = geometry.checkBox.right() + Spacing;
    const qreal columnHeight = name.height() + 1 + count.height();
    const qreal columnTop = centreY - columnHeight / 2;
    // The name column fills up to TotalGap before the total and never goes negative.
    geometry.nameColumn = QRectF(columnLeft, columnTop,
        std::max(0.0, geometry.total.left() - TotalGap - columnLeft), columnHeight);
    geometry.nameBaseline = columnTop + name.ascent();
    geometry.countBaseline = columnTop + name.height() + 1 + count.ascent();

    // A category holding a row that removes more than a cache (a tool, an environment, volumes'
    // data) is not called safe: its badge takes no room and is not drawn.
    const QSizeF badge = safeBadge().size();
    // With non-cache content the badge is zero wide, so the name gets its room and paintEvent
    // skips the badge.
    const qreal badgeWidth = holdsOnlyCaches() ? badge.width() : 0;
    const qreal badgeHeight = badge.height();
    // The name's room leaves a 6-pixel gap and the badge. The badge then follows the name's actual
    // width, capped by that room: with a 200 column and a 40 badge the room is 154, and a 100-wide
    // name puts the badge at columnLeft + 106.
    const qreal nameRoom = std::max(0.0, geometry.nameColumn.width() - 6 - badgeWidth);
    const qreal nameWidth = std::min(name.horizontalAdvance(m_category->name()), nameRoom);
    const qreal nameCentreY = columnTop + name.height() / 2;
    geometry.badge = QRectF(
        columnLeft + nameWidth + 6, nameCentreY - badgeHeight / 2, badgeWidth, badgeHeight);
    return geometry;
}

bool CategoryRow::holdsOnlyCaches() const
{
    // One item flagged by PathConstants::nonCacheContent is enough to return false; an empty
    // category returns true.
    for (const auto &item : m_category->items()) {
        if (PathConstants::nonCacheContent(item->name(), item->path()))
            return false;
    }
    return true;
}

QList<CleanupItemRow *> CategoryRow::itemRows() const
{
    if (!m_list)
        return {};
    // Only direct children, so widgets nested inside the rows are not returned; a collapsed card
    // yields an empty list.
    return m_list->findChildren<CleanupItemRow *>(QString(), Qt::FindDirectChildrenOnly);
}

void CategoryRow::setExpanded(bool expanded)
{
    // Repeating the current state returns early, so the list is not rebuilt and no animation
    // restarts.
    if (expanded == m_isExpanded)
        return;
    m_isExpanded = expanded;
    rebuildItems();
    // Animates from the current `m_chevronAngle`, so reversing mid-turn continues from where the
    // chevron is.
    Motion::animate(this, QStringLiteral("chevron"), Motion::spring(0.3, 0.8), m_chevronAngle,
        expanded ? 90.0 : 0.0, [this](double angle) {
            m_chevronAngle = angle;
            update();
        });
}

void CategoryRow::toggleExpanded()
{
    setExpanded(!m_isExpanded);
}

void CategoryRow::rebuildItems()
{
    // The old list leaves the layout and is hidden at once, but is deleted by the event loop
    // rather than here, which keeps it alive for any event still being delivered to it.
    if (m_list) {
        m_layout->removeWidget(m_list);
        m_list->hide();
        m_list->deleteLater();
        m_list = nullptr;
    }
    if (m_isExpanded) {
        m_list = new QWidget(this);
        m_list->setObjectName(QStringLiteral("categoryItems"));
        auto *rows = new QVBoxLayout(m_list);
        rows->setContentsMargins(0, 0, 0, 8);
        rows->setSpacing(0);
        const CleanupItemList &items = m_category->items();
        for (qsizetype i = 0; i < items.size(); ++i) {
            rows->addWidget(new CleanupItemRow(items[i], m_home, m_list));
            // Dividers go only between rows: n items get n - 1, indented to match the rows'
            // leading inset.
            if (i + 1 < items.size())
                rows->addWidget(new RowDivider(CleanupItemRow::LeadingInset, m_list));
        }
        m_layout->addWidget(m_list);
        m_list->show();
        // The list slides open from under the header.
        const int full = m_list->sizeHint().height();
        m_list->setMaximumHeight(Motion::isEnabled() ? 0 : QWIDGETSIZE_MAX);
        Motion::animate(m_list, QStringLiteral("reveal"), Motion::spring(0.3, 0.8), 0, 1,
            [list = m_list, full](double value) {
                list->setMaximumHeight(value >= 1
                        ? QWIDGETSIZE_MAX
                        : static_cast<int>(std::lround(full * std::max(0.0, value))));
            });
    }
    // The row's size hint changed with the list, so the layout is told to ask again.
    updateGeometry();
}

void CategoryRow::refreshHeader()
{
    // The box shows checked only when allSelected holds; it is placed where headerLayout puts it.
    m_checkBox->setChecked(m_category->allSelected());
    m_checkBox->setGeometry(headerLayout(width()).checkBox.toAlignedRect());
    update();
}

void CategoryRow::resizeEvent(QResizeEvent *event)
{
    // The checkbox is a real child widget, so it must be moved on each resize; the rest of the
    // header is painted from headerLayout.
    m_checkBox->setGeometry(headerLayout(width()).checkBox.toAlignedRect());
    QWidget::resizeEvent(event);
}

CategoryRow::Target CategoryRow::targetAt(const QPointF &pos) const
{
    // The chevron and the selection area do not overlap, since the selection area starts after the
    // icon; anything else, such as the icon or the item list, is None.
    const HeaderGeometry geometry = headerLayout(width());
    if (geometry.chevron.contains(pos))
        return Target::Chevron;
    if (geometry.selection.contains(pos))
        return Target::Selection;
    return Target::None;
}

void CategoryRow::mousePressEvent(QMouseEvent *event)
{
    // Only a left press records a target. Accepting keeps the press from reaching the parent.
    m_pressed = event->button() == Qt::LeftButton ? targetAt(event->position()) : Target::None;
    event->accept();
}

void CategoryRow::mouseReleaseEvent(QMouseEvent *event)
{
    // Clearing the target first means each press fires at most once; a release on another target,
    // or after a drag off, does nothing.
    const Target pressed = m_pressed;
    m_pressed = Target::None;
    event->accept();
    if (event->button() != Qt::LeftButton || pressed == Target::None
        || targetAt(event->position()) != pressed)
        return;
    if (pressed == Target::Chevron)
        toggleExpanded();
    else
        m_category->setAllSelected(!m_category->allSelected());
}

void CategoryRow::enterEvent(QEnterEvent *event)
{
    setHovered(true);
    QWidget::enterEvent(event);
}

void CategoryRow::leaveEvent(QEvent *event)
{
    setHovered(false);
    QWidget::leaveEvent(event);
}

void CategoryRow::setHovered(bool hovered)
{
    if (hovered == m_isHovered)
        return;
    m_isHovered = hovered;
    // Eases `m_hover` from its current value toward 1 or 0 over 0.2 seconds, repainting at each
    // step.
    Motion::animate(this, QStringLiteral("hover"), Motion::easeInOut(0.2), m_hover,
        hovered ? 1.0 : 0.0, [this](double value) {
            m_hover = value;
            update();
        });
}

void CategoryRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    const CategoryTheme theme = categoryTheme(m_category->name());

    // As hover goes from 0 to 1, the shadow's alpha rises from 38 to 64 of 255 and its blur from 8
    // to 12; the shadow sits 3 pixels lower.
    paintSoftShadow(painter, card, CornerRadius,
        QColor(0, 0, 0, qRound(255 * lerp(0.15, 0.25, m_hover))), lerp(8, 12, m_hover),
        QPointF(0, 3));
    const QColor rest = Palette::cardBackground();
    const QColor hover = Palette::cardBackgroundHover();
    painter.setPen(Qt::NoPen);
    // Each channel is blended between the rest and hover colours; alpha is left at fromRgbF's 1,
    // so the fill is opaque.
    painter.setBrush(QColor::fromRgbF(static_cast<float>(lerp(rest.redF(), hover.redF(), m_hover)),
        static_cast<float>(lerp(rest.greenF(), hover.greenF(), m_hover)),
        static_cast<float>(lerp(rest.blueF(), hover.blueF(), m_hover))));
    painter.drawRoundedRect(card, CornerRadius, CornerRadius);

    // The border lies inside the outline: the hairline at rest, the theme's colours when hovered.
    const QRectF border = card.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(Qt::NoBrush);
    // The hairline fades out while the theme's gradient border fades in: only the hairline at 0,
    // only the gradient at 1, both in between.
    if (m_hover < 1) {
        painter.setPen(QPen(
            withOpacity(Palette::hairline(), Palette::hairline().alphaF() * (1 - m_hover)), 1));
        painter.drawRoundedRect(border, CornerRadius - 0.5, CornerRadius - 0.5);
    }
    if (m_hover > 0) {
        painter.setPen(
            QPen(QBrush(diagonalGradient(border, fadedColors(theme.colors, 0.25 * m_hover))), 1));
        painter.drawRoundedRect(border, CornerRadius - 0.5, CornerRadius - 0.5);
    }

    // Uses the same layout as hit-testing, so the painted parts line up with their click areas.
    const HeaderGeometry geometry = headerLayout(width());
    // Chevron, pointing down while expanded.
    painter.save();
    // Rotates about the chevron's centre: 0 degrees points right, 90 points down.
    painter.translate(geometry.chevron.center());
    painter.rotate(m_chevronAngle);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::textTertiary());
    painter.drawPath(symbolPath(QStringLiteral("chevron.right"), ChevronSymbol));
    painter.restore();

    paintCategoryThemedIcon(painter, geometry.icon, m_category->name());

    const QFont name = textFont(TextStyle::CardName);
    // The room is taken from the badge's left edge, which exists even at zero width; the extra 0.5
    // lets a name that exactly fits through unshortened.
    const qreal nameRoom = std::max(0.0, geometry.badge.left() - 6 - geometry.nameColumn.left());
    painter.setFont(name);
    painter.setPen(Qt::white);
    painter.drawText(QPointF(geometry.nameColumn.left(), geometry.nameBaseline),
        QFontMetricsF(name).elidedText(m_category->name(), Qt::ElideRight, nameRoom + 0.5));

    // A zero-wide badge marks a category with non-cache content.
    if (geometry.badge.width() > 0)
        safeBadge().paint(painter, geometry.badge);

    painter.setFont(textFont(TextStyle::Caption));
    painter.setPen(Palette::textTertiary());
    painter.drawText(QPointF(geometry.nameColumn.left(), geometry.countBaseline),
        CachesPresentation::itemCountText(m_category->items().size()));

    const QFont total = textFont(TextStyle::CardTotal);
    const QFontMetricsF totalMetrics(total);
    painter.setPen(Qt::NoPen);
    // The total is drawn as a glyph path filled with the theme's horizontal gradient; the path is
    // shifted so its baseline lands at the rectangle's top plus the ascent.
    painter.setBrush(horizontalGradient(geometry.total, theme.colors));
    painter.drawPath(
        textPath(formatByteCount(m_category->totalSize()), total, Digits::Monospaced)
            .translated(geometry.total.left(), geometry.total.top() + totalMetrics.ascent()));
}
