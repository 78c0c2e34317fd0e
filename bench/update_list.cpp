// Update-list benchmark: deciding whether a resource path is listed in
// "Upgrade.list" happens on every resource open. Times the sorted-hash table
// (one hash and a binary search) on a list of 1,024 names against a hash set
// of the names themselves, on the same mix of listed and unlisted paths.
#include <chrono>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include "v3oLiveUpdateConstraint.h"

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kListed = 1024;
constexpr int kRounds = 200;

std::string ResourceName(int i)
{
    return "UI/Texture/Menu/page_" + std::to_string(i) + "/frame_" + std::to_string(i * 7919 % 1000) + ".png";
}

template <class Lookup>
double LookupsPerSecond(const std::vector<std::string>& queries, Lookup lookup, long& found)
{
    found = 0;
    Clock::time_point start = Clock::now();
    for (int round = 0; round < kRounds; ++round) {
        for (const std::string& q : queries)
            found += lookup(q) ? 1 : 0;
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return static_cast<double>(queries.size()) * kRounds / seconds;
}

} // namespace

int main()
{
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

    long foundTable = 0, foundSet = 0;
    // One untimed pass each so that neither run pays for a cold start.
    LookupsPerSecond(
        queries, [&](const std::string& q) { return table.Index(q) >= 0; }, foundTable);
    LookupsPerSecond(
        queries, [&](const std::string& q) { return names.count(q) != 0; }, foundSet);
    double table_rate = LookupsPerSecond(
        queries, [&](const std::string& q) { return table.Index(q) >= 0; }, foundTable);
    double set_rate = LookupsPerSecond(
        queries, [&](const std::string& q) { return names.count(q) != 0; }, foundSet);

    std::printf("entries: %d, queries per round: %zu, rounds: %d\n", kListed, queries.size(), kRounds);
    std::printf("sorted hash table: %.0f lookups/s (found %ld)\n", table_rate, foundTable);
    std::printf("hash set of names: %.0f lookups/s (found %ld)\n", set_rate, foundSet);
    std::printf("ratio: %.2f\n", table_rate / set_rate);
    return foundTable == foundSet ? 0 : 1;
}
