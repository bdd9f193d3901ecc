#pragma once

#include <chrono>
#include <functional>

// How one thread spent its recent stretch of work: on a CPU, or waiting. A thread that spent less
// than half of a stretch on a CPU was waiting: on the disk, or on a loaded machine for a CPU or a
// lock. One that spent less than a quarter on a CPU and read from the disk meanwhile was waiting
// on the disk: on a loaded machine a thread reading warm data is kept off the CPU too, but reads
// nothing. The stretch is short (2 ms), so work that waits on the disk is seen within a few
// reads; the wall clock is cheap to read and the thread's own clocks are read once a stretch.
// Used by its own thread only; each sits on a cache line of its own.
class alignas(64) CpuShare
{
public:
    // What the calling thread has read from the disk so far, in any unit that grows with the
    // reads. Tests give their own.
    using DiskReads = std::function<long()>;
    // The kernel's count of the calling thread's block reads.
    static long threadDiskReads();

    enum class Stretch {
        Unfinished, // no verdict yet
        OnCpu,
        OffCpu, // mostly off the CPU
        OnDisk, // mostly off the CPU, reading from the disk
    };

    static constexpr std::chrono::milliseconds StretchLength { 2 };

    void restart(const DiskReads &reads);
    // How the stretch that just ended went, once it is long enough; then a new one begins.
    Stretch look(const DiskReads &reads);

private:
    std::chrono::steady_clock::time_point m_wallStart;
    std::chrono::nanoseconds m_cpuStart {};
    long m_readsStart = 0;
};
