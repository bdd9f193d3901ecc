#pragma once

#include "ui/analysis/DuplicateGroupDelegate.h"
#include "ui/analysis/DuplicateGroupListModel.h"
#include "ui/common/RowListView.h"

class FileManagerReveal;

// The scrolling list of duplicate group cards. A click on a card's header folds or unfolds it; a
// click anywhere on a copy's row toggles its selection (the checkbox only shows it) unless the
// keep-one rule holds the copy back; the reveal button, shown while the row is hovered, takes its
// own click and shows the copy in the file manager. Only visible rows are painted. GUI thread.
class DuplicateGroupListView : public RowListView
{
    Q_OBJECT
public:
    // `reveal` is not owned and outlives the view.
    DuplicateGroupListView(FileManagerReveal *reveal, std::string home,
        std::function<QDateTime()> now, QWidget *parent = nullptr);
    ~DuplicateGroupListView() override;

    DuplicateGroupListModel *groupModel() const { return m_model; }
    const DuplicateGroupDelegate *groupDelegate() const { return &m_delegate; }
    void setGroups(const DuplicateGroups &groups);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void onPartClicked(int row, RowDelegate::Part part);

    DuplicateGroupListModel *m_model; // owned through the Qt parent
    DuplicateGroupDelegate m_delegate;
    FileManagerReveal *m_reveal; // not owned; the window's file-manager reveal
};
