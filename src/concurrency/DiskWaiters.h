#pragma once

// Threads run beyond the CPU budget, on slots the pool lends, while work waits on the disk (seen
// by CpuShare): a cold tree is read at the disk's pace only when more reads are asked for at once
// than there are CPUs, while warm work never pays for threads it cannot use. Every such thread in
// the process, whichever walk or queue admitted it, shares one allowance.
namespace DiskWaiters {

// Such threads per thread of the shared pool's budget.
constexpr int PerBudgetedThread = 3;

// One more such thread, within the process's allowance; false when it is used up. Each claim is
// released once its thread ends.
bool claim();
void release();

} // namespace DiskWaiters
