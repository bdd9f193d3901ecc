#pragma once

#include "platform/SettingsStore.h"

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>

class DiskAccessManager;
class FolderAccessManager;
class QComboBox;
class QVBoxLayout;
class RoundedCard;

// One choice of the Large Files minimum size: its label and the mebibytes stored for it.
struct MinimumSizeOption
{
    const char *label;
    std::int64_t value;
};

namespace SettingsTexts {

// "10 MB" ... "1 GB", in menu order.
const std::array<MinimumSizeOption, 6> &minimumSizeOptions();

// The minimum size the Large Files scan uses for what is stored under "largeFilesMinSizeMB":
// a whole number of MiB from 1 to the view model's limit, else 100 (also when nothing is stored).
std::int64_t effectiveMinimumSize(const std::optional<SettingsValue> &stored);

// The menu row marked for the stored value: the option of the effective size, or none when that
// size is a valid one no option offers.
std::optional<int> markedMinimumSizeOption(const std::optional<SettingsValue> &stored);

// A minimum size as the menu names it: "1 GB" for 1024 MiB and its whole multiples, else "75 MB".
QString minimumSizeLabel(std::int64_t mebibytes);

// "<version> (<build>)", each part falling back to "1.0" and "1" when the build knows none.
QString versionString(const QString &version, const QString &build);

} // namespace SettingsTexts

// The Settings section: three cards. "Scan Settings" holds the Large Files minimum size, written
// to the settings the moment it is chosen; "Disk Access" follows the root-disk grant live, grants
// it through the disk dialog and revokes it after a confirmation; "About" shows the version and
// what the program promises about deleting. GUI thread; built anew each time the section is
// chosen, so no confirmation is pending then.
class SettingsView : public QWidget
{
    Q_OBJECT

public:
    // The managers and the store are not owned and outlive the view. `version` and `build` are
    // the build's own (empty: unknown).
    SettingsView(DiskAccessManager &diskAccessManager, FolderAccessManager &folderAccessManager,
        SettingsStore &settings, const QString &version, const QString &build,
        QWidget *parent = nullptr);
    ~SettingsView() override;

    static const QString LargeFilesMinSizeKey; // "largeFilesMinSizeMB"

    QComboBox *minimumSizePicker() const { return m_picker; }
    bool showResetConfirmation() const { return m_showResetConfirmation; }
    QMessageBox *confirmation() const { return m_confirmation.data(); }

private:
    QWidget *scanSettingsSection();
    QWidget *diskAccessSection();
    QWidget *aboutSection();
    void showDiskAccess();
    void showStoredMinimumSize();
    void setShowResetConfirmation(bool show);

    DiskAccessManager &m_diskAccess;
    FolderAccessManager &m_folderAccess; // handed in by the main window; nothing of it shows here
    SettingsStore &m_settings;
    QString m_version;
    QString m_build;
    bool m_showResetConfirmation = false;
    QComboBox *m_picker = nullptr; // owned by its card
    int m_extraSizeRow = 0; // the row of a stored size no option offers, while it shows
    QVBoxLayout *m_diskRows = nullptr; // owned by the disk card
    QPointer<QMessageBox> m_confirmation; // a child of this view while shown
};
