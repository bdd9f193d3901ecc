#pragma once

#include "model/ProjectGarbageItem.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

// One project of the project list: the card of Project Scanner results.
struct ProjectGroup
{
    std::string projectPath; // shared by every item; the card's identity
    QString projectName; // the last component of projectPath
    ProjectGarbageItemList items; // the project's shown folders, largest first
    std::int64_t totalSize = 0;
};

// Groups the shown folders by project (exact path equality). Inside a card the folders run from
// the largest to the smallest, equal sizes keeping their order in `visible` (so the picker decides
// only ties); the cards run from the largest project to the smallest, ties in order of first
// appearance. One pass plus the sorts; GUI thread (reads the records).
std::vector<ProjectGroup> projectGroups(const ProjectGarbageItemList &visible);

// The rows of the biggest-offenders card: the first five of the largest folders.
ProjectGarbageItemList biggestOffenders(const ProjectGarbageItemList &topItems);

// The last path component of `path`, as the card title shows it ("/a/b/" gives "b", "/" gives "/").
QString lastPathComponent(const std::string &path);
