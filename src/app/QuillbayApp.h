#pragma once

#include "app/AppDelegate.h"
#include "app/SoftwareUpdate.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

class AppServices;
class MainWindow;

// The program: the launch steps, then the windows. Every window gets its own root; all share the
// process's services and its one update check. The process ends when its last window closes:
// Linux has no dock from which a program without a window could be reached again. GUI thread.
class QuillbayApp : public QObject
{
    Q_OBJECT

public:
    // `services` is not owned and outlives the program object. `prompter` absent: message boxes.
    // `updaterFactory` absent: the update controller of this build.
    explicit QuillbayApp(AppServices &services, UpdatePrompter *prompter = nullptr,
        SoftwareUpdate::ControllerFactory updaterFactory = {}, QObject *parent = nullptr);
    ~QuillbayApp() override;

    // The delegate's launch steps, then the first window, shown.
    void launch();
    // A new window with a fresh root, shown.
    MainWindow *openWindow();

    // The windows on screen, oldest first.
    QList<MainWindow *> windows() const;
    SoftwareUpdate &softwareUpdate() { return m_update; }

private:
    AppServices &m_services;
    AppDelegate m_delegate;
    std::unique_ptr<UpdatePrompter> m_ownPrompter;
    SoftwareUpdate m_update;
    QList<QPointer<MainWindow>> m_windows;
};
