#include "analysis/WorkerThreads.h"

#include <system_error>
#include <thread>
#include <vector>

void runOnWorkerThreads(int count, const std::function<void(int)> &work)
{
    std::vector<std::thread> threads;
    if (count > 1)
        threads.reserve(static_cast<std::size_t>(count - 1));
    for (int index = 1; index < count; ++index) {
        try {
            threads.emplace_back(work, index);
        } catch (const std::system_error &) {
            break;
        }
    }
    work(0);
    for (std::thread &thread : threads)
        thread.join();
}
