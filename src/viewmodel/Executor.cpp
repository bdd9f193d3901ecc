#include "viewmodel/Executor.h"

#include "concurrency/WorkerPool.h"

ThreadPoolExecutor::ThreadPoolExecutor(int maxThreads)
    : m_maxThreads(maxThreads > 0 ? maxThreads : WorkerPool::shared().budget())
    , m_jobs(m_maxThreads, [](std::function<void()> &job) { job(); })
{
}

ThreadPoolExecutor::~ThreadPoolExecutor()
{
    m_jobs.finish();
}

void ThreadPoolExecutor::post(std::function<void()> job)
{
    m_jobs.push(std::move(job));
}
