#pragma once

#include "ui/analysis/DuplicateSelection.h"

#include <QAbstractListModel>
#include <QHash>
#include <QSet>
#include <QUuid>

#include <vector>

// The duplicate groups as one flat list of card segments for a painting delegate: each group is a
// header row followed, while its card is expanded, by one row per copy. Cards start expanded; the
// collapsed ones are remembered by group id, so a new list keeps each card's state. A copy's
// selection change repaints its card (a neighbour's lock may change with it) and is reported once
// through selectionChanged; so is a group whose copies are written anew, after its rows are laid
// out again. While a SelectionWalk lives, selection changes wait for its end, which repaints
// every card and reports once. GUI thread only; the records are shared with the view model.
class DuplicateGroupListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum class Kind { Header, File };
    struct Segment
    {
        Kind kind;
        int group; // index into groups()
        int item; // index into the group's items; -1 for a header
        bool isLastOfCard;
    };

    explicit DuplicateGroupListModel(QObject *parent = nullptr);

    class SelectionWalk
    {
    public:
        explicit SelectionWalk(DuplicateGroupListModel &model);
        ~SelectionWalk();
        SelectionWalk(const SelectionWalk &) = delete;
        SelectionWalk &operator=(const SelectionWalk &) = delete;

    private:
        DuplicateGroupListModel &m_model;
    };

    void setGroups(DuplicateGroups groups);
    const DuplicateGroups &groups() const { return m_groups; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // DisplayRole: the group's name for a header, the copy's path for a file row.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    const Segment &segment(int row) const { return m_segments[static_cast<std::size_t>(row)]; }
    DuplicateFileGroup *groupAt(int row) const;
    DuplicateFileItem *itemAt(int row) const; // null for a header
    // The header row of group `group`, or -1.
    int headerRow(int group) const;

    bool isExpanded(int group) const;
    void setExpanded(int group, bool expanded);

signals:
    // Some copy's selection changed.
    void selectionChanged();

private:
    void rebuild();
    void watchGroups();
    void onGroupChanged(int group);

    DuplicateGroups m_groups;
    std::vector<Segment> m_segments;
    std::vector<int> m_headerRows; // per group
    std::vector<int> m_copyCounts; // per group, as the segments were built
    QSet<QUuid> m_collapsed;
    int m_walks = 0; // SelectionWalks alive
    QObject *m_watcher = nullptr; // owned; receives the listed groups' signals, one list's worth
};
