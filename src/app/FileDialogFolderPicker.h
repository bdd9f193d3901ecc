#pragma once

#include "platform/FolderPicker.h"

class QFileDialog;
class QWidget;

// The folder-choice dialog of the access managers: Qt's own QFileDialog (not the desktop's, which
// cannot choose several folders), run modally on the GUI thread over the active window. It only
// chooses folders and can create none (read-only), and it returns absolute paths as bytes.
class FileDialogFolderPicker : public FolderPicker
{
public:
    std::optional<std::vector<std::string>> chooseFolders(
        const FolderPickerRequest &request) override;

    // Sets `dialog` up for `request`; separate so tests can check the set-up without a modal loop.
    static void configure(QFileDialog &dialog, const FolderPickerRequest &request);
    // The dialog's chosen paths as the interface promises them: absolute, no trailing "/".
    static std::vector<std::string> chosenFolders(const QFileDialog &dialog);
};
