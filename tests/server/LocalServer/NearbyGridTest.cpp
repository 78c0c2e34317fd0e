#include "NearbyGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using Place = NearbyGrid::Place;

// Every player within the radius, nearest first (by id among equals), by
// measuring each.
std::vector<std::string> Measured(const std::vector<std::pair<std::string, Place>>& players, const Place& center,
                                  double radius)
{
    std::vector<std::pair<double, std::string>> within;
    for (const auto& [id, place] : players) {
        const double d = NearbyGrid::Distance(center, place);
        if (d <= radius)
            within.emplace_back(d, id);
    }
    std::sort(within.begin(), within.end());
    std::vector<std::string> ids;
    for (const auto& entry : within)
        ids.push_back(entry.second);
    return ids;
}

std::vector<std::string> Ids(const std::vector<NearbyGrid::Near>& found)
{
    std::vector<std::string> ids;
    for (const NearbyGrid::Near& near : found)
        ids.push_back(near.id);
    return ids;
}

// A place about `metres` north and east of center (small distances).
Place Beside(const Place& center, double north, double east)
{
    constexpr double kMetresPerMillionth = 0.1112; // of latitude
    return Place{center.latitude + int64_t(north / kMetresPerMillionth),
                 center.longitude + int64_t(east / kMetresPerMillionth)};
}

} // namespace

// The grid answers what measuring every player answers: the players within
// the radius, nearest first, around places in the middle of a continent,
// across the date line, beside a pole and at a pole, with players moved and
// withdrawn between the questions.
TEST(NearbyGrid, AnswersAsMeasuringEveryPlayerWould)
{
    struct Case
    {
        const char* where;
        Place center;
        double radius;
    } cases[] = {
        {"Paris, 10 km", {48856600, 2352200}, 10000},
        {"Paris, 60 km", {48856600, 2352200}, 60000},
        {"the date line", {-16500000, 179990000}, 20000},
        {"beside the north pole", {89950000, 10000000}, 15000},
        {"the south pole", {-90000000, 0}, 30000},
        {"the equator, 1 km", {0, 0}, 1000},
    };
    std::mt19937 random(11);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        NearbyGrid grid;
        std::vector<std::pair<std::string, Place>> players;
        std::uniform_real_distribution<double> spread(-2.5 * c.radius, 2.5 * c.radius);
        for (int i = 0; i < 600; ++i) {
            Place place = Beside(c.center, spread(random), spread(random));
            place.latitude = std::clamp<int64_t>(place.latitude, -90000000, 90000000);
            place.longitude = (place.longitude + 540000000) % 360000000 - 180000000;
            players.emplace_back("P" + std::to_string(i), place);
        }
        for (const auto& [id, place] : players)
            grid.Put(id, place);
        // Some move, some withdraw.
        for (int i = 0; i < 600; i += 7) {
            players[size_t(i)].second = Beside(c.center, spread(random) / 3, spread(random) / 3);
            players[size_t(i)].second.latitude = std::clamp<int64_t>(players[size_t(i)].second.latitude, -90000000, 90000000);
            players[size_t(i)].second.longitude =
                (players[size_t(i)].second.longitude + 540000000) % 360000000 - 180000000;
            grid.Put(players[size_t(i)].first, players[size_t(i)].second);
        }
        for (int i = 3; i < 600; i += 11) {
            grid.Remove(players[size_t(i)].first);
            players[size_t(i)].second = Place{};
            players[size_t(i)].first.clear();
        }
        players.erase(std::remove_if(players.begin(), players.end(), [](const auto& p) { return p.first.empty(); }),
                      players.end());
        ASSERT_EQ(players.size(), grid.Size());
        const std::vector<std::string> measured = Measured(players, c.center, c.radius);
        ASSERT_FALSE(measured.empty());
        EXPECT_EQ(measured, Ids(grid.Around(c.center, c.radius, 100000, 100000)));
        const std::vector<std::string> first(measured.begin(), measured.begin() + std::min<size_t>(5, measured.size()));
        EXPECT_EQ(first, Ids(grid.Around(c.center, c.radius, 100000, 5))) << "the nearest five";
    }
}

// A player moved a whole cell away, to the same spot of the other cell, is
// found at his new place and no longer at his old one, and withdraws from
// there: north, east, west, and east across the date line.
TEST(NearbyGrid, APlayerMovedToTheSameSpotOfAnotherCellIsFoundThereOnly)
{
    struct Case
    {
        const char* where;
        Place from;
        Place to;
    } cases[] = {
        // 4,500 millionths into a cell each way: a cell's side is 9,000.
        {"a cell north", {48856500, 2353500}, {48865500, 2353500}},
        {"a cell east", {48856500, 2353500}, {48856500, 2362500}},
        {"a cell west", {48856500, 2353500}, {48856500, 2344500}},
        {"across the date line", {-16504500, 179995500}, {-16504500, -179995500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        NearbyGrid grid;
        grid.Put("MOVED", c.from);
        grid.Put("MOVED", c.to);
        ASSERT_EQ(1u, grid.Size());
        EXPECT_EQ(std::vector<std::string>{"MOVED"}, Ids(grid.Around(c.to, 100, 10, 10)));
        EXPECT_TRUE(grid.Around(c.from, 100, 10, 10).empty());
        grid.Remove("MOVED");
        EXPECT_EQ(0u, grid.Size());
        EXPECT_TRUE(grid.Around(c.from, 5000, 10, 10).empty());
        EXPECT_TRUE(grid.Around(c.to, 5000, 10, 10).empty());
    }
}

// The players read are those around the place, whatever the number of
// players elsewhere: among 20,000 spread over the earth, 30 within a few
// kilometres are found by reading about as many.
TEST(NearbyGrid, ReadsThePlayersAroundThePlaceNotEveryPlayer)
{
    NearbyGrid grid;
    std::mt19937 random(5);
    std::uniform_int_distribution<int64_t> latitude(-89000000, 89000000), longitude(-180000000, 179999999);
    for (int i = 0; i < 20000; ++i)
        grid.Put("W" + std::to_string(i), Place{latitude(random), longitude(random)});
    const Place center{48856600, 2352200};
    std::uniform_real_distribution<double> near(-4000, 4000);
    for (int i = 0; i < 30; ++i)
        grid.Put("N" + std::to_string(i), Beside(center, near(random), near(random)));
    size_t read = 0;
    const auto found = grid.Around(center, 10000, 1000, 100, &read);
    EXPECT_EQ(30u, std::count_if(found.begin(), found.end(), [](const auto& n) { return n.id[0] == 'N'; }));
    EXPECT_GE(read, found.size()) << "each player found was read";
    EXPECT_LE(read, 40u) << "players read for 30 around the place";
}

// Past the bounds, the players read stop at their most and the rows at
// theirs, and the rows are the nearest read: 3,000 players within two
// kilometres.
TEST(NearbyGrid, PlayersReadAndRowsStopAtTheirBounds)
{
    NearbyGrid grid;
    std::mt19937 random(3);
    const Place center{35681200, 139767100};
    std::uniform_real_distribution<double> near(-1400, 1400);
    std::vector<std::pair<std::string, Place>> players;
    for (int i = 0; i < 3000; ++i) {
        players.emplace_back("P" + std::to_string(i), Beside(center, near(random), near(random)));
        grid.Put(players.back().first, players.back().second);
    }
    size_t read = 0;
    const auto found = grid.Around(center, 10000, 1000, 100, &read);
    EXPECT_LE(read, 1000u);
    ASSERT_EQ(100u, found.size());
    EXPECT_TRUE(std::is_sorted(found.begin(), found.end(),
                               [](const auto& a, const auto& b) { return a.distance < b.distance; }));
    // The nearest hundred of them all, read first.
    const std::vector<std::string> measured = Measured(players, center, 10000);
    EXPECT_EQ(std::vector<std::string>(measured.begin(), measured.begin() + 100), Ids(found));
    size_t few = 0;
    const auto fewRead = grid.Around(center, 10000, 50, 100, &few);
    EXPECT_EQ(50u, few) << "the players read stop at their bound";
    EXPECT_EQ(50u, fewRead.size());
}

// A crowded cell is read nearest part first: a crowd of more than the
// players a list reads, at the far side of the player's own cell or on one
// spot, hides none of the players nearer than it in the cells around. The
// list is what measuring every player gives, and the players read stay
// within their bound.
TEST(NearbyGrid, ACrowdedCellHidesNoNearerPlayer)
{
    // A place 55 m inside the south-west corner of its cell.
    const Place center{48852000 + 500, 2349000 + 500};
    struct Case
    {
        const char* what;
        int crowd;
        double crowdNorth, crowdEast, crowdSpread; // metres from the center; spread square
        bool beyond; // the crowd stands beyond the twenty
    } cases[] = {
        {"1,200 at the far edge of the player's cell", 1200, 900, 600, 50, true},
        {"2,000 on one spot 500 m away", 2000, 400, 300, 0, true},
        {"3,000 spread over the player's cell and round him", 3000, 450, 300, 900, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NearbyGrid grid;
        std::vector<std::pair<std::string, Place>> players;
        std::mt19937 random(17);
        std::uniform_real_distribution<double> unit(0, 1);
        for (int i = 0; i < c.crowd; ++i)
            players.emplace_back("C" + std::to_string(i),
                                 Beside(center, c.crowdNorth + c.crowdSpread * (unit(random) - 0.5),
                                        c.crowdEast + c.crowdSpread * (unit(random) - 0.5)));
        // Twenty players 150 to 300 m away all round, most in the cells beside.
        for (int i = 0; i < 20; ++i) {
            const double bearing = 2 * 3.14159265358979 * i / 20, distance = 150 + 150 * unit(random);
            players.emplace_back("N" + std::to_string(i),
                                 Beside(center, distance * std::cos(bearing), distance * std::sin(bearing)));
        }
        for (const auto& [id, place] : players)
            grid.Put(id, place);
        size_t read = 0;
        const auto found = grid.Around(center, 10000, 1000, 100, &read);
        const std::vector<std::string> measured = Measured(players, center, 10000);
        ASSERT_GE(measured.size(), 100u);
        EXPECT_EQ(std::vector<std::string>(measured.begin(), measured.begin() + 100), Ids(found));
        if (c.beyond)
            EXPECT_EQ(20, std::count_if(found.begin(), found.begin() + std::min<size_t>(20, found.size()),
                                        [](const auto& n) { return n.id[0] == 'N'; }))
                << "the twenty nearer players first";
        EXPECT_LE(read, 1000u);
    }
}

// With as many players to read as stand farther, the nearer one is read
// first: the least distance to a cell, or to a square of a crowded one,
// reaches its own edges and no further, however little the nearest points
// are apart (some five centimetres in the first two cases, at latitude 60,
// where a millionth of a degree of longitude is about 5.6 cm).
TEST(NearbyGrid, TheNearerOfTwoCellsOrSquaresIsReadFirstByTheirEdges)
{
    struct Case
    {
        const char* what;
        Place center;
        Place nearer;
        std::vector<Place> farther;
    } cases[] = {
        // Cells of 9,000 millionths: the center 1,000 north of its row's
        // south edge, 1,999 west of the next column.
        {"the cell south against the one east", {59995000, 10006001}, {59995000, 10008000}, {{59993999, 10006001}}},
        // The center 1,000 north of its row's south edge and 2,001 west of
        // the next column: the cell south reaches the edge itself (its
        // players to 8,999 millionths), about seven centimetres nearer than
        // the one east, whose player stands farther in.
        {"the cell south to its very edge against the one east", {59995000, 10005999}, {59993999, 10005999},
         {{59995000, 10011000}}},
        // The center 1,000 south of the next row, 2,000 east of its column.
        {"the cell west against the one north", {59993000, 10001000}, {59994000, 10001000}, {{59993000, 9998999}}},
        // The center 758 millionths south of the next row, in its cell's
        // north-east corner; the cell's seventeen players in its south-west
        // quarter, sixteen of them in that quarter's own south-west quarter.
        {"the cell north against squares of a crowded cell", {48860242, 2357242}, {48861000, 2357242}, {}},
        // The same place's latitude on the cell's west side: the crowd's
        // squares lie straight south of it, their north edges far south.
        {"the cell north against squares straight south in a crowded cell", {48860242, 2349500}, {48861000, 2349500},
         {}},
        // 1.1 km from the north pole: the cell across it, half the earth
        // round in longitude, against one 70 degrees round and farther out.
        {"the cell across the pole against one round it", {89990000, 0}, {89981999, 70000000},
         {{89990000, -180000000}}},
        // On the equator, the center 11 millionths (1.2 m) south of the
        // next row and 16 (1.8 m) west of the next column: both edges within
        // two metres, so that least distances taken much more than the metre
        // short would make the two cells equally near.
        {"the cell north against the one east, a metre or two away", {-11, -16}, {0, -16}, {{-11, 0}}},
        // The center 1,000 south of the next row and 2,000 east of its
        // column's west edge, at latitude 60.011, where 2,000 millionths of
        // longitude are some two centimetres short of 1,000 of latitude: the
        // cell west reaches its own east edge, nearer than the one north,
        // though its player stands one millionth in, a little farther.
        {"the cell west to its very edge against the one north", {60011000, 10010000}, {60011000, 10007999},
         {{60015000, 10010000}}},
        // The center 100 millionths (some 7 m) east of a crowded cell and
        // 100 north of its row's south edge; the cell's seventeen players on
        // the center's latitude at its far west side, some 630 m west: its
        // squares end at their own east edges, not at the cell's.
        {"the cell south against squares far west in a crowded cell", {48852100, 2358100}, {48851999, 2358100}, {}},
    };
    for (int i = 0; i < 16; ++i)
        cases[3].farther.push_back(Place{48852500 + 10 * i, 2349500});
    cases[3].farther.push_back(Place{48852500, 2355000});
    for (int i = 0; i < 17; ++i)
        cases[4].farther.push_back(Place{48852500 + 10 * i, 2349500});
    for (int i = 0; i < 17; ++i)
        cases[8].farther.push_back(Place{48852100, 2349500 + i});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NearbyGrid grid;
        std::vector<std::pair<std::string, Place>> players{{"near", c.nearer}};
        for (size_t i = 0; i < c.farther.size(); ++i)
            players.emplace_back("far" + std::to_string(i), c.farther[i]);
        for (const auto& [id, place] : players)
            grid.Put(id, place);
        const std::vector<std::string> measured = Measured(players, c.center, 5000);
        ASSERT_EQ(players.size(), measured.size());
        ASSERT_EQ("near", measured[0]);
        EXPECT_EQ(measured, Ids(grid.Around(c.center, 5000, players.size(), 100)));
        size_t read = 0;
        const auto found = grid.Around(c.center, 5000, c.farther.size(), 100, &read);
        EXPECT_EQ(c.farther.size(), read);
        ASSERT_FALSE(found.empty());
        EXPECT_EQ("near", found[0].id);
    }
}

// Past a quarter of the way round (about 10,000 km) the least distances
// still grow: of two cells 12,000 and 15,000 km away along the equator, one
// each side of the place, the nearer is read first, and is the one listed
// when only one player may be read.
TEST(NearbyGrid, PastAQuarterRoundTheNearerOfTwoCellsIsReadFirst)
{
    const int64_t nearer = 108000000, farther = 135000000; // millionths of a degree
    for (int east : {1, -1}) {
        SCOPED_TRACE(east);
        NearbyGrid grid;
        grid.Put("nearer", Place{0, east * nearer});
        grid.Put("farther", Place{0, -east * farther});
        const auto found = grid.Around(Place{0, 0}, 20000000, 1, 1);
        ASSERT_EQ(1u, found.size());
        EXPECT_EQ("nearer", found[0].id);
    }
}

// Least distances to squares are taken a metre short, so that the rounding
// of a cosine near 1 puts no square behind a player it holds: with a crowd
// on every millionth of a degree round the place, down to its deepest
// squares, the list is what measuring every player gives.
TEST(NearbyGrid, ACrowdRoundThePlaceComesInTheOrderMeasured)
{
    const Place centers[] = {{48852000 + 8192, 2349000 + 8192}, {48852000 + 4100, 2349000 + 4090},
                             {48852000 + 17, 2349000 + 8999}, {-33868000 + 3, 151209000 + 5}};
    for (const Place& center : centers) {
        SCOPED_TRACE(std::to_string(center.latitude) + ", " + std::to_string(center.longitude));
        std::vector<std::pair<std::string, Place>> players;
        std::mt19937 random(5);
        std::uniform_int_distribution<int> near(-40, 40);
        for (int i = 0; i < 3000; ++i)
            players.emplace_back("P" + std::to_string(i),
                                 Place{center.latitude + near(random), center.longitude + near(random)});
        NearbyGrid grid;
        for (const auto& [id, place] : players)
            grid.Put(id, place);
        EXPECT_EQ(Measured(players, center, 10000), Ids(grid.Around(center, 10000, 5000, 5000)));
    }
}

// Quartering stops at squares of 16 millionths of a degree (about nine
// metres): a crowd within one of them is read whole, however many, as its
// players stand as near as one another.
TEST(NearbyGrid, ACrowdWithinTheSmallestSquareIsReadWhole)
{
    // A square of 16 millionths 4,096 millionths into its cell, filled on
    // every second millionth: 64 players.
    const Place corner{48852000 + 4096, 2349000 + 4096};
    NearbyGrid grid;
    for (int north = 0; north < 16; north += 2)
        for (int east = 0; east < 16; east += 2)
            grid.Put("C" + std::to_string(north) + "-" + std::to_string(east),
                     Place{corner.latitude + north, corner.longitude + east});
    // Some 450 m south-west, across the square's diagonal: its far quarter
    // is more than a metre (the least distances' margin) farther than its
    // nearest corner, so that a quarter of it would not be read.
    const Place center = Beside(corner, -500 * 0.838, -500 * 0.546);
    size_t read = 0;
    const auto found = grid.Around(center, 10000, 1000, 1, &read);
    ASSERT_EQ(1u, found.size());
    EXPECT_EQ(64u, read);
}

// Quartering goes down to the squares of 16 millionths: a crowd of two
// such squares side by side in a square of 32, seventeen players in each,
// is read by them, the nearer first, and the farther is not read before
// the nearest player is told.
TEST(NearbyGrid, ACrowdOfTwoSmallestSquaresIsReadBySquares)
{
    // A square of 32 millionths 4,096 millionths into its cell: its
    // south-west square of 16 and its north-east one.
    const Place corner{48852000 + 4096, 2349000 + 4096};
    NearbyGrid grid;
    for (int i = 0; i < 17; ++i) {
        grid.Put("SW" + std::to_string(i), Place{corner.latitude + i % 4, corner.longitude + i / 4});
        grid.Put("NE" + std::to_string(i), Place{corner.latitude + 31 - i % 4, corner.longitude + 31 - i / 4});
    }
    // Some 450 m south-west, as above: the north-east square is about two
    // metres farther than the south-west one's nearest corner.
    const Place center = Beside(corner, -500 * 0.838, -500 * 0.546);
    size_t read = 0;
    const auto found = grid.Around(center, 10000, 1000, 1, &read);
    ASSERT_EQ(1u, found.size());
    EXPECT_EQ("SW0", found[0].id);
    EXPECT_EQ(17u, read);
}

// A cell's least distance runs from its own west edge: with one player to
// read, a place reads a player a third of a degree north before one six
// tenths of a degree east on its own latitude, whose cell would reach past
// the place were its edge taken a degree further west.
TEST(NearbyGrid, ACellEastOfThePlaceIsReadByItsOwnWestEdge)
{
    const Place center{0, 0};
    const std::vector<std::pair<std::string, Place>> players = {
        {"NORTH", Place{300000, 4500}},
        {"EAST", Place{0, 600000}},
    };
    NearbyGrid grid;
    for (const auto& [id, place] : players)
        grid.Put(id, place);
    ASSERT_EQ((std::vector<std::string>{"NORTH", "EAST"}), Measured(players, center, 100000));
    size_t read = 0;
    EXPECT_EQ(std::vector<std::string>{"NORTH"}, Ids(grid.Around(center, 100000, 1, 1, &read)));
    EXPECT_EQ(1u, read);
}

// A cell is read by quarters only past 16 players: with 16, eight at each
// of two far corners, it is read whole, and with 17 only its quarter near
// the place is read before the nearest player is told.
TEST(NearbyGrid, ACellIsReadByQuartersOnlyPastSixteenPlayers)
{
    // The south-west corner of a cell; the place 20 m inside it.
    const Place corner{48852000, 2349000};
    const Place center = Beside(corner, 20, 20);
    for (const int crowd : {16, 17}) {
        SCOPED_TRACE(crowd);
        NearbyGrid grid;
        for (int i = 0; i < crowd; ++i) {
            const bool near = i % 2 == 0;
            grid.Put("C" + std::to_string(i),
                     Place{corner.latitude + (near ? 10 + i : 8900 + i), corner.longitude + (near ? 10 : 8900)});
        }
        size_t read = 0;
        ASSERT_EQ(1u, grid.Around(center, 10000, 1000, 1, &read).size());
        EXPECT_EQ(crowd == 16 ? 16u : 9u, read);
    }
}

// So is a quarter of a cell: with 16 in its south-west quarter, eight at
// each of two far corners of it, and one more on the first spot of the
// quarter east of it, the quarter is read whole.
TEST(NearbyGrid, AQuarterIsReadByQuartersOnlyPastSixteenPlayers)
{
    const Place corner{48852000, 2349000};
    const Place center = Beside(corner, 20, 20);
    NearbyGrid grid;
    for (int i = 0; i < 16; ++i) {
        const bool near = i % 2 == 0;
        grid.Put("C" + std::to_string(i),
                 Place{corner.latitude + (near ? 10 + i : 8000 + i), corner.longitude + (near ? 10 : 8000)});
    }
    // The quarter east of it begins 8,192 millionths east of the cell's edge.
    grid.Put("EAST", Place{corner.latitude, corner.longitude + 8192});
    size_t read = 0;
    ASSERT_EQ(1u, grid.Around(center, 10000, 1000, 1, &read).size());
    EXPECT_EQ(16u, read);
}
