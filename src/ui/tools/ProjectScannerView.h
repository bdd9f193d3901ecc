#pragma once

#include "ui/tools/ProjectCardDelegate.h"
#include "ui/tools/ProjectListModel.h"
#include "ui/tools/ToolResultsView.h"

class ProjectSource;

// The Project Scanner results: the biggest-offenders card, the sort picker and the small-folder
// switch, and one card per project (largest first) holding its shown folders. "Select All"
// selects the shown folders, collapsed cards included; "Deselect All" clears every found folder,
// hidden ones included, so nothing the user cannot see stays selected for cleaning. Counts and
// sums cover the shown folders; the count line says how many are hidden. GUI thread only.
class ProjectScannerView final : public ToolResultsView
{
    Q_OBJECT
public:
    // `source` and `reveal` are not owned and outlive the screen.
    ProjectScannerView(ProjectSource *source, FileManagerReveal *reveal, std::string home,
        QWidget *parent = nullptr);

    const ProjectListModel &cards() const { return m_model; }
    const ProjectCardDelegate &cardDelegate() const { return m_delegate; }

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
    ProjectSource *m_source; // not owned
    ProjectListModel m_model;
    ProjectCardDelegate m_delegate;
    qsizetype m_visibleCount = 0;
};
