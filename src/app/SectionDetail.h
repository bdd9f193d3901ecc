#pragma once

#include "app/SectionServices.h"
#include "viewmodel/SidebarSection.h"

#include <QWidget>

#include <optional>

class DiskAccessManager;
class FileManagerReveal;
class ScannerViewModel;

// The screen of the selected section, built anew each time the section is chosen; none selected
// gives the "Select a section" page. Folder Access without a file manager and Settings without a
// settings store (windows built without them, as some tests build theirs) show a placeholder
// naming the section. Transparent over the detail area's background. GUI thread.
// `reveal` (not owned, may be null) shows rows in the file manager.
QWidget *buildSectionDetail(std::optional<SidebarSection> section, ScannerViewModel &viewModel,
    DiskAccessManager &diskAccess, FileManagerReveal *reveal, const SectionServices &services,
    QWidget *parent);

// What the detail area shows when no section is selected: the sidebar symbol over
// "Select a section".
class DetailPlaceholder : public QWidget
{
    Q_OBJECT

public:
    explicit DetailPlaceholder(QWidget *parent = nullptr);
};

// Stands in for a section screen whose services are missing: the section's icon and title.
class SectionPlaceholder : public QWidget
{
    Q_OBJECT

public:
    SectionPlaceholder(SidebarSection section, QWidget *parent = nullptr);
};
