#pragma once

#include "model/DuplicateFileGroup.h"
#include "model/Record.h"
#include "ui/analysis/DuplicateSelection.h"

#include <initializer_list>
#include <string>
#include <vector>

// A group of `copies` identical files of `size` bytes under /home/dev/<folder>/, named `name`,
// each modified a day apart; `selected` names the positions selected at the start.
inline std::shared_ptr<DuplicateFileGroup> duplicateGroup(const std::string &name, int copies,
    std::int64_t size, const std::vector<int> &selected = {},
    const std::string &folderPrefix = "/home/dev/copy")
{
    DuplicateFileItemList items;
    for (int i = 0; i < copies; ++i) {
        const std::string path = folderPrefix + std::to_string(i) + "/" + name;
        items.append(makeRecord<DuplicateFileItem>(name, path, size,
            std::optional<std::int64_t>(1'700'000'000 - i * 86'400), FileIdentity {},
            FileFootprint { size, 1 }));
    }
    for (int position : selected)
        items[position]->setSelected(true);
    return makeRecord<DuplicateFileGroup>(std::string(64, 'a'), size, items);
}

// The selection of a group as a string of 0 and 1, first copy first.
inline std::string selectionOf(const DuplicateFileGroup &group)
{
    std::string result;
    for (const auto &item : group.items())
        result += item->isSelected() ? '1' : '0';
    return result;
}
