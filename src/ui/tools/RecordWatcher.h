#pragma once

#include "model/LargeFileItem.h"
#include "model/NodeModulesItem.h"
#include "model/ProjectGarbageItem.h"

#include <QObject>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

// Hears the changes (size, date, selection) of the records a screen shows in view and reports
// them as one `changed` per turn of the event loop, however many changed, so the screen repaints
// and recomputes its sums once. Screens watch only the rows in view: a connection per record
// costs more than a walk over a hundred thousand records, and the screens themselves make every
// other change (selection walks, row clicks), recomputing once each time. While a Pause lives,
// changes are not reported at all. GUI thread only.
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

// The summed size of the selected records of `items` and whether any is selected. One pass that
// copies no record reference: a selection walk over a hundred thousand records recomputes this
// once, and each copied reference would touch one more cache line per record.
template <typename List> std::pair<std::int64_t, bool> selectedSum(const List &items)
{
    std::int64_t size = 0;
    bool any = false;
    for (const auto &item : items) {
        if (item->isSelected()) {
            size += item->size();
            any = true;
        }
    }
    return { size, any };
}

template <typename List> bool hasSelected(const List &items)
{
    return std::any_of(
        items.begin(), items.end(), [](const auto &item) { return item->isSelected(); });
}
