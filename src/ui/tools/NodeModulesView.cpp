#include "ui/tools/NodeModulesView.h"

#include "ui/tools/RecordWatcher.h"
#include "ui/tools/ToolControls.h"
#include "ui/tools/ToolSources.h"
#include "ui/tools/ToolTexts.h"

#include <algorithm>

NodeModulesView::NodeModulesView(
    NodeModulesSource *source, FileManagerReveal *reveal, std::string home, QWidget *parent)
    : ToolResultsView(ToolSection::NodeModules, source, reveal, home, parent)
    , m_source(source)
    , m_model(home)
    , m_delegate(&m_model, ItemRowDelegate::nodeModulesLook())
{
    m_model.setGlobalInstallTest(
        [this](const NodeModulesItem &item) { return m_source->isGlobalInstall(item); });
    m_model.setToolInstallTest(
        [this](const NodeModulesItem &item) { return m_source->isToolInstall(item); });
    initialise();
}

bool NodeModulesView::hasFindings() const
{
    return !m_source->items().isEmpty();
}

ResultsHeader::Options NodeModulesView::headerOptions() const
{
    return { ToolSection::NodeModules,
        { QStringLiteral("Hide < 1 MB"), QStringLiteral("Hide IDE / tooling") }, false, 12, 24 };
}

void NodeModulesView::showOptions()
{
    header()->picker()->setCurrentIndex(static_cast<int>(m_source->sortOrder()));
    header()->filterSwitch(0)->setChecked(m_source->hideSmall());
    header()->filterSwitch(1)->setChecked(m_source->hideTooling());
    connect(header()->filterSwitch(0), &QAbstractButton::toggled, m_source,
        &NodeModulesSource::setHideSmall, Qt::UniqueConnection);
    connect(header()->filterSwitch(1), &QAbstractButton::toggled, m_source,
        &NodeModulesSource::setHideTooling, Qt::UniqueConnection);
}

void NodeModulesView::refreshList()
{
    m_model.setItems(m_source->visibleItems());
}

// The amount, the sums, the selection and the button follow the shown rows: a folder the
// switches hide (a tool's global install among them) is neither offered nor deleted unseen. The
// counts name every found folder, and the count line how many of them are hidden.
void NodeModulesView::refreshTotals()
{
    std::int64_t amount = 0;
    for (const auto &item : m_model.items())
        amount += item->size();
    const auto foundCount = static_cast<std::int64_t>(m_source->items().size());
    header()->setCounts(nodeModulesHeaderCounts(foundCount));
    header()->setCountLine(hiddenCountLine(m_model.rowCount(), foundCount));
    showSelection(amount);
}

bool NodeModulesView::hasSelection() const
{
    return hasSelected(m_model.items());
}

std::pair<std::int64_t, bool> NodeModulesView::selection() const
{
    return selectedSum(m_model.items());
}

void NodeModulesView::walk(bool select)
{
    // Selecting covers what the user sees; clearing covers everything, so nothing hidden stays
    // selected behind the user's back.
    if (select)
        setAllSelected(m_model.items(), true);
    else
        setAllSelected(m_source->items(), false);
}

void NodeModulesView::rowClicked(int row, RowDelegate::Part part)
{
    itemRowClicked(m_model, row, part);
}

void NodeModulesView::watchRows(int first, int last)
{
    watchModelRows(m_model, first, last);
}
