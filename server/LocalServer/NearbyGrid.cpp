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
// The cursor of a queued player, who is no cell.
constexpr size_t kPlayer = std::numeric_limits<size_t>::max();

double Radians(double millionths)
{
    return millionths / double(kMicro) * kPi / 180.0;
}

// The least distance (metres) from a place to any point of a cell whose
// latitudes run from south to north (radians) and whose longitude lies gap
// radians away from the place's (0 when the cell spans it). The cosine of
// the distance to a point of latitude p is sin p sin c + cos p cos c cos gap,
// that is r cos(p - peak): largest at p = peak, else at the nearer edge.
double LeastDistance(double centerLatitude, double south, double north, double gap)
{
    const double a = std::sin(centerLatitude);
    const double b = std::cos(centerLatitude) * std::cos(gap);
    const double peak = std::atan2(a, b);
    auto cosine = [&](double p) { return a * std::sin(p) + b * std::cos(p); };
    const double best = peak >= south && peak <= north ? cosine(peak) : std::max(cosine(south), cosine(north));
    return kEarthRadius * std::acos(std::clamp(best, -1.0, 1.0));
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
            ColumnOf(found->second.longitude) == ColumnOf(place.longitude)) {
            found->second = place;
            return;
        }
        Remove(id);
    }
    m_places.emplace(id, place);
    m_rows[RowOf(place.latitude)].emplace(ColumnOf(place.longitude), id);
}

void NearbyGrid::Remove(const std::string& id)
{
    auto found = m_places.find(id);
    if (found == m_places.end())
        return;
    auto row = m_rows.find(RowOf(found->second.latitude));
    if (row != m_rows.end()) {
        row->second.erase({ColumnOf(found->second.longitude), id});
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
    // west (from it) or east (from the next one); the heap holds each cursor
    // at its next cell, by the least distance to it, and the players read,
    // by theirs: what it yields is in order of distance.
    struct Cursor
    {
        const Row* row;
        int32_t rowIndex;
        int32_t column; // the cell it stands at
        int direction;  // -1 west, +1 east
        int32_t reach;  // the columns it may go from the center's
        int32_t gone;   // how far the cell is from the center's, in columns
    };
    struct Item
    {
        double distance;
        size_t cursor; // the cursor's index, for a cell; npos for a player
        std::string id;
        // Ties: a cell first (it may hold one as near), then players by id.
        bool operator>(const Item& other) const
        {
            if (distance != other.distance)
                return distance > other.distance;
            if ((cursor == kPlayer) != (other.cursor == kPlayer))
                return cursor == kPlayer;
            return id > other.id;
        }
    };
    std::vector<Cursor> cursors;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> heap;

    auto offset = [&](int32_t column, int direction) {
        return direction > 0 ? (column - centerColumn + kColumns) % kColumns
                             : (centerColumn - column + kColumns) % kColumns;
    };
    auto cellDistance = [&](const Cursor& c) {
        const double south = Radians(double(int64_t(c.rowIndex) * kCell - 90 * kMicro));
        const double north = Radians(double(int64_t(c.rowIndex + 1) * kCell - 90 * kMicro));
        // The cell spans the center's longitude, or lies c.gone cells away
        // with its near edge c.gone - 1 cells and a part past the center's
        // own cell's edge: counted from the center's cell, a lower bound.
        const double gap = c.gone == 0 ? 0.0 : Radians(double(int64_t(c.gone - 1) * kCell));
        return LeastDistance(centerLatitude, south, north, std::min(gap, kPi));
    };
    // Places a cursor at the first occupied cell from `from` (inclusive) in
    // its direction, and queues it there; false past its reach.
    auto settle = [&](size_t index, int32_t from) {
        Cursor& c = cursors[index];
        const Row& row = *c.row;
        int32_t column;
        if (c.direction > 0) {
            auto at = row.lower_bound({from, std::string()});
            if (at == row.end())
                at = row.begin();
            column = at->first;
        } else {
            auto at = row.lower_bound({from + 1, std::string()});
            if (at == row.begin())
                at = row.end();
            column = std::prev(at)->first;
        }
        const int32_t gone = offset(column, c.direction);
        // Past its reach, or round the row to where it began.
        if (gone > c.reach || gone < offset(from, c.direction))
            return;
        c.column = column;
        c.gone = gone;
        heap.push(Item{cellDistance(c), index, std::string()});
    };
    const int64_t southmost = center.latitude - angleMillionths, northmost = center.latitude + angleMillionths;
    for (auto row = m_rows.lower_bound(RowOf(southmost)); row != m_rows.end() && row->first <= RowOf(northmost);
         ++row) {
        for (int direction : {-1, +1}) {
            cursors.push_back(Cursor{&row->second, row->first, 0, direction, direction < 0 ? kWest : kEast, 0});
            settle(cursors.size() - 1, direction < 0 ? centerColumn : (centerColumn + 1) % kColumns);
        }
    }

    while (!heap.empty()) {
        Item item = heap.top();
        heap.pop();
        // Everything still queued is at least this far.
        if (item.distance > radius)
            break;
        if (item.cursor == kPlayer) {
            found.push_back(Near{std::move(item.id), item.distance});
            if (found.size() >= mostRows)
                break;
            continue;
        }
        if (readCount >= mostRead)
            continue;
        Cursor& c = cursors[item.cursor];
        const Row& row = *c.row;
        for (auto at = row.lower_bound({c.column, std::string()});
             at != row.end() && at->first == c.column && readCount < mostRead; ++at) {
            ++readCount;
            const Place& place = m_places.at(at->second);
            heap.push(Item{Distance(center, place), kPlayer, at->second});
        }
        if (c.gone < c.reach)
            settle(item.cursor, (c.column + c.direction + kColumns) % kColumns);
    }
    if (read)
        *read = readCount;
    return found;
}
