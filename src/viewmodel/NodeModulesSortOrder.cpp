#include "viewmodel/NodeModulesSortOrder.h"

namespace NodeModulesSortOrders {

const std::array<NodeModulesSortOrder, 3> &allCases()
{
    static const std::array<NodeModulesSortOrder, 3> cases { NodeModulesSortOrder::size,
        NodeModulesSortOrder::name, NodeModulesSortOrder::lastUsed };
    return cases;
}

QString rawValue(NodeModulesSortOrder order)
{
    switch (order) {
    case NodeModulesSortOrder::size:
        return QStringLiteral("Size");
    case NodeModulesSortOrder::name:
        return QStringLiteral("Name");
    case NodeModulesSortOrder::lastUsed:
        return QStringLiteral("Last Used");
    }
    return {};
}

std::optional<NodeModulesSortOrder> fromRawValue(const QString &raw)
{
    for (NodeModulesSortOrder order : allCases()) {
        if (rawValue(order) == raw)
            return order;
    }
    return std::nullopt;
}

} // namespace NodeModulesSortOrders
