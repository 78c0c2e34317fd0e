#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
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
