/*
 * Converts a GrantedFolder to and from a JSON object with one key per field, each value encoded
 * and decoded through AccessJson.
 */
#include "model/GrantedFolder.h"

#include "model/AccessJson.h"

QJsonObject GrantedFolder::toJson() const
{
    // These key names must match the ones fromJson reads, or a saved grant no longer loads back.
    return QJsonObject {
        { QStringLiteral("id"), AccessJson::uuid(id) },
        { QStringLiteral("bookmarkData"), AccessJson::bytes(bookmarkData) },
        { QStringLiteral("displayName"), AccessJson::path(displayName) },
        { QStringLiteral("path"), AccessJson::path(path) },
        { QStringLiteral("isStale"), isStale },
        { QStringLiteral("isReachable"), isReachable },
    };
}

std::optional<GrantedFolder> GrantedFolder::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto id = AccessJson::toUuid(object.value(QStringLiteral("id")));
    const auto bookmarkData = AccessJson::toBytes(object.value(QStringLiteral("bookmarkData")));
    const auto displayName = AccessJson::toPath(object.value(QStringLiteral("displayName")));
    const auto path = AccessJson::toPath(object.value(QStringLiteral("path")));
    const auto isStale = AccessJson::toBool(object.value(QStringLiteral("isStale")));
    const auto isReachable = AccessJson::toBool(object.value(QStringLiteral("isReachable")));
    // Every field is read before any is checked, and one absent or mistyped field rejects the
    // whole record instead of filling in a default.
    if (!id || !bookmarkData || !displayName || !path || !isStale || !isReachable)
        return std::nullopt;
    return GrantedFolder { *id, *bookmarkData, *displayName, *path, *isStale, *isReachable };
}
