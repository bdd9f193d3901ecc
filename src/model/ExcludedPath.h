#pragma once

#include <QJsonObject>
#include <QUuid>

#include <optional>
#include <string>

// One directory the user excluded from every scan. A plain value kept in FolderAccessManager's
// list and saved with it. `path` is normalised (links resolved, no trailing "/"), so the root
// "/" is stored as the empty string, which the exclusion tests take as matching every path.
struct ExcludedPath
{
    QUuid id;
    std::string path;
    std::string displayName; // the chosen directory's last path component, before normalising

    QJsonObject toJson() const;
    // Absent unless every field is present with its JSON type; extra keys are ignored.
    static std::optional<ExcludedPath> fromJson(const QJsonValue &value);
};
