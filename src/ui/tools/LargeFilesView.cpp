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
}

void LargeFilesView::refreshTotals()
{
    header()->setCounts(largeFilesHeaderCounts(
        static_cast<std::int64_t>(m_source->items().size()), m_source->listedMinSizeMB()));
    showSelection(m_source->totalSize());
}

bool LargeFilesView::hasSelection() const
{
    return hasSelected(m_source->items());
}

std::pair<std::int64_t, bool> LargeFilesView::selection() const
{
    // Not the rows' sizes: what deleting them frees counts allocated bytes, and a file with
    // several names once, as the view model sums it.
    return { m_source->selectedSize(), hasSelection() };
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
