#pragma once

#include "model/ProjectGarbageItem.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

// The last path component of `path`, as the card title shows it ("/a/b/" gives "b", "/" gives "/").
QString lastPathComponent(const std::string &path);

// One project of the project list: the card of Project Scanner results, a run of folders in its
// ProjectGroups, valid while that grouping lives. It always holds at least one folder.
struct ProjectGroup
{
    const ProjectGarbageItem *representative = nullptr; // not owned: one of the card's folders
    int first = 0; // the place of the card's first folder in its grouping's folder order
    int count = 0;
    std::int64_t totalSize = 0;

    // Shared by every folder of the card; the card's identity.
    const std::string &projectPath() const { return representative->projectPath(); }
    // The last component of projectPath.
    QString projectName() const { return lastPathComponent(projectPath()); }
};

// The cards of the project list. Every card's folders are one run of a single order of places in
// the grouped list, which the grouping shares (so its folders live as long as any copy of it):
// a million folders cost a few flat arrays instead of a list per card.
class ProjectGroups
{
public:
    std::size_t size() const { return m_groups.size(); }
    bool empty() const { return m_groups.empty(); }
    const ProjectGroup &operator[](std::size_t card) const { return m_groups[card]; }
    std::vector<ProjectGroup>::const_iterator begin() const { return m_groups.begin(); }
    std::vector<ProjectGroup>::const_iterator end() const { return m_groups.end(); }

    // The folder at `index` (0 is the largest) of `group`, one of this grouping's cards.
    const std::shared_ptr<ProjectGarbageItem> &folder(
        const ProjectGroup &group, qsizetype index) const;

private:
    friend ProjectGroups projectGroups(const ProjectGarbageItemList &visible);

    ProjectGarbageItemList m_visible; // the grouped list
    std::vector<std::uint32_t> m_order; // places in m_visible, card after card
    std::vector<ProjectGroup> m_groups;
};

// Groups the shown folders by project (exact path equality). Inside a card the folders run from
// the largest to the smallest, equal sizes keeping their order in `visible` (so the picker decides
// only ties); the cards run from the largest project to the smallest, ties in order of first
// appearance. Each record is read once, in list order; the sort of the cards is the only part
// that grows faster than the list. GUI thread (reads the records).
ProjectGroups projectGroups(const ProjectGarbageItemList &visible);

// The rows of the biggest-offenders card: the first five of the largest folders.
ProjectGarbageItemList biggestOffenders(const ProjectGarbageItemList &topItems);
