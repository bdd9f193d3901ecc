#pragma once

#include <QList>
#include <QPointer>

class QObject;
class QWidget;

// The one screen a section (or a part of one) shows at a time, replaced as its flow changes
// state. Every router retires its old screen by this one rule: at once the screen is cut off from
// its sources (no signal of the view model, or of whatever stands for it, reaches the screen or
// anything inside it again), hidden and taken out of the layout; it is deleted only once control
// is back in the event loop, since the click that replaced it may still be running inside it
// (a start, stop or dismiss runs in its button's click handler, and the view model changes state
// before the handler returns). GUI thread only.
class ScreenSlot
{
public:
    // Lays the screens out in `host` (a margin-free column it sets as host's layout). `host`
    // owns this slot and every screen; `sources` (not owned) outlive the host.
    ScreenSlot(QWidget *host, QList<const QObject *> sources);
    ScreenSlot(const ScreenSlot &) = delete;
    ScreenSlot &operator=(const ScreenSlot &) = delete;

    QWidget *current() const { return m_current; }
    // Retires the current screen and shows `next` in its place; `next` becomes host's child.
    void replace(QWidget *next);
    // Deletes the current screen and those still waiting to go, now: for a host whose screens
    // must go before something they use.
    void deleteAll();

private:
    void retire(QWidget *screen);

    QWidget *m_host; // not owned; owns this slot
    QList<const QObject *> m_sources; // not owned
    QWidget *m_current = nullptr; // owned by m_host
    QList<QPointer<QWidget>> m_retired; // owned by m_host until the event loop deletes them
};
