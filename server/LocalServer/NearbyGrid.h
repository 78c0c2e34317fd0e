#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// The players who told where they stand, in cells of 9,000 millionths of a
// degree (about a kilometre of latitude) by as much of longitude, so that
// the nearby list reads the players around a place, nearest first, and
// never every player: its cost is the cells of its radius and the players
// it reads, which a caller bounds. A cell's players are kept by their
// place in it (a Z-order code), so a crowded cell is read a quarter at a
// time, each quarter of more than a few players again by quarters, down to
// squares of about 1.8 metres: the nearest players come first in a crowd
// too, and its far side is never read before a nearer cell. One thread at
// a time, as the index that holds it.
class NearbyGrid
{
public:
    // Millionths of a degree: latitude -90e6 to 90e6, longitude -180e6 to 180e6.
    struct Place
    {
        int64_t latitude = 0;
        int64_t longitude = 0;
    };
    struct Near
    {
        std::string id;
        double distance = 0; // metres
    };

    // Puts the player at a place, or moves him there.
    void Put(const std::string& id, const Place& place);
    void Remove(const std::string& id);
    void Clear();
    size_t Size() const { return m_places.size(); }

    // The players within radius metres of center, nearest first: at most
    // mostRows, from at most mostRead players read out of the grid (the
    // squares nearest the center first); read, when given, is how many were.
    std::vector<Near> Around(const Place& center, double radius, size_t mostRead, size_t mostRows,
                             size_t* read = nullptr) const;

    // Metres along the earth's surface (a sphere of its mean radius).
    static double Distance(const Place& a, const Place& b);

private:
    // A cell's players by (code of their place in the cell, id).
    using Cell = std::set<std::pair<uint32_t, std::string>>;
    using Row = std::map<int32_t, Cell>; // by column

    static int32_t RowOf(int64_t latitude);
    static int32_t ColumnOf(int64_t longitude);
    // The Z-order code of a place within its cell: the bits of its offsets
    // from the cell's south-west corner, interleaved.
    static uint32_t CodeOf(const Place& place);

    std::unordered_map<std::string, Place> m_places;
    std::map<int32_t, Row> m_rows; // the rows that hold a player
};
