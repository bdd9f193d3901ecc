#include "ui/tools/ProjectListModel.h"

#include "platform/PathText.h"

namespace {

QByteArray key(const std::string &path)
{
    return QByteArray::fromStdString(path);
}

} // namespace

ProjectListModel::ProjectListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void ProjectListModel::setGroups(ProjectGroups groups)
{
    beginResetModel();
    m_groups = std::move(groups);
    if (!m_collapsed.isEmpty()) {
        QSet<QByteArray> present;
        for (const ProjectGroup &group : m_groups) {
            if (m_collapsed.contains(key(group.projectPath())))
                present.insert(key(group.projectPath()));
        }
        m_collapsed = std::move(present);
    }
    flatten();
    endResetModel();
}

void ProjectListModel::flatten()
{
    std::size_t rows = m_groups.size();
    for (const ProjectGroup &group : m_groups)
        rows += static_cast<std::size_t>(group.count);
    m_segments.clear();
    m_segments.reserve(rows);
    m_firstRows.clear();
    m_firstRows.reserve(m_groups.size());
    for (std::size_t g = 0; g < m_groups.size(); ++g) {
        const ProjectGroup &group = m_groups[g];
        const int index = static_cast<int>(g);
        m_firstRows.push_back(static_cast<int>(m_segments.size()));
        const bool expanded
            = m_collapsed.isEmpty() || !m_collapsed.contains(key(group.projectPath()));
        const int folders = expanded ? static_cast<int>(group.count) : 0;
        m_segments.push_back({ Kind::Header, index, -1, folders == 0 });
        for (int i = 0; i < folders; ++i)
            m_segments.push_back({ Kind::Folder, index, i, i + 1 == folders });
    }
}

int ProjectListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_segments.size());
}

QVariant ProjectListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole)
        return {};
    const Segment &s = segment(index.row());
    if (s.kind == Kind::Header)
        return group(s.group).projectName();
    return pathText(folder(index.row())->folderName());
}

const std::shared_ptr<ProjectGarbageItem> &ProjectListModel::folder(int row) const
{
    const Segment &s = segment(row);
    return m_groups.folder(group(s.group), s.item);
}

int ProjectListModel::groupLastRow(int group) const
{
    const std::size_t next = static_cast<std::size_t>(group) + 1;
    return (next < m_firstRows.size() ? m_firstRows[next] : static_cast<int>(m_segments.size()))
        - 1;
}

bool ProjectListModel::isExpanded(int group) const
{
    return !m_collapsed.contains(key(this->group(group).projectPath()));
}

void ProjectListModel::toggleExpanded(int group)
{
    const QByteArray path = key(this->group(group).projectPath());
    beginResetModel();
    if (!m_collapsed.remove(path))
        m_collapsed.insert(path);
    flatten();
    endResetModel();
}
