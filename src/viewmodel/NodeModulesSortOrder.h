#pragma once

#include <QString>

#include <array>
#include <optional>

// The orders of the node_modules, project-folder and large-file lists; the raw values are the
// labels of the sort picker.
enum class NodeModulesSortOrder {
    size, // largest first
    name, // alphabetical, letter case ignored
    lastUsed, // most recently modified first
};

namespace NodeModulesSortOrders {

const std::array<NodeModulesSortOrder, 3> &allCases();
QString rawValue(NodeModulesSortOrder order);
// The order whose raw value is exactly `raw` (letter case and spaces count); absent otherwise.
std::optional<NodeModulesSortOrder> fromRawValue(const QString &raw);

} // namespace NodeModulesSortOrders
