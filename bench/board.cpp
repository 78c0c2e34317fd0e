// Board benchmark: the two-turn link test and the hint search on random
// boards of the game's size (7 x 12 with the ring, 60-90 % full), against a
// textbook breadth-first search over (cell, direction, turns) run on the
// same queries. Also times generating a board from a map file.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
// turns, through cells that do not block, the target cell excepted. Its
// queue and visited table are kept between queries, as the board keeps its
// scratch lists, so neither side pays for allocation.
class BfsLinker
{
public:
    bool Link(const PairlinkMap& map, const Block& a, const Block& b)
    {
        if (a.attribute != b.attribute || (a.attribute == BLOCK_ATTRIBUTE_NORMAL && a.type != b.type))
            return false;
        static const int dx[4] = {1, -1, 0, 0};
        static const int dy[4] = {0, 0, 1, -1};
        const int rows = map.GetRows();
        const int columns = map.GetColumns();
        // best[cell][dir]: the fewest turns with which the cell was reached moving in dir.
        m_Best.assign(static_cast<size_t>(rows * columns * 4), 3);
        m_Queue.clear();
        for (int d = 0; d < 4; ++d)
            m_Queue.push_back(State{a.x, a.y, d, 0});
        for (size_t head = 0; head < m_Queue.size(); ++head) {
            const State s = m_Queue[head];
            for (int d = 0; d < 4; ++d) {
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
                int& seen = m_Best[static_cast<size_t>((ny * columns + nx) * 4 + d)];
                if (turns >= seen)
                    continue;
                seen = turns;
                m_Queue.push_back(State{nx, ny, d, turns});
            }
        }
        return false;
    }

    // The first linkable pair, as the board's dead-board check looks for it:
    // each normal tile only against the first later tile of its kind.
    bool FirstHintPair(const PairlinkMap& map)
    {
        const PairlinkMap::BlockVec& list = map.GetBlockList();
        for (size_t j = 0; j + 1 < list.size(); ++j) {
            const Block* a = list[j];
            if (a->attribute != BLOCK_ATTRIBUTE_NORMAL)
                continue;
            for (size_t k = j + 1; k < list.size(); ++k) {
                const Block* b = list[k];
                if (b->attribute == BLOCK_ATTRIBUTE_NORMAL && b->type == a->type) {
                    if (Link(map, *a, *b))
                        return true;
                    break;
                }
            }
        }
        return false;
    }

    // The greedy disjoint hint pairs, as the board finds them.
    PairlinkMap::BlockVec AllHintPairs(const PairlinkMap& map)
    {
        PairlinkMap::BlockVec work = map.GetBlockList();
        PairlinkMap::BlockVec result;
        size_t i = 0;
        while (i < work.size()) {
            Block* a = work[i];
            size_t found = 0;
            for (size_t k = i + 1; k < work.size(); ++k) {
                const Block* b = work[k];
                if (b->attribute != BLOCK_ATTRIBUTE_ICE && b->attribute == a->attribute && b->type == a->type &&
                    Link(map, *a, *b)) {
                    found = k;
                    break;
                }
            }
            if (found == 0) {
                ++i;
                continue;
            }
            result.push_back(a);
            result.push_back(work[found]);
            work.erase(work.begin() + static_cast<long>(found));
            work.erase(work.begin() + static_cast<long>(i));
        }
        return result;
    }

private:
    struct State
    {
        int x, y, dir, turns;
    };
    std::vector<int> m_Best;
    std::vector<State> m_Queue;
};

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

template <class Work>
double Timed(Work work)
{
    const Clock::time_point from = Clock::now();
    work();
    return Seconds(from, Clock::now());
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main()
{
    RandomGenerator::Init(20261212u);
    std::vector<PairlinkMap> boards(BOARDS);
    std::vector<std::vector<std::pair<const Block*, const Block*>>> queries(BOARDS);
    size_t totalQueries = 0;
    size_t totalTiles = 0;
    for (int i = 0; i < BOARDS; ++i) {
        // 30 to 44 of the 50 playing cells (60 to 88 %, an even count), 6 to 8 kinds.
        const int tiles = 30 + 2 * RandomGenerator::Rand(8);
        const int kinds = 6 + RandomGenerator::Rand(3);
        boards[i].GenerateEndlessMap(ROWS, COLUMNS, tiles, kinds, kinds);
        const PairlinkMap::BlockVec& list = boards[i].GetBlockList();
        totalTiles += list.size();
        for (size_t p = 0; p < list.size(); ++p)
            for (size_t q = p + 1; q < list.size(); ++q)
                if (list[p]->type == list[q]->type)
                    queries[i].emplace_back(list[p], list[q]);
        totalQueries += queries[i].size();
    }

    // Both searches must agree on every query and on both hint searches.
    BfsLinker bfs;
    size_t mismatches = 0;
    size_t linked = 0;
    for (int i = 0; i < BOARDS; ++i) {
        for (const auto& q : queries[i]) {
            const bool ours = boards[i].CanLink(*q.first, *q.second) != 0;
            linked += ours ? 1 : 0;
            mismatches += ours != bfs.Link(boards[i], *q.first, *q.second) ? 1 : 0;
        }
        mismatches += (boards[i].GetHintPair(nullptr, nullptr) != 0) != bfs.FirstHintPair(boards[i]) ? 1 : 0;
        mismatches += boards[i].GetAllHintPair() != bfs.AllHintPairs(boards[i]) ? 1 : 0;
    }

    // Every pass walks the whole set once, each board's queries once, so a
    // board is cold again when its turn comes, as the game meets its board
    // after a frame of other work. The side that goes first alternates.
    volatile size_t sink = 0;
    auto ourLink = [&] {
        for (int i = 0; i < BOARDS; ++i)
            for (const auto& q : queries[i])
                sink = sink + static_cast<size_t>(boards[i].CanLink(*q.first, *q.second));
    };
    auto bfsLink = [&] {
        for (int i = 0; i < BOARDS; ++i)
            for (const auto& q : queries[i])
                sink = sink + (bfs.Link(boards[i], *q.first, *q.second) ? 1u : 0u);
    };
    // The full hint search: the first pair (the dead-board check) and all
    // disjoint pairs (the hint shown to the player).
    auto ourHint = [&] {
        for (int i = 0; i < BOARDS; ++i)
            sink =
                sink + boards[i].GetAllHintPair().size() + static_cast<size_t>(boards[i].GetHintPair(nullptr, nullptr));
    };
    auto bfsHint = [&] {
        for (int i = 0; i < BOARDS; ++i)
            sink = sink + bfs.AllHintPairs(boards[i]).size() + (bfs.FirstHintPair(boards[i]) ? 1u : 0u);
    };
    const int passes = 9;
    std::vector<double> linkOurs, linkBfs, hintOurs, hintBfs, linkRatios, hintRatios;
    for (int pass = 0; pass < passes; ++pass) {
        double lo, lb, ho, hb;
        if (pass % 2 == 0) {
            lo = Timed(ourLink);
            lb = Timed(bfsLink);
            ho = Timed(ourHint);
            hb = Timed(bfsHint);
        } else {
            lb = Timed(bfsLink);
            lo = Timed(ourLink);
            hb = Timed(bfsHint);
            ho = Timed(ourHint);
        }
        linkOurs.push_back(static_cast<double>(totalQueries) / lo);
        linkBfs.push_back(static_cast<double>(totalQueries) / lb);
        hintOurs.push_back(BOARDS / ho);
        hintBfs.push_back(BOARDS / hb);
        linkRatios.push_back(lb / lo);
        hintRatios.push_back(hb / ho);
    }

    // Generation from a map file: a full 5 x 10 board with ice, read through
    // the enciphered stream, reshuffled until it has a move.
    char folder[] = "/tmp/lumora-bench-XXXXXX";
    std::vector<double> generateMicros;
    if (mkdtemp(folder) != nullptr) {
        const std::string plain = std::string(folder) + "/ladder00_01.csv";
        const std::string image = EncodeEncryptedFile("1,1,1,1,2,2,1,1,1,1\n1,1,1,1,1,1,1,1,1,1\n1,1,2,1,1,1,1,2,1,"
                                                      "1\n1,1,1,1,1,1,1,1,1,1\n1,1,1,1,2,2,1,1,1,1\n");
        const std::string ocry = std::string(folder) + "/ladder00_01.ocry";
        if (FILE* f = std::fopen(ocry.c_str(), "wb")) {
            std::fwrite(image.data(), 1, image.size(), f);
            std::fclose(f);
        }
        const int generations = 400;
        PairlinkMap map;
        for (int pass = 0; pass < passes; ++pass) {
            const double seconds = Timed([&] {
                for (int i = 0; i < generations; ++i)
                    sink =
                        sink + (map.GenerateMapByIndex(plain, 7, 2, {4, 4, 4, 4, 3, 3, 3}, {-1, -2, -3, -4}) ? 1u : 0u);
            });
            generateMicros.push_back(seconds * 1e6 / generations);
        }
        std::remove(ocry.c_str());
        rmdir(folder);
    }

    const double linkRatio = Median(linkRatios);
    const double hintRatio = Median(hintRatios);
    std::printf("boards: %d (7 x 12 with the ring, 30-44 tiles, %.1f on average), medians of %d passes over the set\n",
                BOARDS, static_cast<double>(totalTiles) / BOARDS, passes);
    std::printf("same-kind pairs: %zu, linkable: %zu, disagreements with the baseline: %zu\n", totalQueries, linked,
                mismatches);
    std::printf("CanLink: %.0f queries/s\n", Median(linkOurs));
    std::printf("baseline BFS link: %.0f queries/s (link ratio %.1f)\n", Median(linkBfs), linkRatio);
    std::printf("full hint search (first pair + all pairs): %.0f boards/s\n", Median(hintOurs));
    std::printf("baseline BFS hint search: %.0f boards/s (hint ratio %.1f)\n", Median(hintBfs), hintRatio);
    if (!generateMicros.empty())
        std::printf("board from a map file: %.1f us\n", Median(generateMicros));
    // The smaller of the two: both searches must beat the baseline.
    std::printf("ratio: %.1f\n", std::min(linkRatio, hintRatio));
    return mismatches == 0 ? 0 : 1;
}
