#include "ui/tools/ResultsHeader.h"

#include "platform/ByteCountFormatter.h"
#include "ui/common/ActionButtons.h"
#include "ui/common/AnimatedCountUp.h"
#include "ui/common/Drawing.h"
#include "ui/common/GlassCard.h"
#include "ui/common/Palette.h"
#include "ui/common/Typography.h"
#include "ui/tools/RowPainting.h"
#include "ui/tools/ToolControls.h"
#include "viewmodel/NodeModulesSortOrder.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal TitleGap = 4;
constexpr qreal AmountGap = 2;
constexpr qreal BlockPadding = 4;
constexpr qreal FilterGap = 8;
constexpr qreal SortSpacing = 6;
constexpr qreal SwitchSpacing = 16;
constexpr qreal ButtonSpacing = 8;
constexpr int PickerWidth = 240;
// Biggest-offenders card.
constexpr qreal CardPadding = 12;
constexpr qreal CardRadius = 10;
constexpr qreal CardSpacing = 8;
constexpr qreal OffenderPadX = 10;
constexpr qreal OffenderPadY = 6;
constexpr qreal OffenderSpacing = 10;
constexpr qreal RankWidth = 24;
constexpr qreal DividerInset = 34;

qreal lineHeight(const QFont &font)
{
    return QFontMetricsF(font).height();
}

qreal offenderRowHeight()
{
    return 2 * OffenderPadY
        + std::max(lineHeight(textFont(TextStyle::Control)) + 1
                + lineHeight(textFont(TextStyle::SmallCaption)),
            lineHeight(textFont(TextStyle::RankedSize)));
}

qreal cardTitleHeight()
{
    return std::max(lineHeight(textFont(TextStyle::RowTitle)), symbolExtent(12));
}

QStringList sortLabels()
{
    QStringList labels;
    for (const NodeModulesSortOrder order : NodeModulesSortOrders::allCases())
        labels << NodeModulesSortOrders::rawValue(order);
    return labels;
}

} // namespace

ResultsHeader::ResultsHeader(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_amount(new AnimatedCountUp(
          0, textFont(TextStyle::Amount), toolSectionLook(m_options.section).colors, 0.8, this))
    , m_picker(new SegmentedPicker(sortLabels(), PickerWidth, this))
    , m_selectAll(new SecondaryActionButton(
          QStringLiteral("Select All"), QStringLiteral("checkmark.circle"), {}, this))
    , m_deselectAll(new SecondaryActionButton(
          QStringLiteral("Deselect All"), QStringLiteral("circle"), {}, this))
{
    m_picker->setObjectName(QStringLiteral("sortPicker"));
    m_selectAll->setObjectName(QStringLiteral("selectAllButton"));
    m_deselectAll->setObjectName(QStringLiteral("deselectAllButton"));
    for (const QString &label : m_options.switchLabels) {
        auto *filter = new MiniSwitch(label, this);
        filter->setObjectName(QStringLiteral("filterSwitch%1").arg(m_switches.size()));
        m_switches.push_back(filter);
    }
    connect(m_amount, &AnimatedCountUp::widthChanged, this, &ResultsHeader::relayout);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ResultsHeader::setCounts(const QString &counts)
{
    if (counts == m_counts)
        return;
    m_counts = counts;
    update();
}

void ResultsHeader::setAmount(std::int64_t bytes)
{
    m_amount->setTargetBytes(bytes);
    relayout();
}

void ResultsHeader::setCountLine(const std::optional<QString> &line)
{
    if (line == m_countLine)
        return;
    m_countLine = line;
    update();
}

void ResultsHeader::setOffenders(std::vector<OffenderRow> rows)
{
    const bool heightChanges = rows.size() != m_offenders.size();
    m_offenders = std::move(rows);
    if (heightChanges) {
        updateGeometry();
        relayout();
    }
    update();
}

qreal ResultsHeader::offendersHeight() const
{
    if (!m_options.hasOffendersCard || m_offenders.empty())
        return 0;
    const auto rows = static_cast<qreal>(m_offenders.size());
    return 2 * CardPadding + cardTitleHeight() + CardSpacing + rows * offenderRowHeight()
        + (rows - 1); // one-point dividers between the rows
}

ResultsHeader::Geometry ResultsHeader::layoutFor(int width) const
{
    Geometry g;
    const qreal left = m_options.inset;
    const qreal right = width - m_options.inset;
    const qreal spacing = m_options.spacing;

    // Title block, both stacks aligned on their bottoms.
    const QFontMetricsF title(textFont(TextStyle::ResultsTitle));
    const QFontMetricsF counts(textFont(TextStyle::Body));
    const QFontMetricsF label(textFont(TextStyle::Control));
    const QSize amount = m_amount->sizeHint();
    const qreal leftHeight = title.height() + TitleGap + counts.height();
    const qreal rightHeight = label.height() + AmountGap + amount.height();
    const qreal headerHeight = std::max(leftHeight, rightHeight);
    g.titleBaseline = headerHeight - leftHeight + title.ascent();
    g.countsBaseline = headerHeight - counts.height() + counts.ascent();
    g.amountLabelBaseline = headerHeight - rightHeight + label.ascent();
    g.amount = QRect(qRound(right - amount.width()), qRound(headerHeight - amount.height()),
        amount.width(), amount.height());
    qreal y = headerHeight + spacing;

    const qreal card = offendersHeight();
    if (card > 0) {
        g.offendersCard = QRectF(left, y, right - left, card);
        y += card + spacing;
    }

    // Sort and filter block.
    y += BlockPadding;
    const QSize picker = m_picker->sizeHint();
    const qreal sortHeight = std::max<qreal>({ static_cast<qreal>(picker.height()),
        lineHeight(textFont(TextStyle::Control)), symbolExtent(11) });
    g.sortRowCentreY = y + sortHeight / 2;
    const qreal symbol = symbolExtent(11);
    g.sortSymbol = QRectF(left, g.sortRowCentreY - symbol / 2, symbol, symbol);
    g.sortLabelLeft = g.sortSymbol.right() + SortSpacing;
    const qreal pickerLeft = g.sortLabelLeft
        + QFontMetricsF(textFont(TextStyle::Control)).horizontalAdvance(QStringLiteral("Sort by"))
        + SortSpacing;
    const int pickerWidth = std::max(0, std::min(picker.width(), qRound(right - pickerLeft)));
    g.picker = QRect(qRound(pickerLeft), qRound(g.sortRowCentreY - picker.height() / 2.0),
        pickerWidth, picker.height());
    y += sortHeight;
    if (!m_switches.empty()) {
        y += FilterGap;
        qreal x = left;
        int rowHeight = 0;
        for (const MiniSwitch *filter : m_switches)
            rowHeight = std::max(rowHeight, filter->sizeHint().height());
        for (const MiniSwitch *filter : m_switches) {
            const QSize hint = filter->sizeHint();
            g.switches.emplace_back(qRound(x), qRound(y + (rowHeight - hint.height()) / 2.0),
                hint.width(), hint.height());
            x += hint.width() + SwitchSpacing;
        }
        y += rowHeight;
    }
    y += BlockPadding + spacing;

    // Selection row.
    const QSize selectAll = m_selectAll->capsuleSize();
    const QSize deselectAll = m_deselectAll->capsuleSize();
    const qreal rowHeight = std::max(selectAll.height(), deselectAll.height());
    g.selectionRowCentreY = y + rowHeight / 2;
    g.selectAllTopLeft
        = QPoint(qRound(left), qRound(g.selectionRowCentreY - selectAll.height() / 2.0));
    g.deselectAllTopLeft = QPoint(qRound(left + selectAll.width() + ButtonSpacing),
        qRound(g.selectionRowCentreY - deselectAll.height() / 2.0));
    y += rowHeight;
    g.height = static_cast<int>(std::ceil(y));
    return g;
}

int ResultsHeader::heightForWidth(int width) const
{
    return layoutFor(width).height;
}

QSize ResultsHeader::sizeHint() const
{
    const int width = std::max(this->width(), 400);
    return QSize(width, heightForWidth(width));
}

void ResultsHeader::resizeEvent(QResizeEvent *event)
{
    relayout();
    QWidget::resizeEvent(event);
}

void ResultsHeader::relayout()
{
    const Geometry g = layoutFor(width());
    m_amount->setGeometry(g.amount);
    m_picker->setGeometry(g.picker);
    for (std::size_t i = 0; i < m_switches.size(); ++i)
        m_switches[i]->setGeometry(g.switches[i]);
    m_selectAll->placeCapsule(g.selectAllTopLeft);
    m_deselectAll->placeCapsule(g.deselectAllTopLeft);
    update();
}

void ResultsHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Geometry g = layoutFor(width());
    const qreal left = m_options.inset;
    const qreal right = width() - m_options.inset;
    const ToolSectionLook &look = toolSectionLook(m_options.section);

    // The title block: the counts may not run under the amount.
    const qreal textWidth = std::max(0.0, g.amount.left() - 12 - left);
    painter.setFont(textFont(TextStyle::ResultsTitle));
    painter.setPen(Qt::white);
    painter.drawText(QPointF(left, g.titleBaseline),
        elideMiddle(look.headerTitle, textFont(TextStyle::ResultsTitle), textWidth));
    painter.setFont(textFont(TextStyle::Body));
    painter.setPen(Palette::textSecondary());
    painter.drawText(QPointF(left, g.countsBaseline),
        elideMiddle(m_counts, textFont(TextStyle::Body), textWidth));
    const QFontMetricsF label(textFont(TextStyle::Control));
    painter.setFont(textFont(TextStyle::Control));
    painter.drawText(
        QPointF(right - label.horizontalAdvance(look.amountLabel), g.amountLabelBaseline),
        look.amountLabel);

    if (!g.offendersCard.isEmpty())
        paintOffenders(painter, g.offendersCard);

    paintSymbol(
        painter, g.sortSymbol, QStringLiteral("arrow.up.arrow.down"), 11, Palette::textTertiary());
    const QFontMetricsF sortLabel(textFont(TextStyle::Control));
    painter.setFont(textFont(TextStyle::Control));
    painter.setPen(Palette::textSecondary());
    painter.drawText(
        QPointF(g.sortLabelLeft, g.sortRowCentreY - sortLabel.height() / 2 + sortLabel.ascent()),
        QStringLiteral("Sort by"));

    if (m_countLine) {
        const QFontMetricsF line(textFont(TextStyle::Detail));
        painter.setFont(textFont(TextStyle::Detail));
        painter.setPen(Palette::textTertiary());
        painter.drawText(QPointF(right - line.horizontalAdvance(*m_countLine),
                             g.selectionRowCentreY - line.height() / 2 + line.ascent()),
            *m_countLine);
    }
}

void ResultsHeader::paintOffenders(QPainter &painter, const QRectF &card) const
{
    paintGlassCard(painter, card, CardRadius);
    const QRectF inner = card.adjusted(CardPadding, CardPadding, -CardPadding, -CardPadding);

    // Title row.
    const qreal titleCentre = inner.top() + cardTitleHeight() / 2;
    const qreal flame = symbolExtent(12);
    paintSymbol(painter, QRectF(inner.left(), titleCentre - flame / 2, flame, flame),
        QStringLiteral("flame.fill"), 12, systemColor(SystemColor::Orange));
    const QFontMetricsF cardTitle(textFont(TextStyle::RowTitle));
    painter.setFont(textFont(TextStyle::RowTitle));
    painter.setPen(Qt::white);
    painter.drawText(QPointF(inner.left() + flame + 6,
                         titleCentre - cardTitle.height() / 2 + cardTitle.ascent()),
        QStringLiteral("Biggest offenders"));

    const QList<QColor> colors = toolSectionLook(m_options.section).colors;
    qreal y = inner.top() + cardTitleHeight() + CardSpacing;
    const qreal rowHeight = offenderRowHeight();
    for (std::size_t n = 0; n < m_offenders.size(); ++n) {
        const OffenderRow &row = m_offenders[n];
        const QRectF rowRect(inner.left(), y, inner.width(), rowHeight);
        const QRectF content
            = rowRect.adjusted(OffenderPadX, OffenderPadY, -OffenderPadX, -OffenderPadY);
        const qreal centreY = content.center().y();

        const QString rank = QLatin1Char('#') + QString::number(n + 1);
        const QFontMetricsF rankMetrics(textFont(TextStyle::Rank));
        painter.setFont(textFont(TextStyle::Rank));
        painter.setPen(Palette::textTertiary());
        painter.drawText(
            QPointF(content.left() + (RankWidth - rankMetrics.horizontalAdvance(rank)) / 2,
                centreY - rankMetrics.height() / 2 + rankMetrics.ascent()),
            rank);

        const QString size = formatByteCount(row.size);
        const qreal sizeWidth
            = textWidth(size, textFont(TextStyle::RankedSize), Digits::Monospaced);
        paintGradientAmount(painter, size, textFont(TextStyle::RankedSize), colors, content.right(),
            centreY - lineHeight(textFont(TextStyle::RankedSize)) / 2);

        const qreal textLeft = content.left() + RankWidth + OffenderSpacing;
        const qreal textWidthLimit
            = std::max(0.0, content.right() - sizeWidth - OffenderSpacing - textLeft);
        const qreal block = lineHeight(textFont(TextStyle::Control)) + 1
            + lineHeight(textFont(TextStyle::SmallCaption));
        const qreal top = centreY - block / 2;
        paintTextLine(painter, row.title, textFont(TextStyle::Control), whiteAt(0.85), textLeft,
            top, textWidthLimit);
        paintTextLine(painter, row.path, textFont(TextStyle::SmallCaption), Palette::textTertiary(),
            textLeft, top + lineHeight(textFont(TextStyle::Control)) + 1, textWidthLimit);

        y += rowHeight;
        if (n + 1 < m_offenders.size()) {
            painter.fillRect(
                QRectF(rowRect.left() + DividerInset, y, rowRect.width() - DividerInset, 1),
                whiteAt(0.04));
            y += 1;
        }
    }
}
