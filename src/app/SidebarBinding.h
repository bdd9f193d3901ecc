#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QTimer>

class ScannerViewModel;
class Sidebar;

// Keeps a Sidebar in step with a window's view model: the selection at once, the badges from
// every value they read (flow states, result lists, each listed item's size, the list filters,
// the paths the last cleanings removed, the disk analysis, the granted folders). A burst of
// changes, such as thousands of sizes arriving, costs one recomputation in the next turn of the
// event loop. Clicked rows write the view model's selection. GUI thread; both are not owned and
// outlive the binding.
class SidebarBinding : public QObject
{
    Q_OBJECT

public:
    SidebarBinding(ScannerViewModel *viewModel, Sidebar *sidebar, QObject *parent = nullptr);

    // Recomputes the badges now (the binding does it by itself in the next event-loop turn).
    void refresh();

private:
    void scheduleRefresh();
    void watchItems();

    ScannerViewModel *m_viewModel; // not owned
    Sidebar *m_sidebar; // not owned
    QTimer m_pending;
    QList<QMetaObject::Connection> m_itemConnections;
    bool m_itemsChanged = false; // the watched lists changed since the last refresh
};
