// Board benchmark: the two-turn link test and the hint search on random
// boards of the game's size (7 x 12 with the ring, 60-90 % full), against a
// textbook breadth-first search over (cell, direction, turns) run on the
// same queries. Also times generating a board from a map file.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include <unistd.h>

#include "EncryptFile.h"
#include "PairlinkMap.h"
#include "RandomGenerator.h"

using namespace Lumora;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int ROWS = PairlinkMap::MAP_ROWS;
constexpr int COLUMNS = PairlinkMap::MAP_COLUMNS;
constexpr int BOARDS = 4000;

// The textbook search: states are (cell, direction of the last move, turns
// so far); a move continues straight or turns (one more turn), at most two
// turns, through cells that do not block, the target cell excepted.
bool BfsLink(const PairlinkMap& map, const Block& a, const Block& b)
{
    if (a.attribute != b.attribute || (a.attribute == BLOCK_ATTRIBUTE_NORMAL && a.type != b.type))
        return false;
    struct State { int x, y, dir, turns; };
    static const int dx[4] = {1, -1, 0, 0};
    static const int dy[4] = {0, 0, 1, -1};
    const int rows = map.GetRows();
    const int columns = map.GetColumns();
    // best[cell][dir]: the fewest turns with which the cell was reached moving in dir.
    std::vector<int> best(static_cast<size_t>(rows * columns * 4), 3);
    std::deque<State> queue;
    for (int d = 0; d < 4; ++d)
        queue.push_back(State{a.x, a.y, d, 0});
    while (!queue.empty())
    {
        const State s = queue.front();
        queue.pop_front();
        for (int d = 0; d < 4; ++d)
        {
            const int turns = s.turns + (d == s.dir ? 0 : 1);
            if (turns > 2)
                continue;
            const int nx = s.x + dx[d];
            const int ny = s.y + dy[d];
            if (nx < 0 || ny < 0 || nx >= columns || ny >= rows)
                continue;
            if (nx == b.x && ny == b.y)
                return true;
            if (map.GetBlock(nx, ny)->Blocks())
                continue;
            int& seen = best[static_cast<size_t>((ny * columns + nx) * 4 + d)];
            if (turns >= seen)
                continue;
            seen = turns;
            queue.push_back(State{nx, ny, d, turns});
        }
    }
    return false;
}

// The greedy disjoint hint pairs, as the board finds them, with the BFS test.
size_t BfsAllHintPairs(const PairlinkMap& map)
{
    std::vector<Block*> work = map.GetBlockList();
    size_t pairs = 0;
    size_t i = 0;
    while (i < work.size())
    {
        const Block* a = work[i];
        size_t found = 0;
        for (size_t k = i + 1; k < work.size(); ++k)
        {
            const Block* b = work[k];
            if (b->attribute != BLOCK_ATTRIBUTE_ICE && b->attribute == a->attribute && b->type == a->type && BfsLink(map, *a, *b))
            {
                found = k;
                break;
            }
        }
        if (found == 0)
        {
            ++i;
            continue;
        }
        ++pairs;
        work.erase(work.begin() + static_cast<long>(found));
        work.erase(work.begin() + static_cast<long>(i));
    }
    return pairs;
}

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

} // namespace

int main()
{
    RandomGenerator::Init(20261212u);
    std::vector<PairlinkMap> boards(BOARDS);
    std::vector<std::vector<std::pair<const Block*, const Block*>>> queries(BOARDS);
    size_t totalQueries = 0;
    for (int i = 0; i < BOARDS; ++i)
    {
        // 30 to 45 of the 50 playing cells, 6 to 8 kinds.
        const int tiles = 30 + 2 * RandomGenerator::Rand(8);
        const int kinds = 6 + RandomGenerator::Rand(3);
        boards[i].GenerateEndlessMap(ROWS, COLUMNS, tiles, kinds, kinds);
        const PairlinkMap::BlockVec& list = boards[i].GetBlockList();
        for (size_t p = 0; p < list.size(); ++p)
            for (size_t q = p + 1; q < list.size(); ++q)
                if (list[p]->type == list[q]->type)
                    queries[i].emplace_back(list[p], list[q]);
        totalQueries += queries[i].size();
    }

    // Both searches must agree on every query.
    size_t mismatches = 0;
    size_t linked = 0;
    for (int i = 0; i < BOARDS; ++i)
    {
        for (const auto& q : queries[i])
        {
            const bool ours = boards[i].CanLink(*q.first, *q.second) != 0;
            linked += ours ? 1 : 0;
            mismatches += ours != BfsLink(boards[i], *q.first, *q.second) ? 1 : 0;
        }
    }

    // Each board is searched several times in a row, as the game searches
    // its one board many times between two moves.
    const int rounds = 5;
    volatile size_t sink = 0;
    Clock::time_point t0 = Clock::now();
    for (int i = 0; i < BOARDS; ++i)
        for (int r = 0; r < rounds; ++r)
            for (const auto& q : queries[i])
                sink = sink + static_cast<size_t>(boards[i].CanLink(*q.first, *q.second));
    Clock::time_point t1 = Clock::now();
    for (int i = 0; i < BOARDS; ++i)
        for (int r = 0; r < rounds; ++r)
            for (const auto& q : queries[i])
                sink = sink + (BfsLink(boards[i], *q.first, *q.second) ? 1u : 0u);
    Clock::time_point t2 = Clock::now();
    for (int i = 0; i < BOARDS; ++i)
        for (int r = 0; r < rounds; ++r)
            sink = sink + boards[i].GetAllHintPair().size() + static_cast<size_t>(boards[i].GetHintPair(nullptr, nullptr));
    Clock::time_point t3 = Clock::now();
    for (int i = 0; i < BOARDS; ++i)
        for (int r = 0; r < rounds; ++r)
            sink = sink + BfsAllHintPairs(boards[i]);
    Clock::time_point t4 = Clock::now();

    const double linkQps = static_cast<double>(totalQueries * rounds) / Seconds(t0, t1);
    const double bfsQps = static_cast<double>(totalQueries * rounds) / Seconds(t1, t2);
    const double hintPerSecond = static_cast<double>(BOARDS * rounds) / Seconds(t2, t3);
    const double bfsHintPerSecond = static_cast<double>(BOARDS * rounds) / Seconds(t3, t4);

    // Generation from a map file: a full 5 x 10 board with ice, read through
    // the enciphered stream, reshuffled until it has a move.
    char folder[] = "/tmp/lumora-bench-XXXXXX";
    double generateMicros = 0.0;
    if (mkdtemp(folder) != nullptr)
    {
        const std::string plain = std::string(folder) + "/ladder00_01.csv";
        const std::string image = EncodeEncryptedFile(
            "1,1,1,1,2,2,1,1,1,1\n1,1,1,1,1,1,1,1,1,1\n1,1,2,1,1,1,1,2,1,1\n1,1,1,1,1,1,1,1,1,1\n1,1,1,1,2,2,1,1,1,1\n");
        const std::string ocry = std::string(folder) + "/ladder00_01.ocry";
        if (FILE* f = std::fopen(ocry.c_str(), "wb"))
        {
            std::fwrite(image.data(), 1, image.size(), f);
            std::fclose(f);
        }
        const int generations = 2000;
        PairlinkMap map;
        const Clock::time_point g0 = Clock::now();
        for (int i = 0; i < generations; ++i)
            sink = sink + (map.GenerateMapByIndex(plain, 7, 2, {4, 4, 4, 4, 3, 3, 3}, {-1, -2, -3, -4}) ? 1u : 0u);
        generateMicros = Seconds(g0, Clock::now()) * 1e6 / generations;
        std::remove(ocry.c_str());
        rmdir(folder);
    }

    std::printf("boards: %d (7 x 12 with the ring, 30-44 tiles)\n", BOARDS);
    std::printf("same-kind pairs: %zu, linkable: %zu, disagreements with the baseline: %zu\n", totalQueries, linked, mismatches);
    std::printf("CanLink: %.0f queries/s\n", linkQps);
    std::printf("baseline BFS link: %.0f queries/s\n", bfsQps);
    std::printf("full hint search (all pairs + first pair): %.0f boards/s\n", hintPerSecond);
    std::printf("baseline BFS hint search: %.0f boards/s (ratio %.1f)\n", bfsHintPerSecond, hintPerSecond / bfsHintPerSecond);
    std::printf("board from a map file: %.1f us\n", generateMicros);
    std::printf("ratio: %.1f\n", linkQps / bfsQps);
    return mismatches == 0 ? 0 : 1;
}
