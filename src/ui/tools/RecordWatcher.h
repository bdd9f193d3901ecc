#pragma once

#include "model/LargeFileItem.h"
#include "model/NodeModulesItem.h"
#include "model/ProjectGarbageItem.h"

#include <QObject>

#include <memory>

// Hears every change of the records a screen lists (size, date, selection) and reports them as
// one `changed` per turn of the event loop, however many records changed: a screen recomputes
// its sums once, not once per record. While a Pause lives, changes are not reported at all; the
// screen that paused (a selection walk, a row click) recomputes once itself. GUI thread only.
class RecordWatcher : public QObject
{
    Q_OBJECT
public:
    explicit RecordWatcher(QObject *parent = nullptr);

    // Replaces the watched records with `items`.
    void watch(const NodeModulesItemList &items);
    void watch(const LargeFileItemList &items);
    void watch(const ProjectGarbageItemList &items);

    class Pause
    {
    public:
        explicit Pause(RecordWatcher &watcher);
        ~Pause();
        Pause(const Pause &) = delete;
        Pause &operator=(const Pause &) = delete;

    private:
        RecordWatcher &m_watcher;
    };

signals:
    void changed();

private:
    QObject *freshReceiver();
    void onRecordChanged();

    std::unique_ptr<QObject> m_receiver; // holds the connections; replaced to drop them all
    bool m_isPending = false;
    int m_pauses = 0;
};

// Sets every record of `items` to `selected`, in list order. A record that already holds the
// value notifies nobody.
template <typename List> void setAllSelected(const List &items, bool selected)
{
    for (const auto &item : items)
        item->setSelected(selected);
}
