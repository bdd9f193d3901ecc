#pragma once

#include "ui/analysis/DuplicateGroupDelegate.h"
#include "ui/analysis/DuplicateGroupListModel.h"

#include <QListView>

class FileManagerReveal;

// The scrolling list of duplicate group cards. A click on a card's header folds or unfolds it; a
// click anywhere on a copy's row toggles its selection (the checkbox only shows it) unless the
// keep-one rule holds the copy back; the reveal button, shown while the row is hovered, takes its
// own click and shows the copy in the file manager. Only visible rows are painted. GUI thread.
class DuplicateGroupListView : public QListView
{
    Q_OBJECT
public:
    // `reveal` is not owned and outlives the view.
    DuplicateGroupListView(FileManagerReveal *reveal, std::string home,
        std::function<QDateTime()> now, QWidget *parent = nullptr);

    DuplicateGroupListModel *groupModel() const { return m_model; }
    DuplicateGroupDelegate *groupDelegate() const { return m_delegate; }
    void setGroups(const DuplicateGroups &groups);

    // What a click at `point` (viewport coordinates) does, and does it.
    enum class ClickTarget { Nothing, Header, Row, Reveal };
    ClickTarget targetAt(const QPoint &point, int *row = nullptr) const;
    void clickAt(const QPoint &point);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void setHoveredRow(int row);

    DuplicateGroupListModel *m_model; // owned by this view
    DuplicateGroupDelegate *m_delegate; // owned by this view
    FileManagerReveal *m_reveal; // not owned; the window's file-manager reveal
    int m_pressedRow = -1;
    ClickTarget m_pressedTarget = ClickTarget::Nothing;
};
