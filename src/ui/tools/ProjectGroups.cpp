#include "ui/tools/ProjectGroups.h"

#include <QFile>

#include <algorithm>
#include <unordered_map>

QString lastPathComponent(const std::string &path)
{
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const std::size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos || trimmed.size() == 1)
        return QFile::decodeName(QByteArray::fromStdString(trimmed));
    return QFile::decodeName(QByteArray::fromStdString(trimmed.substr(slash + 1)));
}

std::vector<ProjectGroup> projectGroups(const ProjectGarbageItemList &visible)
{
    std::vector<ProjectGroup> groups;
    std::unordered_map<std::string, std::size_t> indexOf;
    for (const auto &item : visible) {
        const auto [it, isNew] = indexOf.try_emplace(item->projectPath(), groups.size());
        if (isNew) {
            ProjectGroup group;
            group.projectPath = item->projectPath();
            group.projectName = lastPathComponent(item->projectPath());
            groups.push_back(std::move(group));
        }
        ProjectGroup &group = groups[it->second];
        group.items.append(item);
        group.totalSize += item->size();
    }
    for (ProjectGroup &group : groups) {
        std::stable_sort(group.items.begin(), group.items.end(),
            [](const auto &a, const auto &b) { return a->size() > b->size(); });
    }
    std::stable_sort(groups.begin(), groups.end(),
        [](const ProjectGroup &a, const ProjectGroup &b) { return a.totalSize > b.totalSize; });
    return groups;
}

ProjectGarbageItemList biggestOffenders(const ProjectGarbageItemList &topItems)
{
    return topItems.mid(0, std::min<qsizetype>(5, topItems.size()));
}
