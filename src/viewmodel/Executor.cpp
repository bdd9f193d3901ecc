#include "viewmodel/Executor.h"

#include <QThread>

ThreadPoolExecutor::ThreadPoolExecutor(int maxThreads)
{
    m_pool.setMaxThreadCount(maxThreads > 0 ? maxThreads : QThread::idealThreadCount());
}

ThreadPoolExecutor::~ThreadPoolExecutor()
{
    m_pool.waitForDone();
}

void ThreadPoolExecutor::post(std::function<void()> job)
{
    m_pool.start(std::move(job));
}
