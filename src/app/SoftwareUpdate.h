#pragma once

#include "platform/Appcast.h"
#include "platform/UpdateController.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QMessageBox;
class QWidget;

// One message about an update check, as the user reads it: plain text, never markup.
struct UpdateMessage
{
    QString title;
    QString text;
    QString informativeText;
};

namespace UpdateMessages {
// A newer release was found; `runningVersion` is this build's version.
UpdateMessage updateAvailable(const AppcastRelease &release, const QString &runningVersion);
UpdateMessage upToDate(const QString &runningVersion);
UpdateMessage checkFailed(const UpdateCheckFailure &failure);
} // namespace UpdateMessages

// Shows the answers of an update check. The real one uses message boxes; tests record.
class UpdatePrompter
{
public:
    virtual ~UpdatePrompter() = default;
    virtual void showUpdateAvailable(const AppcastRelease &release) = 0;
    virtual void showUpToDate() = 0;
    virtual void showCheckFailed(const UpdateCheckFailure &failure) = 0;
};

// Message boxes over the active window, one at a time: a new answer replaces the box still
// showing, so repeated checks never stack boxes. "View Release Page" opens the release's HTTPS
// page in the browser; nothing is downloaded. GUI thread; boxes never block the event loop.
class MessageBoxUpdatePrompter : public UpdatePrompter
{
public:
    using UrlOpener = std::function<bool(const QUrl &)>;

    // `opener` defaults to QDesktopServices::openUrl.
    explicit MessageBoxUpdatePrompter(QString runningVersion, UrlOpener opener = {});
    ~MessageBoxUpdatePrompter() override;

    void showUpdateAvailable(const AppcastRelease &release) override;
    void showUpToDate() override;
    void showCheckFailed(const UpdateCheckFailure &failure) override;

    // The box now showing, if any (tests press its buttons).
    QMessageBox *currentBox() const;

private:
    QMessageBox *replaceBox(const UpdateMessage &message);

    QString m_runningVersion;
    UrlOpener m_opener;
    QPointer<QMessageBox> m_box; // deletes itself when closed
};

// The program's side of the update check: the one update controller of the process, created on
// first use by whichever comes first, a window's background check or the menu command, and kept
// for the life of the process; its answers go to the prompter. GUI thread.
class SoftwareUpdate : public QObject
{
    Q_OBJECT

public:
    using ControllerFactory = std::function<UpdateController *(QObject *parent)>;

    // `prompter` is not owned and outlives this object. `factory` defaults to a controller with
    // this build's settings.
    explicit SoftwareUpdate(
        UpdatePrompter *prompter, ControllerFactory factory = {}, QObject *parent = nullptr);

    UpdateController *sharedUpdaterController();
    bool hasController() const { return m_controller != nullptr; }

    // A check that stays silent unless it finds an update: each time a window comes on screen.
    void launchUpdateCheck();
    // "Check for Updates…": always answers, also right after a background check.
    void checkForUpdates();

private:
    UpdatePrompter *m_prompter; // not owned
    ControllerFactory m_factory;
    UpdateController *m_controller = nullptr; // our Qt child, created on first use
};
