#pragma once

#include <string>
#include <string_view>
#include <vector>

// One location the developer-cache scan measures: its display name, its absolute path and whether
// it is sized child by child in parallel (each child under a time limit) or in one walk.
struct ScanTarget
{
    std::string name;
    std::string path;
    bool parallelScan;
};

// One category of the catalogue: its name (also the vocabulary of tool detection), its symbol
// name and its locations in order.
struct CategoryDefinition
{
    std::string name;
    std::string icon;
    std::vector<ScanTarget> targets;
};

// The catalogue of developer-cache locations and the guard every cache deletion passes. Plain
// functions of an injected home folder: no state, safe on any thread. The guard never touches the
// file system; the catalogue lists the two Android Studio folders at every call.
namespace PathConstants {

// The user's real home folder, resolved once per process; pass it to the functions below.
std::string homeDirectory();

// The fourteen categories in catalogue order, every path built on `home`; "Android" ends with the
// Android Studio folders present right now. Never fails.
std::vector<CategoryDefinition> allCategories(const std::string &home);

// The Android Studio caches and logs folders under `home`, caches first, in listing order.
std::vector<ScanTarget> androidStudioTargets(const std::string &home);

// The home-relative paths of the catalogue's fixed targets, in table order: the allow-list.
const std::vector<std::string_view> &deletionAllowList();

// True only for a path that is exactly `home` + "/" + an allow-list entry, or a direct child
// named "AndroidStudio…" of one of the two Google folders under `home`; one trailing "/" is
// ignored. A path holding a NUL byte is refused. Anything else is refused with one error line
// naming the whole path as given (non-printable bytes escaped).
bool isPathSafeToDelete(const std::string &path, const std::string &home);

} // namespace PathConstants
