#pragma once

#include <QString>

#include <optional>
#include <string>
#include <vector>

// How one folder-choice dialog looks and what it allows. Only folders can be chosen, and new
// folders cannot be made from it.
struct FolderPickerRequest
{
    QString title; // empty: the dialog's own title
    QString message; // shown above the folder list
    QString prompt; // the accept button's text; empty: the dialog's own
    std::optional<std::string> startFolder; // absent: the dialog's own choice
    bool allowsMultipleSelection = false;
    bool showsHiddenFiles = false;
};

// The folder-choice dialog the access managers show. The real one wraps Qt's own QFileDialog and
// runs modally on the GUI thread; tests script the answers. A confirmed choice gives the chosen
// folders as absolute paths, in the dialog's order, without a trailing "/" (except "/" itself).
class FolderPicker
{
public:
    virtual ~FolderPicker() = default;

    // Absent when the user cancelled or closed the dialog.
    virtual std::optional<std::vector<std::string>> chooseFolders(
        const FolderPickerRequest &request)
        = 0;
};
