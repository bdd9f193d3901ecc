#include "ui/tools/LargeFilesView.h"

#include "ui/tools/RecordWatcher.h"
#include "ui/tools/ToolControls.h"
#include "ui/tools/ToolSources.h"
#include "ui/tools/ToolTexts.h"

#include <algorithm>

LargeFilesView::LargeFilesView(
    LargeFilesSource *source, FileManagerReveal *reveal, std::string home, QWidget *parent)
    : ToolResultsView(ToolSection::LargeFiles, source, reveal, home, parent)
    , m_source(source)
    , m_model(home)
    , m_delegate(&m_model, ItemRowDelegate::largeFileLook())
{
    initialise();
}

bool LargeFilesView::hasFindings() const
{
    return !m_source->items().isEmpty();
}

ResultsHeader::Options LargeFilesView::headerOptions() const
{
    return { ToolSection::LargeFiles, {}, false, 12, 24 };
}

QString LargeFilesView::cleanMessage() const
{
    return largeFilesCleanMessage(m_source->listedMinSizeMB());
}

void LargeFilesView::showOptions()
{
    header()->picker()->setCurrentIndex(static_cast<int>(m_source->sortOrder()));
}

void LargeFilesView::refreshList()
{
    m_model.setItems(m_source->sortedItems());
    m_model.setFigures(m_source->figures());
}

void LargeFilesView::refreshTotals()
{
    // A tick changes what the other names of its file free: the rows read the figures again.
    m_model.setFigures(m_source->figures());
    header()->setCounts(largeFilesHeaderCounts(
        static_cast<std::int64_t>(m_source->items().size()), m_source->listedMinSizeMB()));
    showSelection(m_model.figures().totalBytes());
}

bool LargeFilesView::hasSelection() const
{
    return hasSelected(m_source->items());
}

std::pair<std::int64_t, bool> LargeFilesView::selection() const
{
    // The ticked rows' figures, as the view model adds them up: a file with several names once,
    // and only with all of them.
    return { m_model.figures().selectedBytes(), hasSelection() };
}

std::optional<QString> LargeFilesView::selectionLine(
    std::int64_t selectedSize, bool hasSelection, std::int64_t amount) const
{
    return largeFilesSelectedLine(
        selectedSize, hasSelection, amount, m_model.figures().tickedNamesKept());
}

void LargeFilesView::walk(bool select)
{
    // Every found file has a row, so both walks cover exactly what the user sees.
    setAllSelected(m_model.items(), select);
}

void LargeFilesView::rowClicked(int row, RowDelegate::Part part)
{
    itemRowClicked(m_model, row, part);
}

void LargeFilesView::watchRows(int first, int last)
{
    watchModelRows(m_model, first, last);
}
