#pragma once

#include "ui/tools/ProjectGroups.h"

#include <QAbstractListModel>
#include <QSet>

#include <string>
#include <vector>

// The project cards flattened into rows: each card is a header row followed, while the card is
// expanded, by one row per folder. A card's expanded state is kept by its project path; a card
// that leaves the list forgets it, so it comes back expanded. GUI thread only.
class ProjectListModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    enum class Kind { Header, Folder };

    struct Segment
    {
        Kind kind;
        int group;
        int item; // the folder's place in its card; -1 for a header
        bool isLastInGroup;
    };

    explicit ProjectListModel(QObject *parent = nullptr);

    void setGroups(ProjectGroups groups);
    const ProjectGroups &groups() const { return m_groups; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // Qt::DisplayRole: the card title, or the folder's name.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    const Segment &segment(int row) const { return m_segments[static_cast<std::size_t>(row)]; }
    const ProjectGroup &group(int index) const { return m_groups[static_cast<std::size_t>(index)]; }
    // The folder a folder row shows.
    const std::shared_ptr<ProjectGarbageItem> &folder(int row) const;
    int groupFirstRow(int group) const { return m_firstRows[static_cast<std::size_t>(group)]; }
    int groupLastRow(int group) const;

    bool isExpanded(int group) const;
    void toggleExpanded(int group);

private:
    void flatten();

    ProjectGroups m_groups;
    std::vector<Segment> m_segments;
    std::vector<int> m_firstRows;
    QSet<QByteArray> m_collapsed; // project paths of collapsed cards
};
