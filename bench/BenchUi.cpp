// The window benchmarks, each figure as a ratio to its floor measured in the
// same run:
//
//   start-up  process start to the splash window's first painted frame, against
//             a Qt Widgets program that paints one window of the splash window's
//             size and writes one line of text in its font (bench_floor --text):
//             the least a program that shows text in its first frame does; target
//             1.2x. The bare window (bench_floor, no text) is printed beside it;
//   memory    peak resident memory with every window created and a quiz played
//             (bench_program), against the same window writing text; target 1.3x;
//   NEXT      thread CPU time of Button2Click, one press of NEXT, against decoding
//             one kana picture alone (bench_program --next); target 3x. The same
//             press with the repaint that follows it is printed beside it.
//
//   bench_ui [runs] [next-samples]      (defaults 31 and 400; 5 100 for a quick look)
//
// Process start is the launcher's monotonic clock read just before the child
// is spawned; the child reports the same clock at its first painted frame.
// The programs run alternately, after one unmeasured run of each, and the
// medians are compared. Exit status 0 when all three figures meet their
// targets, 1 when one misses, 2 when the measuring itself failed.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchClock.h"

extern char** environ;

namespace {

struct ChildRun {
    std::int64_t spawnedAt = 0;
    std::map<std::string, long long> figures;
};

std::string OwnDirectory()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        throw std::runtime_error("cannot find the benchmark programs");
    std::string exe(path, static_cast<std::size_t>(length));
    return exe.substr(0, exe.rfind('/'));
}

// Runs a program with its standard output on a pipe and reads the lines
// "key value" it reports.
ChildRun Run(const std::string& program, const std::vector<std::string>& arguments)
{
    int out[2];
    if (pipe(out) != 0)
        throw std::runtime_error("pipe failed");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    ChildRun run;
    pid_t pid = 0;
    run.spawnedAt = bench::MonotonicNs();
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        throw std::runtime_error("cannot start " + program);
    }

    std::string output;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got > 0)
            output.append(buffer, static_cast<std::size_t>(got));
        else if (got == 0 || errno != EINTR)
            break;
    }
    close(out[0]);

    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(program + " failed");

    std::size_t begin = 0;
    while (begin < output.size()) {
        std::size_t end = output.find('\n', begin);
        if (end == std::string::npos)
            end = output.size();
        const std::string line = output.substr(begin, end - begin);
        const std::size_t space = line.find(' ');
        if (space != std::string::npos)
            run.figures[line.substr(0, space)] = std::atoll(line.c_str() + space + 1);
        begin = end + 1;
    }
    return run;
}

long long Figure(const ChildRun& run, const char* key)
{
    const auto found = run.figures.find(key);
    if (found == run.figures.end() || found->second <= 0)
        throw std::runtime_error(std::string("a child did not report ") + key);
    return found->second;
}

struct Samples {
    std::vector<double> startupNs;
    std::vector<double> startupCpuNs;
    std::vector<double> peakKiB;
    std::vector<double> peakOverlaysKiB;
    // Where the start-up goes: spawn to main, the application object, from there to the
    // splash window's painted frame; and, after the figure, the rest of the start-up (the
    // windows built once the splash window is on screen).
    std::vector<double> stageNs[4];

    void Add(const ChildRun& run)
    {
        const long long spawned = run.spawnedAt;
        const long long entered = Figure(run, "main-ns");
        const long long app = Figure(run, "app-ns");
        const long long painted = Figure(run, "first-paint-ns");
        const long long started = Figure(run, "shown-ns");
        const long long stages[4] = {entered - spawned, app - entered, painted - app,
                                     std::max(0LL, started - painted)};
        for (int stage = 0; stage < 4; ++stage)
            stageNs[stage].push_back(static_cast<double>(stages[stage]));
        startupNs.push_back(static_cast<double>(painted - spawned));
        startupCpuNs.push_back(static_cast<double>(Figure(run, "first-paint-cpu-ns")));
        peakKiB.push_back(static_cast<double>(Figure(run, "peak-rss-kib")));
        const auto overlays = run.figures.find("peak-rss-overlays-kib");
        peakOverlaysKiB.push_back(static_cast<double>(
            overlays != run.figures.end() ? overlays->second : Figure(run, "peak-rss-kib")));
    }
};

void PrintStages(const Samples& sorami, const Samples& floor)
{
    static const char* const names[4] = {"  spawn to main", "  application object",
                                         "  splash built and painted", "  (then the other windows)"};
    for (int stage = 0; stage < 4; ++stage)
        std::printf("%-26s %10.2f ms  %10.2f ms\n", names[stage], bench::Median(sorami.stageNs[stage]) / 1e6,
                    bench::Median(floor.stageNs[stage]) / 1e6);
}

bool PrintRow(const char* what, double measured, double floor, const char* unit, double scale, double target)
{
    const double ratio = measured / floor;
    const bool met = ratio <= target;
    std::printf("%-26s %10.2f %-3s %10.2f %-3s %7.2fx   <= %.1fx  %s\n", what, measured / scale, unit,
                floor / scale, unit, ratio, target, met ? "ok" : "MISSED");
    return met;
}

// A figure shown for explanation, without a target.
void PrintInfo(const char* what, const std::vector<double>& measured, const std::vector<double>& floor,
               const char* unit, double scale)
{
    const double m = bench::Median(measured);
    const double f = bench::Median(floor);
    std::printf("%-26s %10.2f %-3s %10.2f %-3s %7.2fx\n", what, m / scale, unit, f / scale, unit, m / f);
}

} // namespace

int main(int argc, char* argv[])
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 31;
    const int nextSamples = argc > 2 ? std::atoi(argv[2]) : 400;
    if (runs < 1 || nextSamples < 1 || nextSamples > 900) {
        std::fprintf(stderr, "usage: bench_ui [runs >= 1] [next-samples 1..900]\n");
        return 2;
    }
    // The benchmark measures the program, not a display server.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);

    try {
        const std::string dir = OwnDirectory();
        const std::string floorProgram = dir + "/bench_floor";
        const std::string soramiProgram = dir + "/bench_program";

        // Disk caches, font caches and the dynamic loader warmed once.
        Run(floorProgram, {});
        Run(soramiProgram, {});

        Samples floor;
        Samples sorami;
        Samples textFloor;
        for (int i = 0; i < runs; ++i) {
            // Each round starts with another of the three, which spreads any drift over all.
            for (int k = 0; k < 3; ++k) {
                switch ((i + k) % 3) {
                case 0: sorami.Add(Run(soramiProgram, {})); break;
                case 1: textFloor.Add(Run(floorProgram, {"--text"})); break;
                default: floor.Add(Run(floorProgram, {})); break;
                }
            }
        }
        const ChildRun next = Run(soramiProgram, {"--next", std::to_string(nextSamples)});

        std::printf("Window benchmarks on QT_QPA_PLATFORM=%s: %d runs of each program, medians;\n",
                    std::getenv("QT_QPA_PLATFORM"), runs);
        std::printf("NEXT: median of %d presses in one run.\n\n", nextSamples);
        std::printf("%-26s %14s %14s %8s   %s\n", "figure", "sorami", "text floor", "ratio", "target");
        bool met = true;
        met &= PrintRow("start-up to first paint", bench::Median(sorami.startupNs),
                        bench::Median(textFloor.startupNs), "ms", 1e6, 1.2);
        PrintStages(sorami, textFloor);
        PrintInfo("  CPU time to first paint", sorami.startupCpuNs, textFloor.startupCpuNs, "ms", 1e6);
        PrintInfo("  against the bare window", sorami.startupNs, floor.startupNs, "ms", 1e6);
        PrintInfo("  text floor / bare window", textFloor.startupNs, floor.startupNs, "ms", 1e6);
        met &= PrintRow("peak resident memory", bench::Median(sorami.peakKiB),
                        bench::Median(textFloor.peakKiB), "MiB", 1024, 1.3);
        PrintInfo("  after help and about too", sorami.peakOverlaysKiB, textFloor.peakKiB, "MiB", 1024);
        PrintInfo("  against the bare window", sorami.peakKiB, floor.peakKiB, "MiB", 1024);
        // Button2Click itself: the draw, the picture's lookup and decode, the picture drawn
        // over its panel, the control updates. The repaint Qt does once it has returned, the
        // changed controls copied to the window, is shown beside it.
        const double decodeNs = static_cast<double>(Figure(next, "decode-ns"));
        met &= PrintRow("one NEXT (Button2Click)", static_cast<double>(Figure(next, "next-handler-ns")),
                        decodeNs, "us", 1e3, 3.0);
        const double withRepaintNs = static_cast<double>(Figure(next, "next-ns"));
        std::printf("%-26s %10.2f %-3s %10.2f %-3s %7.2fx\n", "  with the repaint after it",
                    withRepaintNs / 1e3, "us", decodeNs / 1e3, "us", withRepaintNs / decodeNs);

        std::printf("%-26s", "  its repaint by control");
        int shown = 0;
        for (const auto& [key, ns] : next.figures) {
            if (key.rfind("paint-", 0) == 0 && ns >= 1000)
                std::printf("%s%s %.0f",
                            shown++ % 4 == 0 && shown > 1 ? "\n                           " : " ",
                            key.c_str() + 6, static_cast<double>(ns) / 1e3);
        }
        std::printf(" (us)\n");

        std::printf("\nfloors: a Qt Widgets window of 328x176 writing one line of text in the splash\n"
                    "        window's font, painted once (start-up, memory), and the same window bare;\n"
                    "        pictures::LoadKanaPicture of one kana picture (NEXT).\n");
        return met ? 0 : 1;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "bench_ui: %s\n", failure.what());
        return 2;
    }
}
