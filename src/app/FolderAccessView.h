#pragma once

#include "model/ExcludedPath.h"
#include "model/GrantedFolder.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <optional>
#include <string>

class DarkBottomBar;
class FileManagerReveal;
class FolderAccessManager;
class QLabel;
class QVBoxLayout;

// The Folder Access section: the granted folders and the excluded directories, each as a list of
// rows or an empty-state box, and a bottom bar with the counts and the two folder dialogs. It
// keeps no list of its own: it redraws from the manager whenever a list changes, and every change
// goes through the manager, which saves it at once. Removing an entry asks first (one pending
// entry per list, as a copy); only "Remove" removes, and exactly the entry asked about.
// GUI thread; built anew each time the section is chosen, so nothing is pending then.
class FolderAccessView : public QWidget
{
    Q_OBJECT

public:
    // `manager` and `reveal` are not owned and outlive the view. `home` is the folder shown as
    // "~" in the rows.
    FolderAccessView(FolderAccessManager &manager, FileManagerReveal &reveal, std::string home,
        QWidget *parent = nullptr);
    ~FolderAccessView() override;

    // "<granted> granted, <excluded> excluded".
    static QString countsText(std::size_t granted, std::size_t excluded);
    static QString removeFolderMessage(const GrantedFolder &folder);
    static QString removeExclusionMessage(const ExcludedPath &excludedPath);

    const std::optional<GrantedFolder> &folderToRemove() const { return m_folderToRemove; }
    const std::optional<ExcludedPath> &exclusionToRemove() const { return m_exclusionToRemove; }
    // The confirmation on screen, if any.
    QMessageBox *confirmation() const { return m_confirmation.data(); }
    QLabel *countsLabel() const { return m_counts; }

    // What a row's remove button does: keep the entry and ask.
    void askToRemoveFolder(const GrantedFolder &folder);
    void askToRemoveExclusion(const ExcludedPath &excludedPath);

private:
    void showGrantedFolders();
    void showExcludedPaths();
    void showCounts();
    void finishFolderRemoval(bool confirmed);
    void finishExclusionRemoval(bool confirmed);

    FolderAccessManager &m_manager;
    FileManagerReveal &m_reveal;
    std::string m_home;
    std::optional<GrantedFolder> m_folderToRemove;
    std::optional<ExcludedPath> m_exclusionToRemove;
    QVBoxLayout *m_grantedList; // owned by its section widget
    QVBoxLayout *m_excludedList; // owned by its section widget
    DarkBottomBar *m_bar; // owned by this widget
    QLabel *m_counts; // owned by the bottom bar
    QPointer<QMessageBox> m_confirmation; // a child of this view while shown
};
