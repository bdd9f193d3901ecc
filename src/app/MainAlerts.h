#pragma once

#include "model/PathConstants.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// The six alerts of the main layout: the five clean confirmations and "No Disk Access". Each is
// shown while its flag in the view model is raised; when several are raised at once they show one
// at a time in this order (the order they hang on the main layout).
enum class MainAlert {
    CleanCaches,
    CleanNodeModules,
    CleanProjects,
    CleanLargeFiles,
    CleanDuplicates,
    NoDiskAccess,
};

// What a button does once its alert has closed and its flag is cleared.
enum class AlertAction {
    None, // Cancel: nothing else
    RunClean, // the section's clean operation
    GrantDiskAccess, // the disk dialog, then the granted folders restored when it succeeded
    ShowFolderAccess, // select the Folder Access section
};

enum class AlertButtonRole { Cancel, Destructive, Plain };

struct AlertButton
{
    QString title;
    AlertButtonRole role = AlertButtonRole::Plain;
    AlertAction action = AlertAction::None;
};

// One alert as it is shown: the texts are plain text, never markup. Buttons in display order.
struct AlertContent
{
    QString title;
    QString message;
    std::vector<AlertButton> buttons;
};

// What a confirmation names: the number of selected items and their total size in bytes, read
// from the view model's current selection each time the alert is shown.
struct CleanSelection
{
    std::int64_t count = 0;
    std::int64_t bytes = 0;
    // A project's install brings its own selected folders back: false when no project is among
    // them (node_modules only).
    bool isRestorable = true;
    // The caches' selected items whose deletion removes more than a cache (a tool, an
    // environment, a virtual machine, the unused volumes' data), in selection order.
    std::vector<NonCacheContent> nonCache {};
    // The selected node_modules folders that are a tool's global install, as the window names
    // them: deleting one takes the commands it provides away.
    QStringList globalInstalls = {};
    // The selected node_modules folders that an editor or tool installed in its own folder (not
    // global installs), named likewise. `count` holds both lists and the projects.
    QStringList toolInstalls = {};
};

namespace MainAlerts {

// Every alert, in the order they show.
const std::array<MainAlert, 6> &order();

// The first raised alert in display order; `raised` is indexed by that order.
std::optional<MainAlert> firstRaised(const std::array<bool, 6> &raised);

// The alert as shown now. A confirmation is built from the selection it would delete (the caches'
// confirmation names the size, and each selected item that is more than a cache with what must be
// installed or made again; with one selected it no longer speaks of caches alone;
// the node_modules one names each global install and what stops working without it);
// NoDiskAccess ignores `selection`.
AlertContent content(MainAlert alert, const CleanSelection &selection);

AlertContent noDiskAccess();

} // namespace MainAlerts
