#include "app/QuillbayApp.h"

#include "app/AppServices.h"
#include "app/MainWindow.h"
#include "platform/BuildInfo.h"

#include <QApplication>

namespace {

std::unique_ptr<UpdatePrompter> defaultPrompter(UpdatePrompter *given)
{
    if (given)
        return nullptr;
    return std::make_unique<MessageBoxUpdatePrompter>(BuildInfo::current().version);
}

} // namespace

QuillbayApp::QuillbayApp(AppServices &services, UpdatePrompter *prompter,
    SoftwareUpdate::ControllerFactory updaterFactory, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_delegate(services.settings(), services.analytics())
    , m_ownPrompter(defaultPrompter(prompter))
    , m_update(prompter ? prompter : m_ownPrompter.get(), std::move(updaterFactory))
{
    QApplication::setQuitOnLastWindowClosed(true);
}

QuillbayApp::~QuillbayApp()
{
    for (const QPointer<MainWindow> &window : std::as_const(m_windows))
        delete window.data();
}

void QuillbayApp::launch()
{
    m_delegate.applicationWillFinishLaunching();
    openWindow();
}

MainWindow *QuillbayApp::openWindow()
{
    auto *window = new MainWindow(m_services);
    connect(window, &MainWindow::rootAppeared, &m_update, &SoftwareUpdate::launchUpdateCheck);
    connect(
        window, &MainWindow::checkForUpdatesRequested, &m_update, &SoftwareUpdate::checkForUpdates);
    connect(window, &MainWindow::newWindowRequested, this, [this] { openWindow(); });
    m_windows.removeAll(nullptr);
    m_windows.append(window);
    window->show();
    return window;
}

QList<MainWindow *> QuillbayApp::windows() const
{
    QList<MainWindow *> open;
    for (const QPointer<MainWindow> &window : m_windows) {
        // A closed window is hidden at once and deleted a moment later.
        if (window && window->isVisible())
            open.append(window);
    }
    return open;
}
