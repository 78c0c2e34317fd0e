// Board benchmark: the two-turn link test and the hint search on random
// boards, against two baselines run on the same queries: a textbook
// breadth-first search over (cell, direction, turns), and the classic line
// scan (straight line, the two corners, then middle segments between the
// empty runs of the two tiles' rows and columns). Boards are the game's
// (7 x 12 with the ring, 60-90 % full) and the endless sizes 12 x 22,
// 22 x 42 and 32 x 62, as full and with as many tiles of each kind on
// average; `bench_board ROWSxCOLUMNS` runs one size (sides with the ring, at
// most 64). Passes are timed in the thread's processor time. Also times
// generating a board from a map file. "ratio" is the least speed-up over
// both baselines, link test and hint search, of every size run.
// --smoke: a short run that still checks every answer against both.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "BenchUtil.h"
#include "BoardBuilder.h"
#include "EncryptFile.h"
#include "HintRules.h"
#include "PairlinkMap.h"
#include "RandomGenerator.h"

using namespace Lumora;

namespace {

bool SameKind(const Block& a, const Block& b)
{
    return a.attribute == b.attribute && (a.attribute != BLOCK_ATTRIBUTE_NORMAL || a.type == b.type);
}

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
        if (!SameKind(a, b))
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

private:
    struct State
    {
        int x, y, dir, turns;
    };
    std::vector<int> m_Best;
    std::vector<State> m_Queue;
};

// The classic two-turn check, cell by cell: a straight line, then the two
// corners (a.x, b.y) and (b.x, a.y), then a middle segment. For the middle
// segment the free run of a's row round a and of b's row round b are
// scanned; every column both runs reach is a candidate for a vertical
// middle segment, which must be clear between the two rows. The same with
// rows and columns swapped. Ring cells never block, so runs reach the edge.
class LineScanLinker
{
public:
    bool Link(const PairlinkMap& map, const Block& a, const Block& b) const
    {
        if (!SameKind(a, b))
            return false;
        if ((a.x == b.x || a.y == b.y) && Clear(map, a.x, a.y, b.x, b.y))
            return true;
        if (Free(map, a.x, b.y) && Clear(map, a.x, a.y, a.x, b.y) && Clear(map, a.x, b.y, b.x, b.y))
            return true;
        if (Free(map, b.x, a.y) && Clear(map, a.x, a.y, b.x, a.y) && Clear(map, b.x, a.y, b.x, b.y))
            return true;
        // Vertical middle segments, in the columns both rows' runs reach.
        int lowA, highA, lowB, highB;
        RowRun(map, a, lowA, highA);
        RowRun(map, b, lowB, highB);
        for (int x = std::max(lowA, lowB); x <= std::min(highA, highB); ++x)
            if (Clear(map, x, a.y, x, b.y))
                return true;
        // Horizontal middle segments, in the rows both columns' runs reach.
        ColumnRun(map, a, lowA, highA);
        ColumnRun(map, b, lowB, highB);
        for (int y = std::max(lowA, lowB); y <= std::min(highA, highB); ++y)
            if (Clear(map, a.x, y, b.x, y))
                return true;
        return false;
    }

private:
    static bool Free(const PairlinkMap& map, int x, int y) { return !map.GetBlock(x, y)->Blocks(); }

    // The cells strictly between two cells of one row or column are free.
    static bool Clear(const PairlinkMap& map, int ax, int ay, int bx, int by)
    {
        if (ax == bx) {
            for (int y = std::min(ay, by) + 1; y < std::max(ay, by); ++y)
                if (!Free(map, ax, y))
                    return false;
            return true;
        }
        for (int x = std::min(ax, bx) + 1; x < std::max(ax, bx); ++x)
            if (!Free(map, x, ay))
                return false;
        return true;
    }

    // The columns low..high of t's row reachable from t, t's own included.
    static void RowRun(const PairlinkMap& map, const Block& t, int& low, int& high)
    {
        low = t.x;
        while (low > 0 && Free(map, low - 1, t.y))
            --low;
        high = t.x;
        while (high < map.GetColumns() - 1 && Free(map, high + 1, t.y))
            ++high;
    }

    static void ColumnRun(const PairlinkMap& map, const Block& t, int& low, int& high)
    {
        low = t.y;
        while (low > 0 && Free(map, t.x, low - 1))
            --low;
        high = t.y;
        while (high < map.GetRows() - 1 && Free(map, t.x, high + 1))
            ++high;
    }
};

// Processor seconds the thread spent in work: time waiting for a processor
// on a busy machine is not counted.
template <class Work>
double Timed(Work work)
{
    const double from = ThreadSeconds();
    work();
    return ThreadSeconds() - from;
}

// One side of the comparison: the link test and the full hint search (the
// first pair, as the dead-board check looks for it, and all disjoint pairs,
// the hint shown to the player).
struct Side
{
    const char* name;
    std::vector<double> linkRate, hintRate;
};

} // namespace

namespace {

// Runs the comparison on boards of rows x columns (with the ring), prints
// its figures and gives the least speed-up over BFS and over the line
// scan. False when a baseline disagrees with ours.
bool RunSize(int rows, int columns, bool smoke, double& bfsRatio, double& scanRatio)
{
    // Medians of at least five passes; the side that goes first rotates.
    const int passes = smoke ? 5 : 9;
    RandomGenerator::Init(20261212u);
    // The game's board holds 50 playing cells; larger boards come in fewer
    // numbers, so that a pass makes about as many queries at every size.
    const int playing = (rows - 2) * (columns - 2);
    const int boardCount = std::max(smoke ? 10 : 40, (smoke ? 200 : 4000) * 50 / playing);
    std::vector<PairlinkMap> boards(static_cast<size_t>(boardCount));
    std::vector<std::vector<std::pair<const Block*, const Block*>>> queries(boards.size());
    size_t totalQueries = 0;
    size_t totalTiles = 0;
    for (size_t i = 0; i < boards.size(); ++i) {
        // 6 to 8 kinds, two cells of each in the draw, and 2 to 8 roads:
        // 60 to 89 % of the playing cells hold tiles on average.
        const int kinds = 6 + RandomGenerator::Rand(3);
        const int roads = 2 + RandomGenerator::Rand(7);
        std::string cells(static_cast<size_t>(roads), '.');
        for (int k = 0; k < kinds; ++k)
            cells.append(2, static_cast<char>('a' + k));
        BuildRandomBoard(boards[i], rows - 2, columns - 2, cells);
        const PairlinkMap::BlockVec& list = boards[i].GetBlockList();
        // A larger board spreads its tiles over proportionally more kinds.
        if (playing > 50)
            for (Block* b : list)
                b->type = 1 + RandomGenerator::Rand(kinds * playing / 50);
        totalTiles += list.size();
        for (size_t p = 0; p < list.size(); ++p)
            for (size_t q = p + 1; q < list.size(); ++q)
                if (list[p]->type == list[q]->type)
                    queries[i].emplace_back(list[p], list[q]);
        totalQueries += queries[i].size();
    }

    BfsLinker bfs;
    const LineScanLinker scan;
    auto bfsLink = [&bfs](const PairlinkMap& m, const Block& a, const Block& b) { return bfs.Link(m, a, b); };
    auto scanLink = [&scan](const PairlinkMap& m, const Block& a, const Block& b) { return scan.Link(m, a, b); };

    // Every baseline must agree with ours on every query and on both hint searches.
    size_t bfsMismatches = 0;
    size_t scanMismatches = 0;
    size_t linked = 0;
    for (size_t i = 0; i < boards.size(); ++i) {
        const PairlinkMap& board = boards[i];
        for (const auto& q : queries[i]) {
            const bool ours = board.CanLink(*q.first, *q.second) != 0;
            linked += ours ? 1 : 0;
            bfsMismatches += ours != bfs.Link(board, *q.first, *q.second) ? 1 : 0;
            scanMismatches += ours != scan.Link(board, *q.first, *q.second) ? 1 : 0;
        }
        const bool first = board.GetHintPair(nullptr, nullptr) != 0;
        const PairlinkMap::BlockVec all = board.GetAllHintPair();
        bfsMismatches += first != FirstHintPair(board, bfsLink) ? 1 : 0;
        bfsMismatches += all != GreedyHintPairs(board, bfsLink) ? 1 : 0;
        scanMismatches += first != FirstHintPair(board, scanLink) ? 1 : 0;
        scanMismatches += all != GreedyHintPairs(board, scanLink) ? 1 : 0;
    }

    // Every pass walks the whole set once, each board's queries once, so a
    // board is cold again when its turn comes, as the game meets its board
    // after a frame of other work.
    volatile size_t sink = 0;
    auto linkPass = [&](auto link) {
        return [&, link] {
            for (size_t i = 0; i < boards.size(); ++i)
                for (const auto& q : queries[i])
                    sink = sink + (link(boards[i], *q.first, *q.second) ? 1u : 0u);
        };
    };
    auto oursLink = [](const PairlinkMap& m, const Block& a, const Block& b) { return m.CanLink(a, b) != 0; };
    const auto ourLinkPass = linkPass(oursLink);
    const auto bfsLinkPass = linkPass(bfsLink);
    const auto scanLinkPass = linkPass(scanLink);
    auto ourHintPass = [&] {
        for (const PairlinkMap& board : boards)
            sink = sink + board.GetAllHintPair().size() + static_cast<size_t>(board.GetHintPair(nullptr, nullptr));
    };
    auto hintPass = [&](auto link) {
        return [&, link] {
            for (const PairlinkMap& board : boards)
                sink = sink + GreedyHintPairs(board, link).size() + (FirstHintPair(board, link) ? 1u : 0u);
        };
    };
    const auto bfsHintPass = hintPass(bfsLink);
    const auto scanHintPass = hintPass(scanLink);

    const std::function<void()> linkPasses[3] = {ourLinkPass, bfsLinkPass, scanLinkPass};
    const std::function<void()> hintPasses[3] = {ourHintPass, bfsHintPass, scanHintPass};
    Side sides[3] = {{"ours", {}, {}}, {"BFS", {}, {}}, {"line scan", {}, {}}};
    // Per pass, the baseline's time over ours: [0] over BFS, [1] over the line scan.
    std::vector<double> linkRatios[2], hintRatios[2];
    for (int pass = 0; pass < passes; ++pass) {
        double link[3], hint[3];
        for (int turn = 0; turn < 3; ++turn) {
            const int s = (pass + turn) % 3;
            link[s] = Timed(linkPasses[s]);
            hint[s] = Timed(hintPasses[s]);
        }
        for (int s = 0; s < 3; ++s) {
            sides[s].linkRate.push_back(static_cast<double>(totalQueries) / link[s]);
            sides[s].hintRate.push_back(static_cast<double>(boards.size()) / hint[s]);
        }
        for (int baseline = 0; baseline < 2; ++baseline) {
            linkRatios[baseline].push_back(link[baseline + 1] / link[0]);
            hintRatios[baseline].push_back(hint[baseline + 1] / hint[0]);
        }
    }

    // Over each baseline, the smaller of the link and hint speed-ups: both
    // searches must beat both baselines.
    bfsRatio = std::min(Median(linkRatios[0]), Median(hintRatios[0]));
    scanRatio = std::min(Median(linkRatios[1]), Median(hintRatios[1]));
    std::printf("== %d x %d with the ring: %zu boards, %.1f tiles on average, medians of %d passes over the set%s\n",
                rows, columns, boards.size(), static_cast<double>(totalTiles) / static_cast<double>(boards.size()),
                passes, smoke ? " (smoke run)" : "");
    std::printf("same-kind pairs: %zu, linkable: %zu, disagreements: BFS %zu, line scan %zu\n", totalQueries, linked,
                bfsMismatches, scanMismatches);
    for (const Side& side : sides)
        std::printf("%-9s link: %12.0f queries/s   full hint search (first pair + all pairs): %9.0f boards/s\n",
                    side.name, Median(side.linkRate), Median(side.hintRate));
    std::printf("link ratios: over BFS %.1f, over line scan %.1f\n", Median(linkRatios[0]), Median(linkRatios[1]));
    std::printf("hint ratios: over BFS %.1f, over line scan %.1f\n", Median(hintRatios[0]), Median(hintRatios[1]));
    std::printf("ours over BFS: %.1f, over line scan: %.1f\n", bfsRatio, scanRatio);
    return bfsMismatches == 0 && scanMismatches == 0;
}

// Generation from a map file: a full 5 x 10 board with ice, read through
// the enciphered stream, reshuffled until it has a move. Microseconds a
// board, the median of `passes`.
void TimeGeneration(bool smoke)
{
    const int passes = smoke ? 5 : 9;
    volatile size_t sink = 0;
    char folder[] = "/tmp/lumora-bench-XXXXXX";
    std::vector<double> generateMicros;
    if (mkdtemp(folder) == nullptr)
        return;
    const std::string plain = std::string(folder) + "/ladder00_01.csv";
    const std::string ocry = std::string(folder) + "/ladder00_01.ocry";
    {
        std::ofstream out(ocry, std::ios::binary);
        out << EncodeEncryptedFile("1,1,1,1,2,2,1,1,1,1\n1,1,1,1,1,1,1,1,1,1\n1,1,2,1,1,1,1,2,1,"
                                   "1\n1,1,1,1,1,1,1,1,1,1\n1,1,1,1,2,2,1,1,1,1\n");
    }
    const int generations = smoke ? 20 : 400;
    PairlinkMap map;
    for (int pass = 0; pass < passes; ++pass) {
        const double seconds = Timed([&] {
            for (int i = 0; i < generations; ++i)
                sink = sink + (map.GenerateMapByIndex(plain, 7, 2, {4, 4, 4, 4, 3, 3, 3}, {-1, -2, -3, -4}) ? 1u : 0u);
        });
        generateMicros.push_back(seconds * 1e6 / generations);
    }
    std::remove(ocry.c_str());
    rmdir(folder);
    std::printf("board from a map file: %.1f us\n", Median(generateMicros));
}

// "ROWSxCOLUMNS", both from 3 to the largest side the game allows.
bool ParseSize(const char* text, int& rows, int& columns)
{
    char* end = nullptr;
    const long r = std::strtol(text, &end, 10);
    if (end == text || *end != 'x')
        return false;
    const char* second = end + 1;
    const long c = std::strtol(second, &end, 10);
    if (end == second || *end != '\0' || r < 3 || c < 3 || r > PairlinkMap::MAX_GRID_SIDE ||
        c > PairlinkMap::MAX_GRID_SIDE)
        return false;
    rows = static_cast<int>(r);
    columns = static_cast<int>(c);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const bool smoke = SmokeRun(argc, argv);
    struct Size
    {
        int rows, columns;
    };
    std::vector<Size> sizes = {{PairlinkMap::MAP_ROWS, PairlinkMap::MAP_COLUMNS}, {12, 22}, {22, 42}, {32, 62}};
    if (argc > 1 && !smoke) {
        Size one{0, 0};
        if (!ParseSize(argv[1], one.rows, one.columns)) {
            std::fprintf(stderr, "usage: %s [--smoke | ROWSxCOLUMNS]  (sides with the ring, 3 to %d)\n", argv[0],
                         PairlinkMap::MAX_GRID_SIDE);
            return 2;
        }
        sizes = {one};
    }
    bool agreed = true;
    double bfsRatio = 1e9, scanRatio = 1e9;
    for (const Size& size : sizes) {
        double bfs = 0, scan = 0;
        agreed = RunSize(size.rows, size.columns, smoke, bfs, scan) && agreed;
        bfsRatio = std::min(bfsRatio, bfs);
        scanRatio = std::min(scanRatio, scan);
    }
    TimeGeneration(smoke);
    std::printf("ours over BFS: %.1f\n", bfsRatio);
    std::printf("ours over line scan: %.1f\n", scanRatio);
    std::printf("ratio: %.1f\n", std::min(bfsRatio, scanRatio));
    return agreed ? 0 : 1;
}
