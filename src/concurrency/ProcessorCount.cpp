#include "concurrency/ProcessorCount.h"

#include <sched.h>

#include <cerrno>

#include <thread>
#include <vector>

int allowedProcessorCount()
{
    // A fixed cpu_set_t holds 1024 CPUs; larger machines need a mask sized to fit, so grow it
    // until the kernel accepts it.
    for (std::size_t cpus = CPU_SETSIZE; cpus <= 64 * 1024; cpus *= 2) {
        const std::size_t bytes = CPU_ALLOC_SIZE(cpus);
        std::vector<unsigned char> storage(bytes);
        auto *mask = reinterpret_cast<cpu_set_t *>(storage.data());
        if (::sched_getaffinity(0, bytes, mask) == 0) {
            const int count = CPU_COUNT_S(bytes, mask);
            return count > 0 ? count : 1;
        }
        if (errno != EINVAL)
            break;
    }
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware > 0 ? static_cast<int>(hardware) : 1;
}
