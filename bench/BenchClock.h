// Clocks and the memory figure of the window benchmarks, read from the Linux
// kernel. Plain C++: the launcher uses them without Qt.
#pragma once

#include <cstdint>
#include <vector>

namespace bench {

// CLOCK_MONOTONIC in nanoseconds: one time line for every process of a run,
// so a launcher and its child can be compared.
std::int64_t MonotonicNs();
// CPU time of the calling thread in nanoseconds.
std::int64_t ThreadCpuNs();
// CPU time of the whole process since it was started, loader included.
std::int64_t ProcessCpuNs();
// The peak resident memory of this process (VmHWM) in KiB; -1 where the
// kernel does not tell.
long PeakResidentKiB();

double Median(std::vector<double> samples);

// The resident memory of this process by mapping, largest first, on standard
// error: where the peak comes from.
void PrintMemoryMap();

} // namespace bench
