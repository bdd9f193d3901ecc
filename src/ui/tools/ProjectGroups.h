#pragma once

#include "model/ProjectGarbageItem.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

// The last path component of `path`, as the card title shows it ("/a/b/" gives "b", "/" gives "/").
QString lastPathComponent(const std::string &path);

// One project of the project list: the card of Project Scanner results. It always holds at least
// one folder; its path and name are read from the folders, so grouping allocates one list per
// card and nothing else.
struct ProjectGroup
{
    ProjectGarbageItemList items; // the project's shown folders, largest first
    std::int64_t totalSize = 0;

    // Shared by every item; the card's identity.
    const std::string &projectPath() const { return items.front()->projectPath(); }
    // The last component of projectPath.
    QString projectName() const { return lastPathComponent(projectPath()); }
};

// Groups the shown folders by project (exact path equality). Inside a card the folders run from
// the largest to the smallest, equal sizes keeping their order in `visible` (so the picker decides
// only ties); the cards run from the largest project to the smallest, ties in order of first
// appearance. One pass plus the sorts; GUI thread (reads the records).
std::vector<ProjectGroup> projectGroups(const ProjectGarbageItemList &visible);

// The rows of the biggest-offenders card: the first five of the largest folders.
ProjectGarbageItemList biggestOffenders(const ProjectGarbageItemList &topItems);
