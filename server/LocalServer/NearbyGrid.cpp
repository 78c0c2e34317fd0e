#include "NearbyGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

namespace {

constexpr double kEarthRadius = 6371000.0; // metres
constexpr double kPi = 3.14159265358979323846;
constexpr int64_t kMicro = 1000000;
// A cell's side in millionths of a degree: 1/111 of a degree, about a
// kilometre of latitude.
constexpr int64_t kCell = 9000;
constexpr int32_t kRows = int32_t(180 * kMicro / kCell);    // 20,000
constexpr int32_t kColumns = int32_t(360 * kMicro / kCell); // 40,000
// The bits of an offset within a cell (9,000 < 2^14): a code holds two.
constexpr int kOffsetBits = 14;
// A square of more players than this is read by quarters...
constexpr size_t kMostInSquare = 16;
// ...down to squares of 2^(14 - 10) = 16 millionths of a degree (about
// 1.8 metres of latitude), whose players stand as near as one another.
constexpr int kDeepest = 10;
// Least distances are taken this much short: the rounding of the cosine
// near 1 never puts a square behind a player it holds.
constexpr double kMargin = 1.0; // metres

double Radians(double millionths)
{
    return millionths / double(kMicro) * kPi / 180.0;
}

// The least distance (metres) from a place to any point of a square whose
// latitudes run from south to north (radians) and whose longitudes lie gap
// radians away from the place's at the least (0 when the square spans it).
// The cosine of the distance to a point of latitude p is sin p sin c + cos p
// cos c cos gap, that is r cos(p - peak): largest at p = peak, else at the
// nearer edge; a wider gap only lowers it.
double LeastDistance(double centerLatitude, double south, double north, double gap)
{
    const double a = std::sin(centerLatitude);
    const double b = std::cos(centerLatitude) * std::cos(gap);
    const double peak = std::atan2(a, b);
    auto cosine = [&](double p) { return a * std::sin(p) + b * std::cos(p); };
    const double best = peak >= south && peak <= north ? cosine(peak) : std::max(cosine(south), cosine(north));
    return std::max(0.0, kEarthRadius * std::acos(std::clamp(best, -1.0, 1.0)) - kMargin);
}

// Millionths of a degree east of the longitude from to the longitude to,
// round the earth: 0 to 360e6.
int64_t EastOf(int64_t from, int64_t to)
{
    const int64_t round = 360 * kMicro;
    return ((to - from) % round + round) % round;
}

uint32_t Spread(uint32_t bits)
{
    uint32_t out = 0;
    for (int i = 0; i < kOffsetBits; ++i)
        out |= ((bits >> i) & 1u) << (2 * i);
    return out;
}

uint32_t Gather(uint32_t code)
{
    uint32_t out = 0;
    for (int i = 0; i < kOffsetBits; ++i)
        out |= ((code >> (2 * i)) & 1u) << i;
    return out;
}

} // namespace

int32_t NearbyGrid::RowOf(int64_t latitude)
{
    return int32_t(std::clamp<int64_t>((latitude + 90 * kMicro) / kCell, 0, kRows - 1));
}

int32_t NearbyGrid::ColumnOf(int64_t longitude)
{
    const int64_t column = (longitude + 180 * kMicro) / kCell;
    return int32_t(((column % kColumns) + kColumns) % kColumns);
}

uint32_t NearbyGrid::CodeOf(const Place& place)
{
    const int64_t north = std::clamp<int64_t>(place.latitude + 90 * kMicro - int64_t(RowOf(place.latitude)) * kCell,
                                              0, kCell - 1);
    const int64_t east = std::clamp<int64_t>(EastOf(-180 * kMicro, place.longitude) -
                                                 int64_t(ColumnOf(place.longitude)) * kCell,
                                             0, kCell - 1);
    // Latitude in the odd bits, longitude in the even ones.
    return Spread(uint32_t(north)) << 1 | Spread(uint32_t(east));
}

double NearbyGrid::Distance(const Place& a, const Place& b)
{
    const double la1 = Radians(double(a.latitude)), la2 = Radians(double(b.latitude));
    const double dla = la2 - la1, dlo = Radians(double(b.longitude)) - Radians(double(a.longitude));
    const double h =
        std::sin(dla / 2) * std::sin(dla / 2) + std::cos(la1) * std::cos(la2) * std::sin(dlo / 2) * std::sin(dlo / 2);
    return 2 * kEarthRadius * std::asin(std::sqrt(std::min(1.0, h)));
}

void NearbyGrid::Put(const std::string& id, const Place& place)
{
    auto found = m_places.find(id);
    if (found != m_places.end()) {
        if (RowOf(found->second.latitude) == RowOf(place.latitude) &&
            ColumnOf(found->second.longitude) == ColumnOf(place.longitude) &&
            CodeOf(found->second) == CodeOf(place)) {
            found->second = place;
            return;
        }
        Remove(id);
    }
    m_places.emplace(id, place);
    m_rows[RowOf(place.latitude)][ColumnOf(place.longitude)].emplace(CodeOf(place), id);
}

void NearbyGrid::Remove(const std::string& id)
{
    auto found = m_places.find(id);
    if (found == m_places.end())
        return;
    auto row = m_rows.find(RowOf(found->second.latitude));
    if (row != m_rows.end()) {
        auto cell = row->second.find(ColumnOf(found->second.longitude));
        if (cell != row->second.end()) {
            cell->second.erase({CodeOf(found->second), id});
            if (cell->second.empty())
                row->second.erase(cell);
        }
        if (row->second.empty())
            m_rows.erase(row);
    }
    m_places.erase(found);
}

void NearbyGrid::Clear()
{
    m_places.clear();
    m_rows.clear();
}

std::vector<NearbyGrid::Near> NearbyGrid::Around(const Place& center, double radius, size_t mostRead,
                                                 size_t mostRows, size_t* read) const
{
    std::vector<Near> found;
    size_t readCount = 0;
    if (read)
        *read = 0;
    if (m_places.empty() || mostRows == 0 || radius < 0)
        return found;
    const double centerLatitude = Radians(double(center.latitude));
    const double angle = std::min(radius / kEarthRadius, kPi);
    const int64_t angleMillionths = int64_t(std::ceil(angle * 180.0 / kPi * double(kMicro)));
    const int32_t centerColumn = ColumnOf(center.longitude);
    // Each row's cursors may go round it, west half way and east the rest:
    // a cell beyond the radius is queued, never read, so a cursor stops at
    // the first one.
    constexpr int32_t kWest = kColumns / 2, kEast = kColumns / 2 - 1;
    // A cursor walks one row's occupied cells away from the center's column,
    // west (from it) or east (from the next one). The heap holds each cursor
    // at its next cell, each square of a crowded cell read so far by
    // quarters, and the players read, each by the least distance to it: what
    // it yields is in order of distance.
    struct Cursor
    {
        const Row* row;
        int32_t rowIndex;
        int32_t column; // the cell it stands at
        int direction;  // -1 west, +1 east
        int32_t reach;  // the columns it may go from the center's
    };
    // A square of a cell: the codes from code, depth quarterings deep.
    struct Square
    {
        const Cell* cell;
        int32_t rowIndex;
        int32_t column;
        uint32_t code;
        int depth;
    };
    enum Kind : uint8_t
    {
        kCursor, // a cursor at its cell: the whole cell, then the cursor moves on
        kSquare,
        kPlayer,
    };
    struct Item
    {
        double distance;
        Kind kind;
        size_t index; // of the cursor or the square
        std::string id;
        // Ties: a cell or a square first (it may hold one as near), then players by id.
        bool operator>(const Item& other) const
        {
            if (distance != other.distance)
                return distance > other.distance;
            if ((kind == kPlayer) != (other.kind == kPlayer))
                return kind == kPlayer;
            return id > other.id;
        }
    };
    std::vector<Cursor> cursors;
    std::vector<Square> squares;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> heap;

    // The least distance to a square of a cell.
    auto leastTo = [&](int32_t rowIndex, int32_t column, uint32_t code, int depth) {
        const int64_t side = int64_t(1) << (kOffsetBits - depth);
        const int64_t north0 = int64_t(Gather(code >> 1)), east0 = int64_t(Gather(code));
        const int64_t south = int64_t(rowIndex) * kCell - 90 * kMicro + north0;
        const int64_t north = int64_t(rowIndex) * kCell - 90 * kMicro + std::min(north0 + side, kCell);
        const int64_t west = int64_t(column) * kCell - 180 * kMicro + east0;
        const int64_t east = int64_t(column) * kCell - 180 * kMicro + std::min(east0 + side, kCell);
        // The longitudes it spans, or the least way round to them.
        const int64_t intoWest = EastOf(west, center.longitude);
        const int64_t gap = intoWest <= east - west ? 0
                                                    : std::min(EastOf(center.longitude, west), intoWest - (east - west));
        return LeastDistance(centerLatitude, Radians(double(south)), Radians(double(north)),
                             std::min(Radians(double(gap)), kPi));
    };
    // Reads a square, or queues its quarters that hold anyone when it holds
    // more than a few and can be quartered.
    auto readSquare = [&](const Cell& cell, int32_t rowIndex, int32_t column, uint32_t code, int depth) {
        const uint64_t span = uint64_t(1) << (2 * (kOffsetBits - depth));
        const uint64_t end = uint64_t(code) + span;
        auto first = cell.lower_bound({code, std::string()});
        size_t inside = 0;
        for (auto at = first; at != cell.end() && at->first < end && inside <= kMostInSquare; ++at)
            ++inside;
        if (inside <= kMostInSquare || depth >= kDeepest) {
            for (auto at = first; at != cell.end() && at->first < end && readCount < mostRead; ++at) {
                ++readCount;
                heap.push(Item{Distance(center, m_places.at(at->second)), kPlayer, 0, at->second});
            }
            return;
        }
        const uint64_t quarter = span / 4;
        for (uint64_t q = 0; q < 4; ++q) {
            const uint32_t from = uint32_t(code + q * quarter);
            auto at = cell.lower_bound({from, std::string()});
            if (at == cell.end() || at->first >= from + quarter)
                continue;
            squares.push_back(Square{&cell, rowIndex, column, from, depth + 1});
            heap.push(Item{leastTo(rowIndex, column, from, depth + 1), kSquare, squares.size() - 1, std::string()});
        }
    };
    auto offset = [&](int32_t column, int direction) {
        return direction > 0 ? (column - centerColumn + kColumns) % kColumns
                             : (centerColumn - column + kColumns) % kColumns;
    };
    // Places a cursor at the first occupied cell from `from` (inclusive) in
    // its direction, and queues it there; nothing past its reach.
    auto settle = [&](size_t index, int32_t from) {
        Cursor& c = cursors[index];
        const Row& row = *c.row;
        int32_t column;
        if (c.direction > 0) {
            auto at = row.lower_bound(from);
            if (at == row.end())
                at = row.begin();
            column = at->first;
        } else {
            auto at = row.upper_bound(from);
            if (at == row.begin())
                at = row.end();
            column = std::prev(at)->first;
        }
        const int32_t gone = offset(column, c.direction);
        // Past its reach, or round the row to where it began.
        if (gone > c.reach || gone < offset(from, c.direction))
            return;
        c.column = column;
        heap.push(Item{leastTo(c.rowIndex, column, 0, 0), kCursor, index, std::string()});
    };
    const int64_t southmost = center.latitude - angleMillionths, northmost = center.latitude + angleMillionths;
    for (auto row = m_rows.lower_bound(RowOf(southmost)); row != m_rows.end() && row->first <= RowOf(northmost);
         ++row) {
        for (int direction : {-1, +1}) {
            cursors.push_back(Cursor{&row->second, row->first, 0, direction, direction < 0 ? kWest : kEast});
            settle(cursors.size() - 1, direction < 0 ? centerColumn : (centerColumn + 1) % kColumns);
        }
    }

    while (!heap.empty()) {
        Item item = heap.top();
        heap.pop();
        // Everything still queued is at least this far.
        if (item.distance > radius)
            break;
        if (item.kind == kPlayer) {
            found.push_back(Near{std::move(item.id), item.distance});
            if (found.size() >= mostRows)
                break;
            continue;
        }
        if (readCount >= mostRead)
            continue;
        if (item.kind == kSquare) {
            const Square square = squares[item.index];
            readSquare(*square.cell, square.rowIndex, square.column, square.code, square.depth);
            continue;
        }
        Cursor& c = cursors[item.index];
        readSquare(c.row->at(c.column), c.rowIndex, c.column, 0, 0);
        const int32_t gone = offset(c.column, c.direction);
        if (gone < c.reach)
            settle(item.index, (c.column + c.direction + kColumns) % kColumns);
    }
    if (read)
        *read = readCount;
    return found;
}
