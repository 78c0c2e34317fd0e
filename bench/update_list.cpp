// Update-list benchmark: deciding whether a resource path is listed in
// "Upgrade.list" happens on every resource open. Times the sorted-hash table
// (one hash and a binary search) on a list of 1,024 names against a hash set
// of the names themselves, on the same mix of listed and unlisted paths.
// Every run checks that both find exactly the listed half. --smoke: a few
// short runs, same checks.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "BenchUtil.h"
#include "v3oLiveUpdateConstraint.h"

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kListed = 1024;

std::string ResourceName(int i)
{
    return "UI/Texture/Menu/page_" + std::to_string(i) + "/frame_" + std::to_string(i * 7919 % 1000) + ".png";
}

// Lookups per second over `rounds` passes of `queries`; `found` counts the
// hits so that the caller can check the answers.
template <class Lookup>
double LookupsPerSecond(const std::vector<std::string>& queries, int rounds, Lookup lookup, long& found)
{
    found = 0;
    Clock::time_point start = Clock::now();
    for (int round = 0; round < rounds; ++round) {
        for (const std::string& q : queries)
            found += lookup(q) ? 1 : 0;
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return static_cast<double>(queries.size()) * rounds / seconds;
}

} // namespace

int main(int argc, char** argv)
{
    bool smoke = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0) {
            smoke = true;
        } else {
            std::fprintf(stderr, "usage: %s [--smoke]\n", argv[0]);
            return 2;
        }
    }
    // The median of an odd number of runs is one of the runs.
    const int runs = smoke ? 5 : 9;
    const int rounds = smoke ? 2 : 200;

    std::string list;
    std::unordered_set<std::string> names;
    for (int i = 0; i < kListed; ++i) {
        list += ResourceName(i) + "\n";
        names.insert(ResourceName(i));
    }
    v3oLiveUpdateConstraint table(list);

    // Half listed, half not, as a game with a partial update would open.
    std::vector<std::string> queries;
    for (int i = 0; i < 2 * kListed; ++i)
        queries.push_back(ResourceName(i));
    const long expected = static_cast<long>(kListed) * rounds;

    auto inTable = [&](const std::string& q) { return table.Index(q) >= 0; };
    auto inSet = [&](const std::string& q) { return names.count(q) != 0; };
    long foundTable = 0, foundSet = 0;
    // One untimed pass each so that neither run pays for a cold start.
    LookupsPerSecond(queries, rounds, inTable, foundTable);
    LookupsPerSecond(queries, rounds, inSet, foundSet);
    std::vector<double> tableRates, setRates;
    for (int run = 0; run < runs; ++run) {
        tableRates.push_back(LookupsPerSecond(queries, rounds, inTable, foundTable));
        setRates.push_back(LookupsPerSecond(queries, rounds, inSet, foundSet));
        if (foundTable != expected || foundSet != expected) {
            std::fprintf(stderr, "found %ld in the table and %ld in the set, expected %ld\n", foundTable, foundSet,
                         expected);
            return 1;
        }
    }
    const double tableRate = Median(tableRates), setRate = Median(setRates);
    std::printf("entries: %d, queries per round: %zu, rounds: %d, median of %d runs\n", kListed, queries.size(), rounds,
                runs);
    std::printf("sorted hash table: %.0f lookups/s (min %.0f, max %.0f)\n", tableRate,
                *std::min_element(tableRates.begin(), tableRates.end()),
                *std::max_element(tableRates.begin(), tableRates.end()));
    std::printf("hash set of names: %.0f lookups/s (min %.0f, max %.0f)\n", setRate,
                *std::min_element(setRates.begin(), setRates.end()),
                *std::max_element(setRates.begin(), setRates.end()));
    std::printf("ratio: %.2f\n", tableRate / setRate);
    return 0;
}
