#pragma once

#include <QString>

class FileManagerReveal;
class SettingsStore;

// What the section screens need beyond the view model and the root-disk grant: the desktop's file
// manager, the settings they write, and the build's version. A missing service leaves its screens
// as placeholders. Plain value; the pointers are not owned and outlive every window.
struct SectionServices
{
    FileManagerReveal *fileManager = nullptr;
    SettingsStore *settings = nullptr;
    QString version;
    QString build;
};
