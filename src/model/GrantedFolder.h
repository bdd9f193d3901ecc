#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QUuid>

#include <optional>
#include <string>

// One folder the user granted: its bookmark, the name shown for it and where the last restore
// found it. A plain value kept in FolderAccessManager's list and saved with it. `path` has no
// trailing "/" (except "/" itself). A new grant is neither stale nor unreachable.
struct GrantedFolder
{
    QUuid id;
    QByteArray bookmarkData;
    std::string displayName; // the chosen folder's last path component ("/" for the root)
    std::string path;
    bool isStale = false; // unresolvable, or stale and not renewed, at the last restore
    bool isReachable = true; // the last restore resolved the bookmark

    QJsonObject toJson() const;
    // Absent unless every field is present with its JSON type; extra keys are ignored.
    static std::optional<GrantedFolder> fromJson(const QJsonValue &value);
};
