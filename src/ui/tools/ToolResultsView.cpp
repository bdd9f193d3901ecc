/*
 * Implements the results frame shared by the three tool sections. The constructor wires the
 * source's item and option signals and the record watcher, and initialise picks the first content
 * through switchContent. switchContent rebuilds the body only when the chosen content differs from
 * the shown one; for the results content it builds the list and bottom bar, then asks the subclass
 * to fill the list, options and totals. Selection changes go through the subclass's walk or the
 * item model while the watcher is paused, and then the sums are recomputed once and the list
 * repainted. showEvent adds a fade that removes its own effect at full opacity.
 */
#include "ui/tools/ToolResultsView.h"

#include "platform/FileManagerReveal.h"
#include "ui/common/ActionButtons.h"
#include "ui/common/DarkBottomBar.h"
#include "ui/common/Motion.h"
#include "ui/common/Palette.h"
#include "ui/common/ScanStoppedEmptyLayout.h"
#include "ui/tools/ItemListModels.h"
#include "ui/tools/RecordWatcher.h"
#include "ui/tools/ResultsParts.h"
#include "ui/tools/ToolControls.h"
#include "ui/tools/ToolSources.h"
#include "ui/tools/ToolTexts.h"

#include <QGraphicsOpacityEffect>
#include <QShowEvent>
#include <QVBoxLayout>

ToolResultsView::ToolResultsView(ToolSection section, ToolFlowSource *source,
    FileManagerReveal *reveal, std::string home, QWidget *parent)
    : QWidget(parent)
    , m_section(section)
    , m_source(source)
    , m_reveal(reveal)
    , m_home(std::move(home))
    , m_watcher(new RecordWatcher(this))
    , m_body(this, { source })
{
    // itemsChanged may switch the content; optionsChanged only refreshes while the results show.
    connect(source, &ToolFlowSource::itemsChanged, this, &ToolResultsView::onItemsChanged);
    connect(source, &ToolFlowSource::optionsChanged, this, &ToolResultsView::onOptionsChanged);
    connect(m_watcher, &RecordWatcher::changed, this, [this] {
        // Outside the results content m_list is null, so this check keeps the watcher's reports
        // from touching it.
        if (m_content != Content::Results)
            return;
        refreshTotals();
        m_list->viewport()->update();
    });
}

void ToolResultsView::initialise()
{
    // Must run after the subclass is built: switchContent calls pure virtuals, and during the base
    // constructor they would not reach the subclass.
    switchContent();
}

QString ToolResultsView::cleanMessage() const
{
    // Default text from the section table; a subclass may override it.
    return toolSectionLook(m_section).cleanMessage;
}

bool ToolResultsView::switchContent()
{
    // Findings win over the stopped flag. A stopped scan that found 3 items shows the results; a
    // stopped scan with none shows the stopped layout; anything else shows the clean state.
    const Content next = hasFindings() ? Content::Results
        : m_source->isStoppedEarly()   ? Content::StoppedEarly
                                       : Content::CleanState;
    // m_hasContent forces the first call to build, even though m_content starts as CleanState.
    if (m_hasContent && next == m_content)
        return false;
    m_hasContent = true;
    m_content = next;
    // Cleared first so the accessors of the previous content's parts read null from now on.
    m_header = nullptr;
    m_list = nullptr;
    m_totals = nullptr;
    m_scanAgain = nullptr;
    m_delete = nullptr;
    m_stopped = nullptr;
    m_clean = nullptr;

    const ToolSectionLook &look = toolSectionLook(m_section);
    // Captures only the source pointer, so the buttons start a scan without reaching into this
    // screen.
    const auto start = [source = m_source] { source->start(); };
    switch (next) {
    case Content::Results:
        m_body.replace(buildResults());
        break;
    case Content::StoppedEarly:
        m_stopped = new ScanStoppedEmptyLayout(look.stoppedSymbol, look.colors, look.stoppedMessage,
            look.stoppedButton, look.stoppedSymbol, start, this);
        m_body.replace(m_stopped);
        break;
    case Content::CleanState:
        m_clean = new CleanStateView(look.cleanTitle, cleanMessage(), start, this);
        m_body.replace(m_clean);
        break;
    }
    // Runs after replace so the header, list and totals the subclass fills already exist.
    if (next == Content::Results) {
        refreshList();
        showOptions();
        refreshTotals();
    }
    return true;
}

QWidget *ToolResultsView::buildResults()
{
    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const ResultsHeader::Options options = headerOptions();
    m_list = new RowListView(body);
    m_list->setObjectName(QStringLiteral("resultsList"));
    m_list->setHeaderGap(options.spacing);
    m_header = new ResultsHeader(options);
    m_list->setHeader(m_header);
    m_list->setDelegate(rowDelegate());
    m_list->setModel(rowModel());
    layout->addWidget(m_list, 1);

    connect(
        m_header->selectAllButton(), &QAbstractButton::clicked, this, &ToolResultsView::selectAll);
    connect(m_header->deselectAllButton(), &QAbstractButton::clicked, this,
        &ToolResultsView::deselectAll);
    // The picker's segment index selects the sort order at the same position in allCases.
    connect(m_header->picker(), &SegmentedPicker::currentIndexChanged, this, [this](int index) {
        m_source->setSortOrder(
            NodeModulesSortOrders::allCases().at(static_cast<std::size_t>(index)));
    });
    connect(m_list, &RowListView::partClicked, this, &ToolResultsView::rowClicked);
    // The watcher follows only the records of rows currently in view.
    connect(m_list, &RowListView::visibleRowsChanged, this, &ToolResultsView::watchRows);

    auto *bar = new DarkBottomBar(body);
    m_totals = new TotalsLabel;
    bar->addWidget(m_totals);
    bar->addStretch();
    m_scanAgain = new SecondaryActionButton(QStringLiteral("Scan Again"),
        QStringLiteral("arrow.clockwise"), [source = m_source] { source->start(); });
    m_scanAgain->setObjectName(QStringLiteral("scanAgainButton"));
    bar->addWidget(m_scanAgain);
    // The project scanner uses its own section gradient for the delete button; the other sections
    // use the blue pair.
    m_delete
        = new PrimaryActionButton(toolSectionLook(m_section).deleteTitle, QStringLiteral("trash"),
            m_section == ToolSection::ProjectScanner
                ? toolSectionLook(m_section).colors
                : QList<QColor> { Palette::accentBlue(), Palette::accentLightBlue() },
            PrimaryActionButton::Style::Destructive, [this] { deleteSelected(); });
    m_delete->setObjectName(QStringLiteral("deleteSelectedButton"));
    bar->addWidget(m_delete);
    layout->addWidget(bar);
    return body;
}

void ToolResultsView::onItemsChanged()
{
    // New content reads everything itself.
    if (switchContent() || m_content != Content::Results)
        return;
    refreshList();
    refreshTotals();
}

void ToolResultsView::onOptionsChanged()
{
    if (m_content != Content::Results)
        return;
    showOptions();
    refreshList();
    refreshTotals();
}

void ToolResultsView::showSelection(std::int64_t amount)
{
    // The selection is read once; the delete button is enabled only with a selection and is dimmed
    // to half opacity without one.
    const auto [selectedSize, hasSelection] = selection();
    m_header->setAmount(amount);
    m_totals->setTexts(totalLine(amount), selectionLine(selectedSize, hasSelection, amount));
    m_delete->setOpacity(hasSelection ? 1.0 : 0.5);
    m_delete->setEnabled(hasSelection);
}

std::optional<QString> ToolResultsView::selectionLine(
    std::int64_t selectedSize, bool, std::int64_t amount) const
{
    // This default ignores the flag. selectedLine gives no line when nothing, or exactly the whole
    // amount, is selected.
    return selectedLine(selectedSize, amount);
}

void ToolResultsView::selectAll()
{
    if (m_content != Content::Results)
        return;
    {
        // The pause covers only the walk; the totals and repaint then run once here.
        RecordWatcher::Pause pause(*m_watcher);
        walk(true);
    }
    refreshTotals();
    m_list->viewport()->update();
}

void ToolResultsView::deselectAll()
{
    if (m_content != Content::Results)
        return;
    {
        RecordWatcher::Pause pause(*m_watcher);
        walk(false);
    }
    refreshTotals();
    m_list->viewport()->update();
}

void ToolResultsView::deleteSelected()
{
    // The button takes no clicks without a selection; the action checks again.
    if (m_content == Content::Results && hasSelection())
        m_source->requestCleanConfirmation();
}

void ToolResultsView::reveal(const std::string &path)
{
    if (m_reveal)
        m_reveal->selectItem(path);
}

void ToolResultsView::itemRowClicked(ItemRowModel &model, int row, RowDelegate::Part part)
{
    // A reveal click shows the record in the file manager, a row click flips its selection, and
    // any other part is ignored.
    if (part == RowDelegate::Part::Reveal) {
        reveal(model.revealPath(row));
        return;
    }
    if (part != RowDelegate::Part::Row)
        return;
    {
        RecordWatcher::Pause pause(*m_watcher);
        model.toggle(row);
    }
    refreshTotals();
    m_list->viewport()->update();
}

void ToolResultsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events, which come from the window system, do not replay the fade.
    if (event->spontaneous())
        return;
    // Fades in each time it comes on screen; the effect goes once the content is opaque.
    m_opacity = 0;
    // A fade still running from an earlier show keeps its effect and restarts from 0.
    if (!m_fade) {
        m_fade = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(m_fade);
    }
    m_fade->setOpacity(0);
    // Eases from 0 to 1 over 0.3. At 1 the effect is removed and m_fade is cleared, so later
    // callbacks find it null and only record the opacity.
    Motion::animate(this, QStringLiteral("fade"), Motion::easeOut(0.3), 0, 1, [this](double value) {
        m_opacity = value;
        if (!m_fade)
            return;
        if (value >= 1) {
            setGraphicsEffect(nullptr); // deletes the effect
            m_fade = nullptr;
        } else {
            m_fade->setOpacity(value);
        }
    });
}
