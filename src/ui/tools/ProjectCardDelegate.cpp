#include "ui/tools/ProjectCardDelegate.h"

#include "platform/ByteCountFormatter.h"
#include "platform/HomePath.h"
#include "platform/PathText.h"
#include "ui/common/Drawing.h"
#include "ui/common/Icons.h"
#include "ui/common/Palette.h"
#include "ui/common/RelativeDate.h"
#include "ui/common/Typography.h"
#include "ui/tools/ProjectListModel.h"
#include "ui/tools/RowPainting.h"
#include "ui/tools/ToolSection.h"
#include "ui/tools/ToolTexts.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal CardRadius = 14;
constexpr int CardGap = 10;
// Header.
constexpr qreal HeaderPadX = 12;
constexpr qreal HeaderPadY = 10;
constexpr qreal HeaderSpacing = 10;
constexpr qreal ChevronPoint = 10;
constexpr qreal ChevronPadding = 10;
constexpr qreal HeaderIcon = 32;
// Folder rows.
constexpr qreal FolderLead = 44;
constexpr qreal FolderTrail = 12;
constexpr qreal FolderPadY = 6;
constexpr qreal FolderSpacing = 10;
constexpr qreal FolderIcon = 24;
constexpr qreal RevealSide = 20;
constexpr qreal ListBottomPadding = 8;

qreal lineHeight(const QFont &font)
{
    return QFontMetricsF(font).height();
}

qreal chevronSide()
{
    return symbolExtent(ChevronPoint) + 2 * ChevronPadding;
}

qreal headerContentHeight()
{
    return std::max({ chevronSide(), HeaderIcon,
        lineHeight(textFont(TextStyle::CardName)) + 1 + lineHeight(textFont(TextStyle::Caption)),
        lineHeight(textFont(TextStyle::CardTotal)) + 1
            + lineHeight(textFont(TextStyle::SmallCaption)) });
}

qreal folderContentHeight()
{
    return std::max({ FolderIcon, CheckboxSide,
        lineHeight(textFont(TextStyle::Control)) + 1
            + lineHeight(textFont(TextStyle::SmallCaption)) });
}

QByteArray key(const std::string &path)
{
    return QByteArray::fromStdString(path);
}

} // namespace

ProjectCardDelegate::ProjectCardDelegate(const ProjectListModel *model, std::string home)
    : m_model(model)
    , m_home(std::move(home))
{
}

int ProjectCardDelegate::headerHeight()
{
    static const int height = static_cast<int>(std::ceil(headerContentHeight() + 2 * HeaderPadY));
    return height;
}

int ProjectCardDelegate::folderHeight(bool isLast)
{
    static const int row = static_cast<int>(std::ceil(folderContentHeight() + 2 * FolderPadY));
    return row + (isLast ? static_cast<int>(ListBottomPadding) : 0);
}

ProjectCardDelegate::HeaderGeometry ProjectCardDelegate::headerGeometry(const QRectF &rowRect)
{
    HeaderGeometry g;
    const QRectF inner = rowRect.adjusted(HeaderPadX, HeaderPadY, -HeaderPadX, -HeaderPadY);
    const qreal centreY = inner.center().y();
    const qreal side = chevronSide();
    g.chevron = QRectF(inner.left(), centreY - side / 2, side, side);
    g.icon = QRectF(
        g.chevron.right() + HeaderSpacing, centreY - HeaderIcon / 2, HeaderIcon, HeaderIcon);
    g.textLeft = g.icon.right() + HeaderSpacing;
    g.right = inner.right();
    return g;
}

ProjectCardDelegate::FolderGeometry ProjectCardDelegate::folderGeometry(
    const QRectF &rowRect, bool isLast)
{
    FolderGeometry g;
    g.background = QRectF(rowRect.left(), rowRect.top(), rowRect.width(),
        rowRect.height() - (isLast ? ListBottomPadding : 0));
    g.stack = g.background.adjusted(FolderLead, FolderPadY, -FolderTrail, -FolderPadY);
    const qreal centreY = g.stack.center().y();
    g.checkbox = QRectF(g.stack.left(), centreY - CheckboxSide / 2, CheckboxSide, CheckboxSide);
    g.icon = QRectF(
        g.checkbox.right() + FolderSpacing, centreY - FolderIcon / 2, FolderIcon, FolderIcon);
    g.textLeft = g.icon.right() + FolderSpacing;
    g.reveal
        = QRectF(g.stack.right() - RevealSide, centreY - RevealSide / 2, RevealSide, RevealSide);
    return g;
}

void ProjectCardDelegate::setChevronTurn(const std::string &projectPath, qreal turn)
{
    m_turns.insert(key(projectPath), turn);
}

qreal ProjectCardDelegate::chevronTurn(int group) const
{
    const auto it = m_turns.constFind(key(m_model->group(group).projectPath()));
    if (it != m_turns.cend())
        return *it;
    return m_model->isExpanded(group) ? 1.0 : 0.0;
}

int ProjectCardDelegate::rowHeight(int row) const
{
    const ProjectListModel::Segment &s = m_model->segment(row);
    return s.kind == ProjectListModel::Kind::Header ? headerHeight()
                                                    : folderHeight(s.isLastInGroup);
}

int ProjectCardDelegate::gapAfter(int row) const
{
    return m_model->segment(row).isLastInGroup ? CardGap : 0;
}

std::optional<std::pair<int, int>> ProjectCardDelegate::groupRows(int row) const
{
    const int group = m_model->segment(row).group;
    return std::make_pair(m_model->groupFirstRow(group), m_model->groupLastRow(group));
}

void ProjectCardDelegate::paintGroup(
    QPainter &painter, const QRect &groupRect, int, qreal hover) const
{
    const QRectF card = groupRect;
    paintHoverCard(painter, card, CardRadius, hover, Palette::cardBackground(),
        Palette::cardBackgroundHover(), { 0.15, 8 }, { 0.25, 12 }, 3);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const QRectF edge = card.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(Palette::hairline(), 1));
    painter.setOpacity(1 - hover);
    painter.drawRoundedRect(edge, CardRadius, CardRadius);
    if (hover > 0) {
        painter.setOpacity(hover);
        const QList<QColor> border
            = fadedColors({ projectPurple(), systemColor(SystemColor::Pink) }, 0.25);
        painter.setPen(QPen(QBrush(diagonalGradient(edge, border)), 1));
        painter.drawRoundedRect(edge, CardRadius, CardRadius);
    }
    painter.restore();
}

void ProjectCardDelegate::paintRow(QPainter &painter, const Context &context) const
{
    if (m_model->segment(context.row).kind == ProjectListModel::Kind::Header)
        paintHeader(painter, context);
    else
        paintFolder(painter, context);
}

void ProjectCardDelegate::paintHeader(QPainter &painter, const Context &context) const
{
    const int groupIndex = m_model->segment(context.row).group;
    const ProjectGroup &group = m_model->group(groupIndex);
    const HeaderGeometry g = headerGeometry(context.rect);
    const QList<QColor> colors = toolSectionLook(ToolSection::ProjectScanner).colors;

    painter.save();
    painter.translate(g.chevron.center());
    painter.rotate(90 * chevronTurn(groupIndex));
    paintSymbol(painter, QRectF(-1, -1, 2, 2), QStringLiteral("chevron.right"), ChevronPoint,
        Palette::textTertiary());
    painter.restore();
    paintGradientIcon(painter, g.icon, QStringLiteral("folder.fill"), colors);

    const QString total = formatByteCount(group.totalSize);
    const QString count = folderCountText(static_cast<std::int64_t>(group.count));
    const qreal columnWidth
        = std::max(textWidth(total, textFont(TextStyle::CardTotal), Digits::Monospaced),
            QFontMetricsF(textFont(TextStyle::SmallCaption)).horizontalAdvance(count));
    const qreal centreY = context.rect.center().y() + 0.5;
    const qreal rightBlock = lineHeight(textFont(TextStyle::CardTotal)) + 1
        + lineHeight(textFont(TextStyle::SmallCaption));
    const qreal rightTop = centreY - rightBlock / 2;
    paintGradientAmount(painter, total, textFont(TextStyle::CardTotal), colors, g.right, rightTop);
    paintTextLineRight(painter, count, textFont(TextStyle::SmallCaption), Palette::textTertiary(),
        g.right, rightTop + lineHeight(textFont(TextStyle::CardTotal)) + 1);

    const qreal textWidthLimit = std::max(0.0, g.right - columnWidth - HeaderSpacing - g.textLeft);
    const qreal leftBlock
        = lineHeight(textFont(TextStyle::CardName)) + 1 + lineHeight(textFont(TextStyle::Caption));
    const qreal leftTop = centreY - leftBlock / 2;
    paintTextLine(painter, group.projectName(), textFont(TextStyle::CardName), Qt::white,
        g.textLeft, leftTop, textWidthLimit);
    paintTextLine(painter, abbreviateHome(group.projectPath(), m_home),
        textFont(TextStyle::Caption), Palette::textTertiary(), g.textLeft,
        leftTop + lineHeight(textFont(TextStyle::CardName)) + 1, textWidthLimit);
}

void ProjectCardDelegate::paintFolder(QPainter &painter, const Context &context) const
{
    const ProjectListModel::Segment &segment = m_model->segment(context.row);
    const ProjectGarbageItem &item = *m_model->folder(context.row);
    const FolderGeometry g = folderGeometry(context.rect, segment.isLastInGroup);
    const qreal hover = context.hover;

    if (hover > 0) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(whiteAt(0.03 * hover));
        painter.drawRoundedRect(g.background, 10, 10);
        painter.restore();
    }
    if (!segment.isLastInGroup) {
        painter.fillRect(QRectF(g.background.left() + FolderLead, g.background.bottom() - 1,
                             g.background.width() - FolderLead, 1),
            whiteAt(0.04));
    }

    const QString name = pathText(item.folderName());
    paintCheckbox(painter, g.checkbox, item.isSelected());
    paintGradientIcon(painter, g.icon, QStringLiteral("folder.fill"), folderGradientColors(name));

    const QString size = formatByteCount(item.size());
    const qreal sizeWidth = textWidth(size, textFont(TextStyle::RowSize), Digits::Monospaced);
    const qreal sizeRight = g.reveal.left() - FolderSpacing;
    const qreal centreY = g.stack.center().y();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::textSecondary());
    painter.drawPath(textPath(size, textFont(TextStyle::RowSize), Digits::Monospaced)
                         .translated(sizeRight - sizeWidth,
                             centreY - lineHeight(textFont(TextStyle::RowSize)) / 2
                                 + QFontMetricsF(textFont(TextStyle::RowSize)).ascent()));
    painter.restore();

    const qreal textWidthLimit = std::max(0.0, sizeRight - sizeWidth - FolderSpacing - g.textLeft);
    const QString date = item.lastModified() ? QStringLiteral("Modified ")
            + formatRelativeDate(QDateTime::fromSecsSinceEpoch(*item.lastModified()), context.now)
                                             : QString();
    const qreal block = lineHeight(textFont(TextStyle::Control))
        + (date.isEmpty() ? 0 : 1 + lineHeight(textFont(TextStyle::SmallCaption)));
    const qreal top = centreY - block / 2;
    paintTextLine(painter, name, textFont(TextStyle::Control), whiteAt(0.85), g.textLeft, top,
        textWidthLimit);
    if (!date.isEmpty()) {
        paintTextLine(painter, date, textFont(TextStyle::SmallCaption), Palette::textTertiary(),
            g.textLeft, top + lineHeight(textFont(TextStyle::Control)) + 1, textWidthLimit);
    }

    if (hover > 0) {
        painter.save();
        painter.setOpacity(hover);
        paintSymbol(painter, g.reveal, QStringLiteral("folder"), 11, Palette::textTertiary());
        painter.restore();
    }
}

RowDelegate::Part ProjectCardDelegate::hitTest(
    const QRect &rowRect, int row, const QPoint &pos) const
{
    const ProjectListModel::Segment &segment = m_model->segment(row);
    if (segment.kind == ProjectListModel::Kind::Header)
        return headerGeometry(rowRect).chevron.contains(pos) ? Part::Expand : Part::None;
    const FolderGeometry g = folderGeometry(rowRect, segment.isLastInGroup);
    if (g.reveal.contains(pos))
        return Part::Reveal;
    return g.stack.contains(pos) ? Part::Row : Part::None;
}
