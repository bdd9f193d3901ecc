#pragma once

#include "concurrency/CancellationToken.h"
#include "model/FileIdentity.h"
#include "model/FileSizeCalculator.h"

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Folders inside a catalogue location that cleaning the location leaves where they are, because
// something outside it still uses them (a tool's installs link into them, and nothing would
// download them again). Each is a path below the location, one name per level, where "*" stands
// for any one name ("*/links"). What the location holds besides them are its removable parts:
// each entry that is neither kept nor a folder on the way to a kept one. The scan measures exactly
// these parts and the cleaner deletes exactly these parts, both through forEachRemovablePart, so
// that the figure offered is what the cleaning releases. Plain functions; any worker thread.
namespace KeptFolders {

enum class Part {
    Removable, // goes with the cleaning
    Kept, // a kept folder, or anything inside one
    HoldsKept, // a folder on the way to a kept one: it stays, and so do the folders it holds that
               // lead on to a kept one
};

// Where `relative` (a path below the location, names separated by single "/") stands.
Part partOf(std::string_view relative, const std::vector<std::string> &kept);

enum class Listing {
    Listed, // every removable part was handed over
    Missing, // nothing is at the location
    Changed, // the location is not the folder expected (another entry, a link, not a folder)
    Failed, // the location or a folder on the way to a kept one could not be read
};

// Hands `part` the path and lstat of each removable part of the folder at `path`, found without
// following a link: the location is opened as a folder (never through a link as its last name),
// and a folder on the way to a kept one is entered only when it is a folder on the location's own
// device. A regular file named as such a folder is removable; a link or a mount there is neither
// entered nor removable. With `expected`, the
// location must be that folder. `error` (may be null) gets the first failure as text.
Listing forEachRemovablePart(const std::string &path, const std::vector<std::string> &kept,
    const std::optional<EntryIdentity> &expected,
    const std::function<void(const std::string &path, const struct stat &info)> &part,
    std::string *error = nullptr);

// What deleting the removable parts releases: they are measured as one tree, a file only once
// every one of its names lies in them (a file also named in a kept folder releases nothing), and
// the location's own blocks and those of the folders on the way to a kept one, which stay, count
// nothing. Mounts::OwnOnly leaves out parts on another device and every mount inside the parts.
// 0 when the location cannot be listed.
std::int64_t removableSize(const std::string &path, const std::vector<std::string> &kept,
    const CancellationToken &token,
    FileSizeCalculator::Mounts mounts = FileSizeCalculator::Mounts::Any);

} // namespace KeptFolders
