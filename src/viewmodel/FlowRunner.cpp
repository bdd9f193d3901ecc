#include "viewmodel/FlowRunner.h"

#include "concurrency/WorkerPool.h"
#include "viewmodel/Executor.h"

#include <QMetaObject>
#include <QObject>

#include <memory>
#include <mutex>

namespace {

// What the GUI thread runs for one post. Qt's event queue orders a post before its call with a
// lock of its own, which ThreadSanitizer cannot see (Qt is not built with it); it would take the
// call's reading of what the post made, and the freeing of what Qt allocated for it, for races. The
// poster holds `order` across the whole post, Qt's allocations included, and the call takes it
// once before it runs: an order ThreadSanitizer follows, and which the post had anyway. Only the
// call takes it, never the destructor, which may run on the posting thread (Qt drops its own
// reference there last when the call ran first). Costs one free lock per event.
struct QueuedCall
{
    std::shared_ptr<std::mutex> order;
    std::function<void()> call;

    void operator()() const
    {
        {
            std::lock_guard afterThePost(*order);
        }
        call();
    }
};

} // namespace

// The one door from workers to the GUI thread. Once closed (the runner shut down), posts are
// dropped, and calls already queued find it closed when they arrive and do nothing.
struct FlowRunner::Inbox
{
    explicit Inbox(QObject *target)
        : receiver(target)
    {
    }

    // Any thread. The lock keeps the receiver alive while the call is queued: close() waits
    // only for a post under way, never for GUI work.
    void post(std::function<void()> call)
    {
        std::lock_guard lock(*mutex);
        if (!receiver)
            return;
        QMetaObject::invokeMethod(
            receiver, QueuedCall { mutex, std::move(call) }, Qt::QueuedConnection);
    }

    // GUI thread.
    void close()
    {
        std::lock_guard lock(*mutex);
        receiver = nullptr;
        open = false;
    }

    const std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
    QObject *receiver; // guarded by mutex; null once closed
    bool open = true; // read and written on the GUI thread only
};

void FlowRunner::Events::post(std::function<void()> apply) const
{
    m_inbox->post([inbox = m_inbox, runner = m_runner, lane = m_lane, generation = m_generation,
                      apply = std::move(apply)] {
        if (inbox->open && runner->isCurrent(lane, generation))
            apply();
    });
}

FlowRunner::FlowRunner(QObject *receiver, Executor *executor)
    : m_inbox(std::make_shared<Inbox>(receiver))
    , m_executor(executor)
{
    for (std::size_t i = 0; i < LaneCount; ++i)
        m_runs[i].lane = static_cast<Lane>(i);
}

FlowRunner::~FlowRunner()
{
    shutdown();
}

FlowRunner::Run FlowRunner::begin(Lane lane)
{
    Run &run = m_runs[static_cast<std::size_t>(lane)];
    abandon(run);
    run.token = std::make_shared<CancellationToken>();
    run.tag = std::make_shared<RunTag>();
    return run;
}

void FlowRunner::stop(Lane lane)
{
    abandon(m_runs[static_cast<std::size_t>(lane)]);
}

void FlowRunner::abandon(Run &run)
{
    if (run.token)
        run.token->cancel();
    if (run.tag)
        m_executor->abandon(run.tag);
    ++run.generation;
}

bool FlowRunner::isCurrent(Lane lane, quint64 generation) const
{
    return m_inbox->open && current(lane).generation == generation;
}

void FlowRunner::run(
    const Run &run, std::function<void(const Events &)> work, std::function<void()> release)
{
    const quint64 id = ++m_nextRelease;
    if (release)
        m_releases.emplace(id, std::move(release));
    Events events;
    events.m_inbox = m_inbox;
    events.m_runner = this;
    events.m_lane = run.lane;
    events.m_generation = run.generation;
    m_executor->post(
        [events, work = std::move(work), inbox = m_inbox, runner = this, id] {
            work(events);
            // Not tied to the generation: access taken for a run is given back however it ended.
            inbox->post([inbox, runner, id] {
                if (inbox->open)
                    runner->release(id);
            });
        },
        run.tag);
}

void FlowRunner::release(quint64 id)
{
    const auto found = m_releases.find(id);
    if (found == m_releases.end())
        return;
    const std::function<void()> owed = std::move(found->second);
    m_releases.erase(found);
    owed();
}

void FlowRunner::shutdown()
{
    if (!m_inbox->open)
        return;
    m_inbox->close();
    for (Run &run : m_runs)
        abandon(run);
    auto owed = std::move(m_releases);
    m_releases.clear();
    for (auto &[id, release] : owed)
        release();
}
