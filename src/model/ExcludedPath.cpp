#include "model/ExcludedPath.h"

#include "model/AccessJson.h"

QJsonObject ExcludedPath::toJson() const
{
    return QJsonObject {
        { QStringLiteral("id"), AccessJson::uuid(id) },
        { QStringLiteral("path"), AccessJson::path(path) },
        { QStringLiteral("displayName"), AccessJson::path(displayName) },
    };
}

std::optional<ExcludedPath> ExcludedPath::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto id = AccessJson::toUuid(object.value(QStringLiteral("id")));
    const auto path = AccessJson::toPath(object.value(QStringLiteral("path")));
    const auto displayName = AccessJson::toPath(object.value(QStringLiteral("displayName")));
    if (!id || !path || !displayName)
        return std::nullopt;
    return ExcludedPath { *id, *path, *displayName };
}
