#pragma once

#include "model/LargeFileItem.h"
#include "model/NodeModulesItem.h"
#include "model/ProjectGarbageItem.h"
#include "model/Record.h"
#include "platform/FileManagerReveal.h"

#include <optional>
#include <string>
#include <vector>

constexpr std::int64_t MiB = 1'048'576;
inline const std::string TestHome = "/home/dev";

inline std::shared_ptr<NodeModulesItem> nodeModules(const std::string &project, std::int64_t size,
    std::optional<std::int64_t> modified = 1'700'000'000)
{
    auto item = makeRecord<NodeModulesItem>(
        project.substr(project.rfind('/') + 1), project, project + "/node_modules", size);
    item->setLastModified(modified);
    return item;
}

inline std::shared_ptr<ProjectGarbageItem> projectFolder(const std::string &project,
    const std::string &name, std::int64_t size,
    std::optional<std::int64_t> modified = 1'700'000'000)
{
    auto item = makeRecord<ProjectGarbageItem>(
        project.substr(project.rfind('/') + 1), project, name, project + "/" + name, size);
    item->setLastModified(modified);
    return item;
}

inline std::shared_ptr<LargeFileItem> largeFile(const std::string &path, std::int64_t size,
    std::optional<std::int64_t> modified = 1'700'000'000)
{
    return makeRecord<LargeFileItem>(path.substr(path.rfind('/') + 1), path, size, modified,
        FileIdentity {}, FileFootprint { size });
}

template <typename List> std::vector<bool> selections(const List &items)
{
    std::vector<bool> flags;
    for (const auto &item : items)
        flags.push_back(item->isSelected());
    return flags;
}

// Records what the screens ask the file manager.
class RecordingReveal : public FileManagerReveal
{
public:
    void selectItem(const std::string &path) override { selected.push_back(path); }
    void openFolder(const std::string &path) override { opened.push_back(path); }
    std::vector<std::string> selected;
    std::vector<std::string> opened;
};
