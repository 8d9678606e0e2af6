// Clocks and the memory figure of the window benchmarks, read from the kernel.
#include "bench/BenchClock.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <utility>

namespace bench {

namespace {

std::int64_t ClockNs(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    // The cast comes before the multiplication so that the product is computed in 64 bits; 3 s and
    // 5 ns give 3000000005.
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

} // namespace

std::int64_t MonotonicNs() { return ClockNs(CLOCK_MONOTONIC); }

std::int64_t ThreadCpuNs() { return ClockNs(CLOCK_THREAD_CPUTIME_ID); }

std::int64_t ProcessCpuNs() { return ClockNs(CLOCK_PROCESS_CPUTIME_ID); }

// Both an unopened file and an absent or unreadable VmHWM line give -1. The launcher's Figure
// rejects values of zero or below, so the run then fails instead of skewing a median.
long PeakResidentKiB()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return -1;
    long kib = -1;
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) {
            if (std::sscanf(line + 6, "%ld", &kib) != 1)
                kib = -1;
            break;
        }
    }
    std::fclose(status);
    return kib;
}

// Takes a copy, so the sort leaves the caller's samples in order. No samples give 0.
double Median(std::vector<double> samples)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const std::size_t mid = samples.size() / 2;
    // Three samples give the one at index 1; four give the mean of those at 1 and 2.
    return samples.size() % 2 != 0 ? samples[mid] : (samples[mid - 1] + samples[mid]) / 2;
}

void PrintMemoryMap()
{
    std::FILE* smaps = std::fopen("/proc/self/smaps", "r");
    if (smaps == nullptr)
        return;
    std::vector<std::pair<long, std::string>> mappings;
    char line[1024];
    std::string name;
    while (std::fgets(line, sizeof line, smaps) != nullptr) {
        long kib = 0;
        // The Rss line follows its mapping's header, so name still holds the header read last.
        if (std::sscanf(line, "Rss: %ld kB", &kib) == 1) {
            mappings.emplace_back(kib, name);
        } else if ((line[0] >= '0' && line[0] <= '9') || (line[0] >= 'a' && line[0] <= 'f')) {
            // A mapping's header, "start-end perms offset dev inode  path";
            // the keys of its figures begin with capitals.
            const char* path = std::strchr(line, '/');
            const char* bracket = std::strchr(line, '[');
            // The path runs to the end of the line, newline included, so the fallback carries one
            // too and the next line strips either.
            name = path != nullptr ? path : bracket != nullptr ? bracket : "[anonymous]\n";
            name.erase(name.find_last_not_of('\n') + 1);
        }
    }
    std::fclose(smaps);
    // One file can be mapped in several pieces; pieces of 120 and 40 KiB become one entry of 160.
    std::map<std::string, long> byName;
    for (const auto& [kib, mapping] : mappings)
        byName[mapping] += kib;
    std::vector<std::pair<long, std::string>> sorted;
    for (const auto& [mapping, kib] : byName)
        sorted.emplace_back(kib, mapping);
    // Sorting through reverse iterators leaves the largest first.
    std::sort(sorted.rbegin(), sorted.rend());
    for (std::size_t i = 0; i < sorted.size() && i < 25; ++i)
        std::fprintf(stderr, "%8ld KiB  %s\n", sorted[i].first, sorted[i].second.c_str());
}

} // namespace bench
