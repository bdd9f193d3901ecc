#include "ui/tools/RecordWatcher.h"

RecordWatcher::RecordWatcher(QObject *parent)
    : QObject(parent)
{
}

QObject *RecordWatcher::freshReceiver()
{
    // Deleting the old receiver drops every connection to it in one step.
    m_receiver = std::make_unique<QObject>();
    return m_receiver.get();
}

void RecordWatcher::watch(const NodeModulesItemList &items)
{
    QObject *receiver = freshReceiver();
    for (const auto &item : items) {
        const auto report = [this] { onRecordChanged(); };
        connect(item.get(), &NodeModulesItem::sizeChanged, receiver, report);
        connect(item.get(), &NodeModulesItem::isSelectedChanged, receiver, report);
        connect(item.get(), &NodeModulesItem::lastModifiedChanged, receiver, report);
    }
}

void RecordWatcher::watch(const LargeFileItemList &items)
{
    QObject *receiver = freshReceiver();
    for (const auto &item : items)
        connect(
            item.get(), &LargeFileItem::isSelectedChanged, receiver, [this] { onRecordChanged(); });
}

void RecordWatcher::watch(const ProjectGarbageItemList &items)
{
    QObject *receiver = freshReceiver();
    for (const auto &item : items) {
        const auto report = [this] { onRecordChanged(); };
        connect(item.get(), &ProjectGarbageItem::sizeChanged, receiver, report);
        connect(item.get(), &ProjectGarbageItem::isSelectedChanged, receiver, report);
        connect(item.get(), &ProjectGarbageItem::lastModifiedChanged, receiver, report);
    }
}

void RecordWatcher::onRecordChanged()
{
    if (m_pauses > 0 || m_isPending)
        return;
    m_isPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_isPending = false;
            emit changed();
        },
        Qt::QueuedConnection);
}

RecordWatcher::Pause::Pause(RecordWatcher &watcher)
    : m_watcher(watcher)
{
    ++m_watcher.m_pauses;
}

RecordWatcher::Pause::~Pause()
{
    --m_watcher.m_pauses;
}
