#pragma once

// The number of CPUs this process may run on: its affinity mask (taskset, cgroup cpusets), not
// the machine's total. At least 1. Safe on any thread; reads the mask at every call.
int allowedProcessorCount();
