#pragma once

#include "platform/SessionBusCheck.h"

#include <QDBusConnection>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

// Shows files and folders in the desktop's file manager. Two requests: select an item in its
// folder, or open a folder to show what it holds. Screens hold one through this interface so
// tests can record what they ask.
class FileManagerReveal
{
public:
    virtual ~FileManagerReveal() = default;
    // Shows the folder holding `path` with `path` selected (a file or a folder).
    virtual void selectItem(const std::string &path) = 0;
    // Shows the contents of the folder `path`.
    virtual void openFolder(const std::string &path) = 0;
};

// Asks the file manager over the session bus (org.freedesktop.FileManager1: ShowItems to select,
// ShowFolders to open) with the file URI of the path. Without a bus, without a file manager on
// it, or without an answer within the time limit, it opens a folder with the desktop's handler
// instead: the item's parent folder, or the folder itself. A file is never opened, and nothing
// goes through a shell. GUI thread; calls are asynchronous, so a slow file manager never stalls
// the window, and the session bus is reached on a background thread (a stalled bus would
// otherwise freeze the window at construction); until it answers, requests take the fallback,
// and so do all of them when the start-up check found the bus silent. Failures cost one log line
// (lcPlatform) and the fallback; callers learn nothing.
class DBusFileManagerReveal : public QObject, public FileManagerReveal
{
    Q_OBJECT

public:
    // Opens a folder URL with the desktop's handler. The application passes
    // QDesktopServices::openUrl; this library does not link the GUI module.
    using OpenFolder = std::function<void(const QUrl &folder)>;

    explicit DBusFileManagerReveal(OpenFolder openFolder, QObject *parent = nullptr);
    DBusFileManagerReveal(
        OpenFolder openFolder, SessionBusCheck::BusUse use, QObject *parent = nullptr);
    ~DBusFileManagerReveal() override;
    // Tests talk to a private bus and use short limits.
    DBusFileManagerReveal(const QDBusConnection &connection, OpenFolder openFolder,
        std::chrono::milliseconds timeLimit, QObject *parent = nullptr);

    void selectItem(const std::string &path) override;
    void openFolder(const std::string &path) override;

signals:
    // Each request ends here once: shown by the file manager, or handed to the fallback.
    void requestFinished(const QUrl &item, bool shownByFileManager);

private:
    struct Handoff;

    void connectInBackground();
    void ask(const QString &method, const QUrl &item, const QUrl &fallbackFolder);

    QDBusConnection m_connection;
    OpenFolder m_openFolder;
    std::chrono::milliseconds m_timeLimit;
    QString m_noBusReason; // why requests take the fallback while no bus is connected
    std::shared_ptr<Handoff> m_handoff; // shared with the connecting thread
};
