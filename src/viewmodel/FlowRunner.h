#pragma once

#include "concurrency/CancellationToken.h"

#include <QtGlobal>

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>

class Executor;
class QObject;

// What the view model runs on workers: each flow's scan and, for the five that clean, its
// cleaning, which a stop of the scan never touches.
enum class Lane {
    CacheScan,
    CacheCleaning,
    NodeModulesScan,
    NodeModulesCleaning,
    ProjectScan,
    ProjectCleaning,
    LargeFileScan,
    LargeFileCleaning,
    DuplicateScan,
    DuplicateCleaning,
    DiskAnalysis,
};
inline constexpr std::size_t LaneCount = 11;

// Runs the work of the view model's flows on the shared executor and brings its results back to
// the GUI thread as queued calls with the view model as context, so nothing arrives after the view
// model is gone. Each lane has a generation: a start or a stop begins a new one, and an event of an
// older generation is dropped on arrival, so a stopped or superseded run never touches the flow
// again. Stopping never waits for a worker: a worker stuck in the kernel is abandoned with
// its token cancelled. The runner lives on the GUI thread; only Events::post is called elsewhere.
class FlowRunner
{
    struct Inbox;

public:
    struct Run
    {
        Lane lane = Lane::CacheScan;
        quint64 generation = 0;
        std::shared_ptr<CancellationToken> token;
    };

    // How one run's worker sends its results to the GUI thread. Copyable, any thread, never
    // blocks on the GUI thread.
    class Events
    {
    public:
        // `apply` runs on the GUI thread, in posting order, if the run is still its lane's
        // current one by then; otherwise it is dropped unrun.
        void post(std::function<void()> apply) const;

    private:
        friend class FlowRunner;
        std::shared_ptr<Inbox> m_inbox;
        const FlowRunner *m_runner
            = nullptr; // read on the GUI thread only, while the inbox is open
        Lane m_lane = Lane::CacheScan;
        quint64 m_generation = 0;
    };

    // `receiver` is the view model: the context of every queued call. Neither is owned.
    FlowRunner(QObject *receiver, Executor *executor);
    ~FlowRunner();
    FlowRunner(const FlowRunner &) = delete;
    FlowRunner &operator=(const FlowRunner &) = delete;

    // A new run of `lane` with a fresh token. The previous run's token is cancelled and its
    // events are dropped from now on.
    Run begin(Lane lane);
    // Ends the current run without starting another: its token is cancelled, its later events
    // are dropped. Returns at once.
    void stop(Lane lane);
    bool isCurrent(Lane lane, quint64 generation) const;
    const Run &current(Lane lane) const { return m_runs[static_cast<std::size_t>(lane)]; }

    // Runs `work` on a worker with the run's Events. `release` runs on the GUI thread exactly once:
    // when `work` has returned (whatever became of the run meanwhile), or at shutdown if it has
    // not returned by then. The flows end their scoped access there.
    void run(const Run &run, std::function<void(const Events &)> work,
        std::function<void()> release = {});

    // Cancels every run, drops every event still on its way and runs the releases still owed.
    // Returns at once; what abandoned workers send later is dropped. Idempotent.
    void shutdown();

    std::size_t pendingReleases() const { return m_releases.size(); }

private:
    void release(quint64 id);

    std::shared_ptr<Inbox> m_inbox;
    Executor *m_executor; // not owned; outlives every view model
    std::array<Run, LaneCount> m_runs;
    std::map<quint64, std::function<void()>> m_releases;
    quint64 m_nextRelease = 0;
};
