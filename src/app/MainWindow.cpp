#include "app/MainWindow.h"

#include "app/MainView.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QShowEvent>

MainWindow::MainWindow(AppServices &services, QWidget *parent)
    : QMainWindow(parent)
    , m_mainView(new MainView(services, this))
{
    setObjectName(QStringLiteral("mainWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Quillbay"));
    setCentralWidget(m_mainView);

    QMenu *appMenu = menuBar()->addMenu(QStringLiteral("&Quillbay"));
    m_checkForUpdates = appMenu->addAction(QStringLiteral("Check for Updates\u2026"));
    m_checkForUpdates->setObjectName(QStringLiteral("checkForUpdatesAction"));
    connect(m_checkForUpdates, &QAction::triggered, this, &MainWindow::checkForUpdatesRequested);
    appMenu->addSeparator();
    m_newWindow = appMenu->addAction(QStringLiteral("New Window"));
    m_newWindow->setObjectName(QStringLiteral("newWindowAction"));
    m_newWindow->setShortcut(QKeySequence::New);
    connect(m_newWindow, &QAction::triggered, this, &MainWindow::newWindowRequested);
    QAction *close = appMenu->addAction(QStringLiteral("Close Window"));
    close->setShortcut(QKeySequence::Close);
    connect(close, &QAction::triggered, this, &QWidget::close);
    appMenu->addSeparator();
    QAction *quit = appMenu->addAction(QStringLiteral("Quit Quillbay"));
    quit->setShortcut(QKeySequence::Quit);
    quit->setMenuRole(QAction::QuitRole);
    connect(quit, &QAction::triggered, qApp, &QApplication::closeAllWindows);

    resize(DefaultSize);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        emit rootAppeared();
}
