#pragma once

#include <QString>

class SettingsStore;

// What the Settings section needs beyond the view model, the root-disk grant and the file
// manager: the settings it writes and the build's version. Without a store the section stays a
// placeholder. Plain value; the store is not owned and outlives every window.
struct SectionServices
{
    SettingsStore *settings = nullptr;
    QString version;
    QString build;
};
