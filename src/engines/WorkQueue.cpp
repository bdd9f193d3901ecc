#include "engines/WorkQueue.h"

int defaultWorkerCount()
{
    const unsigned count = std::thread::hardware_concurrency();
    return count > 0 ? static_cast<int>(count) : 4;
}
