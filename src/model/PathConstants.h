#pragma once

#include "platform/XdgEnvironment.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One location the developer-cache scan measures: its display name, its absolute path and whether
// it is sized child by child in parallel (each child under a time limit) or in one walk. A location
// with kept folders (KeptFolders.h) is measured, and cleaned, without them.
struct ScanTarget
{
    std::string name;
    std::string path;
    bool parallelScan;
    std::vector<std::string> keptFolders {};
};

// One category of the catalogue: its name (also the vocabulary of tool detection), its symbol
// name and its locations in order.
struct CategoryDefinition
{
    std::string name;
    std::string icon;
    std::vector<ScanTarget> targets;
};

// What deleting one cache-scan item removes beyond a cache: something the user installed (a tool, a
// language version, an environment, an editor extension) or made (a virtual machine, a volume's
// data), which no tool brings back by itself.
struct NonCacheContent
{
    std::string_view shownName; // how a confirmation names the item
    // What goes and what must be installed or made again, as the end of a sentence after the name
    // and a colon.
    std::string_view whatGoes;
};

// The catalogue of developer-cache locations and the guard every cache deletion passes. Plain
// functions of an injected home folder and XDG environment: no state, safe on any thread. The
// guard never touches the file system; the catalogue lists the Android Studio caches folder at
// every call. Each location is where its tool keeps that data on Linux: a folder under the home,
// or under the XDG cache, config or data folder when the tool follows those variables. Targets
// whose tool has no Linux counterpart (Xcode, the simulators, Spotlight…) keep their row in the
// table but have no location here: no category lists them and the guard never accepts them.
// The overloads without an XdgEnvironment resolve every XDG folder to its default under `home`.
namespace PathConstants {

// The folders in the home where editors, editor servers and tools keep what they install (their
// extensions, language servers and the node_modules those bring). Each starts with a dot.
inline constexpr std::array<std::string_view, 18> ToolingFolderNames { ".bun", ".vscode", ".cursor",
    ".idea", ".fleet", ".zed", ".atom", ".sublime-text", ".eclipse", ".vs", ".devcontainer",
    ".vscode-server", ".vscode-server-insiders", ".vscode-oss", ".cursor-server",
    ".windsurf-server", ".vim", ".emacs.d" };

// The user's real home folder, resolved once per process; pass it to the functions below.
std::string homeDirectory();

// The fourteen categories in catalogue order, every path built on `home` and `xdg`; "Android"
// ends with the Android Studio folders present right now. Never fails.
std::vector<CategoryDefinition> allCategories(const std::string &home);
std::vector<CategoryDefinition> allCategories(const std::string &home, const XdgEnvironment &xdg);

// The Android Studio caches folders ("AndroidStudio…" in the XDG cache folder's "Google"), in
// listing order. Their logs live inside them on Linux, so they are no targets of their own.
std::vector<ScanTarget> androidStudioTargets(const std::string &home);
std::vector<ScanTarget> androidStudioTargets(const std::string &home, const XdgEnvironment &xdg);

// The folders that cleaning the catalogue location at `path` (as allCategories builds it on `home`
// and `xdg`; one trailing "/" is ignored) leaves in place, in KeptFolders' form; empty for any
// other path, and for a location whose cleaning deletes all of it.
std::vector<std::string> keptFolders(
    const std::string &path, const std::string &home, const XdgEnvironment &xdg);

// The catalogue's fixed locations as home-relative paths with every XDG variable unset, in table
// order (targets without a Linux location are left out): the allow-list's default form.
const std::vector<std::string_view> &deletionAllowList();

// For an item of the cache scan, found by its catalogue name (container data by its "docker:..."
// path): what its deletion removes that is not a cache; none for a cache, which its tool fills
// again by itself.
std::optional<NonCacheContent> nonCacheContent(std::string_view name, std::string_view path);

// True only for a path that is exactly one fixed catalogue location as built on `home` and `xdg`
// (the home or an XDG folder, "/", the entry), or a direct child named "AndroidStudio…" of the
// Google folder in the XDG cache folder; one trailing "/" is ignored. The home folder, the XDG
// folders and anything above them are always refused, and so is a path holding a NUL byte.
// Anything else is refused with one error line naming the whole path as given (non-printable
// bytes escaped).
bool isPathSafeToDelete(const std::string &path, const std::string &home);
bool isPathSafeToDelete(
    const std::string &path, const std::string &home, const XdgEnvironment &xdg);

} // namespace PathConstants
