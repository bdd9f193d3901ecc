#include "concurrency/CpuShare.h"

#include <sys/resource.h>

#include <ctime>

namespace {

std::chrono::nanoseconds threadCpuTime()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

} // namespace

long CpuShare::threadDiskReads()
{
    rusage usage {};
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_inblock; // 512-byte units
}

void CpuShare::restart(const DiskReads &reads)
{
    m_wallStart = std::chrono::steady_clock::now();
    m_cpuStart = threadCpuTime();
    m_readsStart = reads();
}

CpuShare::Stretch CpuShare::look(const DiskReads &reads)
{
    const auto wall = std::chrono::steady_clock::now() - m_wallStart;
    if (wall < StretchLength)
        return Stretch::Unfinished;
    const auto cpu = threadCpuTime() - m_cpuStart;
    const bool onDisk = 4 * cpu < wall && reads() > m_readsStart;
    restart(reads);
    return onDisk ? Stretch::OnDisk : 2 * cpu < wall ? Stretch::OffCpu : Stretch::OnCpu;
}
