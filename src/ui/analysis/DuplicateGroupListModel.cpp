/*
 * Flattens the shared duplicate groups into one row list. rebuild walks the groups in order and
 * writes, for each group, a header segment and then one file segment per copy, unless the group's
 * id is in the collapsed set. It also records each header's row and the copy count it saw.
 * setGroups and a group's change signal run rebuild under a model reset, while setExpanded runs it
 * inside an insert or remove of just that card's copy rows. watchGroups routes every group's
 * wastedSizeChanged to onGroupChanged through a single receiver object, and SelectionWalk counts
 * open walks in m_walks.
 */
#include "ui/analysis/DuplicateGroupListModel.h"

#include "platform/PathText.h"

DuplicateGroupListModel::DuplicateGroupListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void DuplicateGroupListModel::setGroups(DuplicateGroups groups)
{
    // The reset brackets both the list swap and the rebuild, so a view never sees the new groups
    // with the old segments.
    beginResetModel();
    m_groups = std::move(groups);
    rebuild();
    endResetModel();
    // Watching starts once the rows exist, so onGroupChanged always finds a header row for the
    // group index it is given.
    watchGroups();
}

void DuplicateGroupListModel::rebuild()
{
    m_segments.clear();
    m_headerRows.assign(static_cast<std::size_t>(m_groups.size()), -1);
    m_copyCounts.assign(static_cast<std::size_t>(m_groups.size()), 0);
    for (int g = 0; g < static_cast<int>(m_groups.size()); ++g) {
        const DuplicateFileGroup &group = *m_groups[g];
        // A header's row is the segment count before it is pushed. Example: an expanded group of 3
        // copies, then one of 2, puts headers at rows 0 and 4 and file rows at 1–3 and 5–6.
        m_headerRows[static_cast<std::size_t>(g)] = static_cast<int>(m_segments.size());
        const bool expanded = !m_collapsed.contains(group.id());
        const int count = static_cast<int>(group.items().size());
        // Kept so onGroupChanged can tell when a group's number of copies differs from the one
        // these rows were laid out for.
        m_copyCounts[static_cast<std::size_t>(g)] = count;
        // A header ends its card when the card is collapsed or empty; otherwise the card's last
        // file row does.
        m_segments.push_back({ Kind::Header, g, -1, !expanded || count == 0 });
        if (!expanded)
            continue;
        for (int i = 0; i < count; ++i)
            m_segments.push_back({ Kind::File, g, i, i == count - 1 });
    }
}

void DuplicateGroupListModel::watchGroups()
{
    // Deleting the last list's receiver drops all of its connections at once.
    delete m_watcher;
    // A fresh receiver for each list, parented to the model; the index g captured by each lambda
    // matches this list only.
    m_watcher = new QObject(this);
    // A group relays each listed copy's selection change, and a new list of copies, as
    // wastedSizeChanged: one connection per group, none per copy.
    for (int g = 0; g < static_cast<int>(m_groups.size()); ++g)
        connect(m_groups[g].get(), &DuplicateFileGroup::wastedSizeChanged, m_watcher,
            [this, g] { onGroupChanged(g); });
}

void DuplicateGroupListModel::onGroupChanged(int group)
{
    const auto index = static_cast<std::size_t>(group);
    // A changed count is rebuilt even while a walk is open, and selectionChanged then goes out at
    // once.
    if (static_cast<int>(m_groups[group]->items().size()) != m_copyCounts[index]) {
        // Copies gone (a cleaning dismissed): the rows are laid out anew. A list of as many
        // copies needs no new rows, as rows name copies by their place in the group.
        beginResetModel();
        rebuild();
        endResetModel();
    } else if (m_walks > 0) {
        // During a walk, a change of selection alone is left to the walk's destructor, which
        // repaints every row and reports once.
        return;
    } else {
        // Repaints the whole card, from its header through the following rows of the same group.
        // Example: a header at 4 with copies at 5 and 6 emits dataChanged(4, 6); a collapsed card
        // repaints only its header.
        const int first = m_headerRows[index];
        int last = first;
        while (last + 1 < static_cast<int>(m_segments.size())
            && m_segments[static_cast<std::size_t>(last + 1)].group == group)
            ++last;
        emit dataChanged(this->index(first), this->index(last));
    }
    emit selectionChanged();
}

DuplicateGroupListModel::SelectionWalk::SelectionWalk(DuplicateGroupListModel &model)
    : m_model(model)
{
    // Walks may nest; only the outermost one to end repaints.
    ++m_model.m_walks;
}

DuplicateGroupListModel::SelectionWalk::~SelectionWalk()
{
    if (--m_model.m_walks > 0)
        return;
    // An empty model has no index range to repaint, so only the signal goes out.
    if (m_model.rowCount() > 0)
        emit m_model.dataChanged(m_model.index(0), m_model.index(m_model.rowCount() - 1));
    emit m_model.selectionChanged();
}

int DuplicateGroupListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : static_cast<int>(m_segments.size());
}

QVariant DuplicateGroupListModel::data(const QModelIndex &index, int role) const
{
    // Any role but DisplayRole, or a row past the end, gives an empty QVariant.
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
    // Negative or too-large group indexes give -1 instead of reading outside the vector.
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
    // Returning on a matching state keeps rows from being inserted or removed twice.
    if (isExpanded(group) == expanded)
        return;
    const QUuid id = m_groups[group]->id();
    const int header = headerRow(group);
    const int count = static_cast<int>(m_groups[group]->items().size());
    if (expanded) {
        m_collapsed.remove(id);
        if (count > 0) {
            // Example: header at 4 with 2 copies inserts rows 5–6; the header itself keeps its
            // row, and an empty group inserts nothing.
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
