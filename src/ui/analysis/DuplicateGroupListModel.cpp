#include "ui/analysis/DuplicateGroupListModel.h"

#include "platform/PathText.h"

DuplicateGroupListModel::DuplicateGroupListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void DuplicateGroupListModel::setGroups(DuplicateGroups groups)
{
    beginResetModel();
    m_groups = std::move(groups);
    rebuild();
    endResetModel();
    watchGroups();
}

void DuplicateGroupListModel::rebuild()
{
    m_segments.clear();
    m_headerRows.assign(static_cast<std::size_t>(m_groups.size()), -1);
    for (int g = 0; g < static_cast<int>(m_groups.size()); ++g) {
        const DuplicateFileGroup &group = *m_groups[g];
        m_headerRows[static_cast<std::size_t>(g)] = static_cast<int>(m_segments.size());
        const bool expanded = !m_collapsed.contains(group.id());
        const int count = static_cast<int>(group.items().size());
        m_segments.push_back({ Kind::Header, g, -1, !expanded || count == 0 });
        if (!expanded)
            continue;
        for (int i = 0; i < count; ++i)
            m_segments.push_back({ Kind::File, g, i, i == count - 1 });
    }
}

void DuplicateGroupListModel::watchGroups()
{
    for (const QMetaObject::Connection &connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    for (int g = 0; g < static_cast<int>(m_groups.size()); ++g) {
        const DuplicateFileGroup *group = m_groups[g].get();
        for (const auto &item : group->items())
            m_connections.push_back(connect(item.get(), &DuplicateFileItem::isSelectedChanged, this,
                [this, g] { onItemSelectionChanged(g); }));
        // A group whose copies change (a cleaning dismissed) is laid out anew.
        m_connections.push_back(connect(group, &DuplicateFileGroup::itemsChanged, this, [this] {
            beginResetModel();
            rebuild();
            endResetModel();
            watchGroups();
            // Copies gone means a selection and totals gone too.
            emit selectionChanged();
        }));
    }
}

void DuplicateGroupListModel::onItemSelectionChanged(int group)
{
    const int first = m_headerRows[static_cast<std::size_t>(group)];
    int last = first;
    while (last + 1 < static_cast<int>(m_segments.size())
        && m_segments[static_cast<std::size_t>(last + 1)].group == group)
        ++last;
    emit dataChanged(index(first), index(last));
    emit selectionChanged();
}

int DuplicateGroupListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_segments.size());
}

QVariant DuplicateGroupListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole)
        return {};
    if (const DuplicateFileItem *item = itemAt(index.row()))
        return pathText(item->path());
    return QString::fromStdString(groupAt(index.row())->displayName());
}

DuplicateFileGroup *DuplicateGroupListModel::groupAt(int row) const
{
    return m_groups[segment(row).group].get();
}

DuplicateFileItem *DuplicateGroupListModel::itemAt(int row) const
{
    const Segment &s = segment(row);
    return s.kind == Kind::File ? m_groups[s.group]->items()[s.item].get() : nullptr;
}

int DuplicateGroupListModel::headerRow(int group) const
{
    return group >= 0 && group < static_cast<int>(m_headerRows.size())
        ? m_headerRows[static_cast<std::size_t>(group)]
        : -1;
}

bool DuplicateGroupListModel::isExpanded(int group) const
{
    return !m_collapsed.contains(m_groups[group]->id());
}

void DuplicateGroupListModel::setExpanded(int group, bool expanded)
{
    if (isExpanded(group) == expanded)
        return;
    const QUuid id = m_groups[group]->id();
    const int header = headerRow(group);
    const int count = static_cast<int>(m_groups[group]->items().size());
    if (expanded) {
        m_collapsed.remove(id);
        if (count > 0) {
            beginInsertRows(QModelIndex(), header + 1, header + count);
            rebuild();
            endInsertRows();
        }
    } else {
        m_collapsed.insert(id);
        if (count > 0) {
            beginRemoveRows(QModelIndex(), header + 1, header + count);
            rebuild();
            endRemoveRows();
        }
    }
    // The header's own look (chevron, bottom corners) follows.
    emit dataChanged(index(header), index(header));
}
