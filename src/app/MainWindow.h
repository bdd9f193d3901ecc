#pragma once

#include <QMainWindow>

class AppServices;
class MainView;
class QAction;

// One window of the program: the desktop's own frame (moving and resizing stay the window
// manager's), the menu bar and the window's root, MainView. It opens at 880 x 600 and cannot be
// made smaller than the main layout allows while that shows. Closing it deletes it with its
// state. GUI thread.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr QSize DefaultSize { 880, 600 };

    // `services` is not owned and outlives the window.
    explicit MainWindow(AppServices &services, QWidget *parent = nullptr);

    MainView *mainView() const { return m_mainView; }
    QAction *checkForUpdatesAction() const { return m_checkForUpdates; }
    QAction *newWindowAction() const { return m_newWindow; }

signals:
    // The root came on screen (not a restore from minimised): the moment for a background check.
    void rootAppeared();
    void checkForUpdatesRequested();
    void newWindowRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    MainView *m_mainView; // owned by the Qt parent
    QAction *m_checkForUpdates; // owned by the menu
    QAction *m_newWindow; // owned by the menu
};
