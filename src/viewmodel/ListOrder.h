#pragma once

#include "model/CleanupCategory.h"
#include "model/LargeFileItem.h"
#include "model/NodeModulesItem.h"
#include "model/ProjectGarbageItem.h"
#include "viewmodel/NodeModulesSortOrder.h"

#include <QList>

#include <memory>

using CleanupCategoryList = QList<std::shared_ptr<CleanupCategory>>;

// The orders of the view model's lists. Every sort is stable: items whose keys compare equal keep
// the order they had, and there is no second key. Names compare by the user's locale with letter
// case ignored (the name of a folder item is its project's name); an item without a date sorts as
// the distant past, after every dated one. GUI thread (the records live there).
namespace ListOrder {

// Puts `item` into `items`, a list already in size order (largest first), where a stable sort of
// the list with `item` appended would: after every item at least as large. A scan adds its finds
// one at a time, so the list stays sorted without sorting it again for every find.
void insertBySize(NodeModulesItemList &items, std::shared_ptr<NodeModulesItem> item);
void insertBySize(ProjectGarbageItemList &items, std::shared_ptr<ProjectGarbageItem> item);
void insertBySize(LargeFileItemList &items, std::shared_ptr<LargeFileItem> item);
// Categories by the sum of their items' sizes, largest first.
void sortByTotalSize(CleanupCategoryList &categories);

NodeModulesItemList sorted(NodeModulesItemList items, NodeModulesSortOrder order);
ProjectGarbageItemList sorted(ProjectGarbageItemList items, NodeModulesSortOrder order);
LargeFileItemList sorted(LargeFileItemList items, NodeModulesSortOrder order);

} // namespace ListOrder
