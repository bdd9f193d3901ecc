#include "ui/caches/ResultsView.h"

#include "model/PathConstants.h"
#include "platform/ByteCountFormatter.h"
#include "ui/caches/CachesPresentation.h"
#include "ui/caches/CachesSource.h"
#include "ui/caches/CachesWidgets.h"
#include "ui/caches/CategoryRow.h"
#include "ui/caches/MiniBarChart.h"
#include "ui/common/ActionButtons.h"
#include "ui/common/AnimatedCountUp.h"
#include "ui/common/CategoryTheme.h"
#include "ui/common/CountText.h"
#include "ui/common/DarkBottomBar.h"
#include "ui/common/Drawing.h"
#include "ui/common/GlassCard.h"
#include "ui/common/Icons.h"
#include "ui/common/Motion.h"
#include "ui/common/Palette.h"
#include "ui/common/ScanStoppedEmptyLayout.h"
#include "ui/common/TransparentScrollArea.h"
#include "ui/common/Typography.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr int BlockGap = 20;

// Stacks blocks top to bottom with BlockGap between what each block shows: a block's widget may
// be larger than what it draws (room for a shadow), so each comes with its visual margins.
class BlockStack
{
public:
    explicit BlockStack(QVBoxLayout *layout)
        : m_layout(layout)
    {
    }
    void add(QWidget *block, const QMargins &visual, int extraInset = 0)
    {
        if (m_hasBlock)
            m_layout->addSpacing(std::max(0, BlockGap - m_previousBottom - visual.top()));
        if (extraInset > 0) {
            auto *inset = new QHBoxLayout;
            inset->setContentsMargins(extraInset, 0, extraInset, 0);
            inset->addWidget(block);
            m_layout->addLayout(inset);
        } else {
            m_layout->addWidget(block);
        }
        m_previousBottom = visual.bottom();
        m_hasBlock = true;
    }

private:
    QVBoxLayout *m_layout; // not owned
    int m_previousBottom = 0;
    bool m_hasBlock = false;
};

// The inset of the scroll content: cards and rows keep 12 points of their own for their shadows,
// so everything they draw starts 24 points from the edge.
constexpr int ContentInset = 12;

// The emblem of the clean-system state (a soft green glow behind a check-mark tile) and of the
// unmeasured state (amber, a warning sign).
class CleanEmblem : public QWidget
{
public:
    explicit CleanEmblem(QWidget *parent, bool isWarning = false)
        : QWidget(parent)
        , m_isWarning(isWarning)
    {
        setFixedSize(120, 120);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre = QRectF(rect()).center();
        const QColor tint = m_isWarning ? Palette::accentAmber() : Palette::accentGreen();
        QRadialGradient glow(centre, 60);
        QColor clear = tint;
        clear.setAlpha(0);
        glow.setColorAt(0, withOpacity(tint, 0.12));
        glow.setColorAt(10.0 / 60.0, withOpacity(tint, 0.12));
        glow.setColorAt(1, clear);
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(centre, 60, 60);
        paintGradientIcon(painter, QRectF(centre.x() - 28, centre.y() - 28, 56, 56),
            m_isWarning ? QStringLiteral("exclamationmark.triangle.fill")
                        : QStringLiteral("checkmark.circle.fill"),
            m_isWarning ? QList<QColor> { Palette::accentAmber(), systemColor(SystemColor::Orange) }
                        : QList<QColor> { Palette::accentGreen(), systemColor(SystemColor::Mint) });
    }

private:
    bool m_isWarning;
};

} // namespace

ResultsView::ResultsView(CachesSource *source, const std::string &home, QWidget *parent)
    : QWidget(parent)
    , m_source(source)
    , m_home(home)
    , m_stack(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("resultsView"));
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(0);
    connect(m_source, &CachesSource::itemsChanged, this, &ResultsView::rebuild);
    rebuild();
}

ResultsView::SafetyNote ResultsView::safetyNote(const CleanupItemList &selected)
{
    // Every deletion is permanent: nothing goes to a trash folder, so the card promises no way
    // back.
    const QString permanent = tr("Deleted items are removed permanently");
    QStringList names;
    for (const auto &item : selected) {
        if (const auto content = PathConstants::nonCacheContent(item->name(), item->path()))
            names.append(QString::fromUtf8(content->shownName));
    }
    if (names.isEmpty()) {
        return { tr("Safe cleanup"),
            { tr("No source code will be removed"), tr("Only build caches and package caches"),
                permanent },
            true };
    }
    // What each of them takes with it, and what brings it back, the confirmation says.
    return { tr("Not only caches"),
        { tr("Also removes what you installed or made: %1").arg(names.join(QStringLiteral(", "))),
            permanent },
        false };
}

std::int64_t ResultsView::total() const
{
    std::int64_t sum = 0;
    for (const auto &category : m_source->categories())
        sum += category->totalSize();
    return sum;
}

void ResultsView::rebuild()
{
    if (m_content) {
        // A click on one of the content's own buttons may have led here: let it return first.
        m_stack->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
    }
    m_total = nullptr;
    m_safetyCard = nullptr;
    m_safetyBody = nullptr;
    m_categoryCount = nullptr;
    m_chart = nullptr;
    m_rows.clear();
    m_totalLine = m_selectedLine = m_estimateLine = nullptr;
    m_cleanButton = nullptr;
    m_bar = nullptr;
    m_notes.clear();

    CachesSource *source = m_source;
    if (!source->categories().isEmpty()) {
        m_layout = Layout::Results;
        m_content = buildResults();
    } else if (source->isStoppedEarly()) {
        m_layout = Layout::Stopped;
        m_content = new ScanStoppedEmptyLayout(CachesPresentation::sectionSymbol(),
            CachesPresentation::sectionColors(),
            tr("Run a full scan to search for developer caches."), tr("Scan Caches"),
            CachesPresentation::sectionSymbol(), [source] { source->start(); });
        m_content->setParent(this);
    } else {
        // Nothing found, but when not everything could be measured, that is not clean.
        m_layout = source->unmeasuredNotes().isEmpty() ? Layout::Clean : Layout::Unmeasured;
        m_content = buildNothingFound();
    }
    m_stack->addWidget(m_content);
    setOpacity(m_opacity);
    refreshTotals();
}

QWidget *ResultsView::buildResults()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("resultsLayout"));
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(ContentInset, 24, ContentInset, 18);
    column->setSpacing(0);
    BlockStack blocks(column);
    blocks.add(buildHeader(), QMargins(0, 0, 0, 4), ContentInset);
    if (!m_source->unmeasuredNotes().isEmpty())
        blocks.add(buildNotes(), QMargins(), ContentInset);
    blocks.add(buildSafetyCard(), GlassCard::visualMargins());

    const CleanupCategoryList &categories = m_source->categories();
    if (categories.size() >= 2) {
        auto *card = new GlassCard(14, 14);
        card->setObjectName(QStringLiteral("categoryChart"));
        m_chart = new MiniBarChart({}, card);
        card->contentLayout()->addWidget(m_chart);
        blocks.add(card, GlassCard::visualMargins());
    }
    // The capsules keep a few points of their own around them.
    blocks.add(buildSelectionBar(), QMargins(4, 2, 4, 2), ContentInset - 4);

    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("categoryList"));
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (const auto &category : categories) {
        auto *row = new CategoryRow(category, m_home, list);
        rows->addWidget(row);
        m_rows.append(row);
        // The list is the context: a rebuilt layout leaves no connection of the old one behind.
        connect(category.get(), &CleanupCategory::allSelectedChanged, list, [this] {
            if (!m_batching)
                refreshTotals();
        });
        connect(category.get(), &CleanupCategory::totalSizeChanged, list, [this] {
            if (!m_batching)
                refreshTotals();
        });
    }
    blocks.add(list, CategoryRow::visualMargins());
    column->addStretch(1);
    QScrollArea *scroll = transparentScrollArea(body, page);
    scroll->setObjectName(QStringLiteral("resultsScroll"));

    pageLayout->addWidget(scroll, 1);
    pageLayout->addWidget(buildBottomBar());
    return page;
}

QWidget *ResultsView::buildHeader()
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("resultsHeader"));
    auto *layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setSpacing(8);
    QLabel *found
        = makePlainLabel(tr("Found Junk"), textFont(TextStyle::Status), Palette::textSecondary());
    layout->addWidget(found, 0, Qt::AlignHCenter);
    m_total = new AnimatedCountUp(total(), textFont(TextStyle::Amount),
        { Palette::accentBlue(), Palette::accentLightBlue() }, 0.8, header);
    m_total->setObjectName(QStringLiteral("totalFound"));
    layout->addWidget(m_total, 0, Qt::AlignHCenter);
    m_categoryCount = makePlainLabel(QString(), textFont(TextStyle::Body), Palette::textTertiary());
    m_categoryCount->setObjectName(QStringLiteral("categoryCount"));
    layout->addWidget(m_categoryCount, 0, Qt::AlignHCenter);
    return header;
}

QWidget *ResultsView::buildSafetyCard()
{
    auto *card = new GlassCard(12, 10);
    card->setObjectName(QStringLiteral("safetyCard"));
    m_safetyCard = card;
    m_safetyBody = nullptr;
    fillSafetyCard();
    return card;
}

void ResultsView::fillSafetyCard()
{
    const SafetyNote note = safetyNote(m_source->selectedItems());
    if (m_safetyBody && note == m_safety)
        return;
    m_safety = note;
    GlassCard *card = m_safetyCard;
    if (m_safetyBody) {
        card->contentLayout()->removeWidget(m_safetyBody);
        delete m_safetyBody;
    }
    m_safetyBody = new QWidget(card);
    m_safetyBody->setObjectName(QStringLiteral("safetyNote"));
    const QColor mark = note.isOnlyCaches ? Palette::accentGreen() : Palette::accentAmber();
    auto *row = new QHBoxLayout(m_safetyBody);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addWidget(
        new SymbolView(note.isOnlyCaches ? QStringLiteral("shield.checkered")
                                         : QStringLiteral("exclamationmark.triangle.fill"),
            18, mark),
        0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    QLabel *title = makePlainLabel(note.title, textFont(TextStyle::RowTitle), Qt::white);
    title->setObjectName(QStringLiteral("safetyTitle"));
    texts->addWidget(title);
    for (qsizetype i = 0; i < note.points.size(); ++i) {
        // The last point, that deletions are permanent, holds whatever is selected.
        const bool holds = note.isOnlyCaches || i + 1 == note.points.size();
        auto *line = new QHBoxLayout;
        line->setSpacing(5);
        line->addWidget(new SymbolView(holds ? QStringLiteral("checkmark")
                                             : QStringLiteral("exclamationmark.triangle.fill"),
                            9, holds ? Palette::accentGreen() : Palette::accentAmber()),
            0, note.isOnlyCaches ? Qt::AlignVCenter : Qt::AlignTop);
        QLabel *text
            = makePlainLabel(note.points[i], textFont(TextStyle::Detail), Palette::textSecondary());
        text->setObjectName(QStringLiteral("safetyPoint"));
        // A long list of names wraps rather than running out of the card.
        text->setWordWrap(true);
        line->addWidget(text, 1, Qt::AlignVCenter);
        texts->addLayout(line);
    }
    row->addLayout(texts, 1);
    card->contentLayout()->addWidget(m_safetyBody);
}

QWidget *ResultsView::buildSelectionBar()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("selectionBar"));
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    // Each capsule keeps 4 points beside it, so the capsules stand 8 apart.
    layout->setSpacing(0);
    auto *all = new SecondaryActionButton(
        tr("Select All"), QStringLiteral("checkmark.circle"), [this] { selectAll(); }, bar);
    all->setObjectName(QStringLiteral("selectAllButton"));
    auto *none = new SecondaryActionButton(
        tr("Deselect All"), QStringLiteral("circle"), [this] { deselectAll(); }, bar);
    none->setObjectName(QStringLiteral("deselectAllButton"));
    layout->addWidget(all);
    layout->addWidget(none);
    layout->addStretch(1);
    return bar;
}

QWidget *ResultsView::buildBottomBar()
{
    auto *bar = new DarkBottomBar;
    m_bar = bar;
    bar->setObjectName(QStringLiteral("resultsBottomBar"));
    auto *summary = new QWidget;
    summary->setObjectName(QStringLiteral("sizeSummary"));
    auto *lines = new QVBoxLayout(summary);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    // The lines give way to the buttons in a narrow window.
    m_totalLine = new MiddleElidedLabel(QString(), textFont(TextStyle::RowTitle), Qt::white);
    m_totalLine->setObjectName(QStringLiteral("totalLine"));
    m_selectedLine
        = new MiddleElidedLabel(QString(), textFont(TextStyle::Detail), Palette::textSecondary());
    m_selectedLine->setObjectName(QStringLiteral("selectedLine"));
    m_estimateLine
        = new MiddleElidedLabel(QString(), textFont(TextStyle::Caption), Palette::textTertiary());
    m_estimateLine->setObjectName(QStringLiteral("estimateLine"));
    for (MiddleElidedLabel *line : { m_totalLine, m_selectedLine, m_estimateLine }) {
        // Counted at their whole width in the bar's hint, yet free to shrink below it.
        line->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        lines->addWidget(line);
    }
    bar->addWidget(summary);
    bar->addStretch();
    bar->addWidget(makeScanAgainButton(nullptr));
    m_cleanButton = new PrimaryActionButton(tr("Clean Selected"), QStringLiteral("sparkles"),
        { Palette::accentBlue(), Palette::accentLightBlue() }, PrimaryActionButton::Style::Normal,
        [this] { cleanSelected(); });
    m_cleanButton->setObjectName(QStringLiteral("cleanSelectedButton"));
    bar->addWidget(m_cleanButton);
    return bar;
}

QWidget *ResultsView::makeScanAgainButton(QWidget *parent)
{
    CachesSource *source = m_source;
    auto *again = new SecondaryActionButton(
        tr("Scan Again"), QStringLiteral("arrow.clockwise"), [source] { source->start(); }, parent);
    again->setObjectName(QStringLiteral("scanAgainButton"));
    return again;
}

QWidget *ResultsView::buildNotes()
{
    auto *notes = new QWidget;
    notes->setObjectName(QStringLiteral("unmeasuredNotes"));
    auto *lines = new QVBoxLayout(notes);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(4);
    for (const QString &note : m_source->unmeasuredNotes()) {
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        line->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 12,
                            Palette::accentAmber()),
            0, Qt::AlignTop);
        QLabel *text = makePlainLabel(note, textFont(TextStyle::Detail), Palette::textSecondary());
        text->setObjectName(QStringLiteral("unmeasuredNote"));
        text->setWordWrap(true);
        line->addWidget(text, 1);
        lines->addLayout(line);
        m_notes.append(text);
    }
    return notes;
}

QWidget *ResultsView::buildNothingFound()
{
    const QStringList notes = m_source->unmeasuredNotes();
    auto *page = new QWidget(this);
    page->setObjectName(
        notes.isEmpty() ? QStringLiteral("cleanState") : QStringLiteral("unmeasuredState"));
    auto *layout = new QVBoxLayout(page);
    layout->setSpacing(16);
    layout->addStretch(1);
    layout->addWidget(new CleanEmblem(page, !notes.isEmpty()), 0, Qt::AlignHCenter);
    if (notes.isEmpty()) {
        layout->addWidget(makePlainLabel(tr("Your system is clean!"),
                              textFont(TextStyle::ResultsTitle), Qt::white, page),
            0, Qt::AlignHCenter);
    }
    for (const QString &note : notes) {
        QLabel *text = makePlainLabel(note, textFont(TextStyle::Message), Qt::white, page);
        text->setObjectName(QStringLiteral("unmeasuredNote"));
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignHCenter);
        text->setMaximumWidth(460);
        // Centred by stretches, not by an alignment flag, which would give the wrapped text the
        // height of one unwrapped line.
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(text, 100);
        row->addStretch(1);
        layout->addLayout(row);
        m_notes.append(text);
    }
    layout->addWidget(
        makePlainLabel(notes.isEmpty() ? tr("No reclaimable developer caches were found.")
                                       : tr("No other reclaimable developer caches were found."),
            textFont(TextStyle::Message), Palette::textSecondary(), page),
        0, Qt::AlignHCenter);
    layout->addSpacing(8 - 2); // the capsule keeps 2 points of its own above it
    layout->addWidget(makeScanAgainButton(page), 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

void ResultsView::refreshTotals()
{
    if (m_layout != Layout::Results)
        return;
    const CleanupCategoryList &categories = m_source->categories();
    const std::int64_t sum = total();
    const std::int64_t selected = m_source->selectedSize();
    const qsizetype selectedCount = m_source->selectedItems().size();

    m_total->setTargetBytes(sum);
    fillSafetyCard();
    m_categoryCount->setText(
        countText(categories.size(), QStringLiteral("category"), QStringLiteral("categories"))
        + QStringLiteral(" found"));
    if (m_chart) {
        QList<MiniBarChart::Item> bars;
        for (const auto &category : categories)
            bars.append({ CachesPresentation::shortLabel(category->name()), category->totalSize(),
                categoryTheme(category->name()).colors });
        m_chart->setItems(std::move(bars));
    }
    m_totalLine->setText(tr("Total: ") + formatByteCount(sum));
    m_selectedLine->setText(tr("Selected: ") + formatByteCount(selected));
    m_selectedLine->setVisible(selected != sum);
    m_estimateLine->setText(tr("Cleanup will take about %1 seconds")
                                .arg(CachesPresentation::cleanupEstimateSeconds(selectedCount)));
    m_estimateLine->setVisible(selectedCount > 0);
    // Nothing to clean: the button dims and ignores clicks.
    m_cleanButton->setOpacity(selectedCount > 0 ? 1.0 : 0.5);
    m_cleanButton->setEnabled(selectedCount > 0);
    // The lines changed width or number: the bar lays the summary out again.
    m_bar->itemsChanged();
}

void ResultsView::selectAll()
{
    setEverySelected(true);
}

void ResultsView::deselectAll()
{
    setEverySelected(false);
}

void ResultsView::setEverySelected(bool selected)
{
    // Each item that changes notifies its row; the totals are counted once, at the end.
    m_batching = true;
    for (const auto &category : m_source->categories()) {
        for (const auto &item : category->items())
            item->setSelected(selected);
    }
    m_batching = false;
    refreshTotals();
}

void ResultsView::cleanSelected()
{
    if (!m_source->selectedItems().isEmpty())
        m_source->requestCleanConfirmation();
}

void ResultsView::setOpacity(qreal opacity)
{
    m_opacity = opacity;
    if (!m_content)
        return;
    if (opacity >= 1) {
        m_content->setGraphicsEffect(nullptr);
        return;
    }
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_content->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(m_content);
        m_content->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

void ResultsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    setOpacity(0);
    Motion::animate(this, QStringLiteral("appear"), Motion::easeOut(0.3), 0, 1,
        [this](double value) { setOpacity(value); });
}
