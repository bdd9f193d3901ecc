#pragma once

#include "ui/tools/ItemListModels.h"
#include "ui/tools/ItemRowDelegate.h"
#include "ui/tools/ToolResultsView.h"

class LargeFilesSource;

// The large-file results: one row per found file in the picker's order, the selection buttons
// over every file, and texts that name the minimum size the listed scan used (not the setting
// as it is now, which may have changed since). GUI thread only.
class LargeFilesView final : public ToolResultsView
{
    Q_OBJECT
public:
    // `source` and `reveal` are not owned and outlive the screen.
    LargeFilesView(LargeFilesSource *source, FileManagerReveal *reveal, std::string home,
        QWidget *parent = nullptr);

    const LargeFileListModel &rows() const { return m_model; }

protected:
    bool hasFindings() const override;
    ResultsHeader::Options headerOptions() const override;
    QAbstractItemModel *rowModel() override { return &m_model; }
    const RowDelegate *rowDelegate() const override { return &m_delegate; }
    QString cleanMessage() const override;
    void refreshList() override;
    void refreshTotals() override;
    void walk(bool select) override;
    void rowClicked(int row, RowDelegate::Part part) override;
    void watchRows(int first, int last) override;
    void showOptions() override;
    bool hasSelection() const override;
    std::pair<std::int64_t, bool> selection() const override;
    std::optional<QString> selectionLine(
        std::int64_t selectedSize, bool hasSelection, std::int64_t amount) const override;

private:
    LargeFilesSource *m_source; // not owned
    LargeFileListModel m_model;
    ItemRowDelegate m_delegate;
};
