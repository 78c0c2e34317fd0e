#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

// What every benchmark shares: the spread of repeated runs and the --smoke
// switch (a short run that still checks its answers; CI runs each benchmark
// that way so none can rot).

struct Spread
{
    double median;
    double min;
    double max;
};

// The runs' median, smallest and largest; `runs` must not be empty.
inline Spread SpreadOf(std::vector<double> runs)
{
    std::sort(runs.begin(), runs.end());
    return Spread{runs[runs.size() / 2], runs.front(), runs.back()};
}

inline double Median(std::vector<double> runs)
{
    return SpreadOf(std::move(runs)).median;
}

// True for "--smoke" as the first argument.
inline bool SmokeRun(int argc, char** argv)
{
    return argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
}

// Seconds of processor time the calling thread has used. On a machine busy
// with other work a wall clock also counts the time the thread waits for a
// processor; this counts only the time it runs, which the other work
// slows only through what they share (caches, memory).
inline double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
