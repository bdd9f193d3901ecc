#pragma once

#include "concurrency/CancellationToken.h"
#include "concurrency/WorkerPool.h"
#include "model/FileSizeCalculator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

// Holds, before it enters `folder`, every walk a sizing started under a stop signal of its own
// (the time-limited measurements on the pool) until the test opens the gate. A walk that polls
// `callersToken` itself passes at once: so while the gate is shut, whatever reads `folder` was
// walked where the caller's thread waits for it, out of reach of any limit. Installed as the walk
// observer while it lives; at its end it opens and waits until the pool is idle, so no walk
// outlives the test: declare it before a mount that may hold walks, which then goes first.
class PoolWalkGate
{
public:
    PoolWalkGate(std::string folder, const CancellationToken &callersToken)
        : m_gate(std::make_shared<Gate>(std::move(folder), callersToken))
    {
        FileSizeCalculator::setWalkObserver(m_gate);
    }
    ~PoolWalkGate()
    {
        open();
        EXPECT_TRUE(WorkerPool::shared().waitForIdle(std::chrono::seconds(60)));
        FileSizeCalculator::setWalkObserver(nullptr);
    }
    PoolWalkGate(const PoolWalkGate &) = delete;
    PoolWalkGate &operator=(const PoolWalkGate &) = delete;

    void open() { m_gate->open(); }

private:
    class Gate : public FileSizeCalculator::WalkObserver
    {
    public:
        Gate(std::string folder, const CancellationToken &callersToken)
            : m_folder(std::move(folder))
            , m_callersToken(callersToken)
        {
        }

        void beforeEntry(const DirectoryWalk::Entry &entry, const CancellationToken &stop) override
        {
            if (entry.kind != DirectoryWalk::Kind::Directory || entry.path != m_folder
                || &stop == &m_callersToken)
                return;
            std::unique_lock lock(m_lock);
            m_changed.wait(lock, [this] { return m_open.load(); });
        }

        void open()
        {
            {
                std::lock_guard guard(m_lock);
                m_open = true;
            }
            m_changed.notify_all();
        }

    private:
        std::string m_folder;
        const CancellationToken &m_callersToken;
        std::mutex m_lock;
        std::condition_variable m_changed;
        std::atomic<bool> m_open { false };
    };

    std::shared_ptr<Gate> m_gate;
};
