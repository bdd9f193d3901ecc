#pragma once

#include "ui/tools/ItemListModels.h"
#include "ui/tools/ItemRowDelegate.h"
#include "ui/tools/ToolResultsView.h"

class NodeModulesSource;

// The node_modules results: one row per shown folder, the sort picker and the two filter
// switches, and the count of hidden folders. "Select All" selects the shown folders only;
// "Deselect All" clears every found folder, hidden ones included. The amount, the sums and the
// delete button cover the shown folders only, so no folder the user has not seen is counted or
// deleted; the header's count names every found folder. GUI thread only.
class NodeModulesView final : public ToolResultsView
{
    Q_OBJECT
public:
    // `source` and `reveal` are not owned and outlive the screen.
    NodeModulesView(NodeModulesSource *source, FileManagerReveal *reveal, std::string home,
        QWidget *parent = nullptr);

    const NodeModulesListModel &rows() const { return m_model; }

protected:
    bool hasFindings() const override;
    ResultsHeader::Options headerOptions() const override;
    QAbstractItemModel *rowModel() override { return &m_model; }
    const RowDelegate *rowDelegate() const override { return &m_delegate; }
    void refreshList() override;
    void refreshTotals() override;
    void walk(bool select) override;
    void rowClicked(int row, RowDelegate::Part part) override;
    void watchRows(int first, int last) override;
    void showOptions() override;
    bool hasSelection() const override;
    std::pair<std::int64_t, bool> selection() const override;

private:
    NodeModulesSource *m_source; // not owned
    NodeModulesListModel m_model;
    ItemRowDelegate m_delegate;
};
