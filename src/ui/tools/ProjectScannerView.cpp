#include "ui/tools/ProjectScannerView.h"

#include "platform/HomePath.h"
#include "platform/PathText.h"
#include "ui/common/Motion.h"
#include "ui/tools/RecordWatcher.h"
#include "ui/tools/ToolControls.h"
#include "ui/tools/ToolSources.h"
#include "ui/tools/ToolTexts.h"

#include <algorithm>

ProjectScannerView::ProjectScannerView(
    ProjectSource *source, FileManagerReveal *reveal, std::string home, QWidget *parent)
    : ToolResultsView(ToolSection::ProjectScanner, source, reveal, home, parent)
    , m_source(source)
    , m_delegate(&m_model, home)
{
    initialise();
}

bool ProjectScannerView::hasFindings() const
{
    return !m_source->items().isEmpty();
}

ResultsHeader::Options ProjectScannerView::headerOptions() const
{
    return { ToolSection::ProjectScanner, { QStringLiteral("Hide < 1 MB") }, true, 20, 24 };
}

void ProjectScannerView::showOptions()
{
    header()->picker()->setCurrentIndex(static_cast<int>(m_source->sortOrder()));
    header()->filterSwitch(0)->setChecked(m_source->hideSmall());
    connect(header()->filterSwitch(0), &QAbstractButton::toggled, m_source,
        &ProjectSource::setHideSmall, Qt::UniqueConnection);
}

void ProjectScannerView::refreshList()
{
    const ProjectGarbageItemList visible = m_source->visibleItems();
    m_visibleCount = visible.size();
    // A card that comes back to the list starts expanded, its chevron turned down.
    m_delegate.clearChevronTurns();
    m_model.setGroups(projectGroups(visible));

    std::vector<ResultsHeader::OffenderRow> offenders;
    for (const auto &item : biggestOffenders(m_source->topItems())) {
        offenders.push_back(
            { offenderTitle(pathText(item->projectName()), pathText(item->folderName())),
                abbreviateHome(item->projectPath(), home()), item->size() });
    }
    header()->setOffenders(std::move(offenders));
}

// The amount, the counts, the selection and the button all follow the shown folders: a folder
// "Hide < 1 MB" hides is not offered for cleaning, so nothing here may count it. The count line
// says how many found folders are hidden, so a list the switch empties does not read as clean.
void ProjectScannerView::refreshTotals()
{
    std::int64_t amount = 0;
    for (const auto &item : m_source->visibleItems())
        amount += item->size();
    const auto shown = static_cast<std::int64_t>(m_visibleCount);
    header()->setCounts(
        projectHeaderCounts(static_cast<std::int64_t>(m_model.groups().size()), shown));
    header()->setCountLine(
        hiddenCountLine(shown, static_cast<std::int64_t>(m_source->items().size())));
    showSelection(amount);
}

bool ProjectScannerView::hasSelection() const
{
    return hasSelected(m_source->visibleItems());
}

std::pair<std::int64_t, bool> ProjectScannerView::selection() const
{
    return selectedSum(m_source->visibleItems());
}

void ProjectScannerView::walk(bool select)
{
    // Selecting covers the shown folders (those of collapsed cards too); clearing covers every
    // found folder, so nothing hidden stays selected for cleaning.
    if (select)
        setAllSelected(m_source->visibleItems(), true);
    else
        setAllSelected(m_source->items(), false);
}

void ProjectScannerView::rowClicked(int row, RowDelegate::Part part)
{
    const ProjectListModel::Segment &segment = m_model.segment(row);
    if (part == RowDelegate::Part::Expand) {
        const int group = segment.group;
        const std::string path = m_model.group(group).projectPath();
        const qreal from = m_delegate.chevronTurn(group);
        m_model.toggleExpanded(group);
        const qreal to = m_model.isExpanded(group) ? 1.0 : 0.0;
        Motion::animate(this, QStringLiteral("chevron:") + QString::fromStdString(path),
            Motion::spring(0.3, 0.8), from, to, [this, path](double turn) {
                m_delegate.setChevronTurn(path, turn);
                if (list())
                    list()->viewport()->update();
            });
        return;
    }
    if (segment.kind != ProjectListModel::Kind::Folder)
        return;
    if (part == RowDelegate::Part::Reveal) {
        reveal(m_model.folder(row)->folderPath());
        return;
    }
    if (part != RowDelegate::Part::Row)
        return;
    {
        RecordWatcher::Pause pause(*watcher());
        ProjectGarbageItem &item = *m_model.folder(row);
        item.setSelected(!item.isSelected());
    }
    refreshTotals();
    list()->viewport()->update();
}

void ProjectScannerView::watchRows(int first, int last)
{
    ProjectGarbageItemList shown;
    for (int row = first; row <= last && row < m_model.rowCount(); ++row) {
        if (m_model.segment(row).kind == ProjectListModel::Kind::Folder)
            shown.append(m_model.folder(row));
    }
    watcher()->watch(shown);
}
