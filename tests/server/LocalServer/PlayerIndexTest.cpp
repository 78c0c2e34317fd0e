#include "PlayerIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// The ranking as a viewer sees it, made the plain way: every entry's scores
// rolled to the week, sorted by this week's score, then a score last week,
// then the viewer, then the ids' bytes.
std::vector<std::string> PlainRanking(const PlayerIndex& index, const std::string& viewer, int mode, int64_t week,
                                      const uint32_t* viewerScore = nullptr)
{
    struct Row
    {
        std::string id;
        uint32_t score;
        bool lastWeek;
        bool self;
    };
    std::vector<Row> rows;
    for (const auto& [id, entry] : index.All()) {
        const PlayerRecord::Mode m = PlayerIndex::ModeIn(entry, mode, week);
        const bool self = id == viewer;
        rows.push_back(Row{id, self && viewerScore ? *viewerScore : m.weekScore, m.prevWeekScore != 0, self});
    }
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (a.score != b.score)
            return a.score > b.score;
        if (a.lastWeek != b.lastWeek)
            return a.lastWeek;
        if (a.self != b.self)
            return a.self;
        return a.id < b.id;
    });
    std::vector<std::string> ids;
    for (const Row& row : rows)
        ids.push_back(row.id);
    return ids;
}

PlayerRecord RandomPlayer(std::mt19937& random, const std::string& id, int64_t week)
{
    PlayerRecord r;
    r.openId = id;
    r.level = 1 + random() % 30;
    for (PlayerRecord::Mode& m : r.modes) {
        // Few scores, so that many are equal; weeks around the one asked.
        m.week = week - 2 + int64_t(random() % 4);
        m.weekScore = (random() % 4) * 100;
        m.prevWeekScore = (random() % 3) * 50;
    }
    return r;
}

} // namespace

// The index answers what sorting every player answers: each place, the
// viewer's own place, his place with another score, after players change
// and after the week turns (scores of the week before become last week's).
TEST(PlayerIndex, AnswersAsSortingEveryPlayerWould)
{
    std::mt19937 random(7);
    PlayerIndex index;
    constexpr int kPlayers = 120;
    int64_t week = 2800;
    for (int i = 0; i < kPlayers; ++i)
        index.Put(RandomPlayer(random, "P" + std::to_string(i), week));
    PlayerIndex::Entry character;
    character.id = "NPC001";
    character.name = "Ada";
    character.modes[0].weekScore = character.modes[0].prevWeekScore = 200;
    index.PutCharacter(character);
    character.id = "P5"; // a player's id: the player keeps it
    index.PutCharacter(character);
    ASSERT_EQ(size_t(kPlayers + 1), index.Size());
    EXPECT_FALSE(index.Find("P5")->character);

    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (const std::string viewer : {"P0", "P17", "P63", "P119"}) {
            for (int mode = 0; mode < 2; ++mode) {
                const std::vector<std::string> plain = PlainRanking(index, viewer, mode, week);
                for (size_t place = 0; place < plain.size(); ++place) {
                    const PlayerIndex::Entry* entry = index.At(viewer, mode, week, place);
                    ASSERT_NE(nullptr, entry);
                    ASSERT_EQ(plain[place], entry->id) << viewer << " mode " << mode << " place " << place;
                }
                EXPECT_EQ(nullptr, index.At(viewer, mode, week, plain.size()));
                const size_t own = size_t(std::find(plain.begin(), plain.end(), viewer) - plain.begin());
                EXPECT_EQ(own, index.PlaceOf(viewer, mode, week));
                for (uint32_t score : {0u, 50u, 100u, 300u, 1000u}) {
                    const std::vector<std::string> with = PlainRanking(index, viewer, mode, week, &score);
                    const size_t place = size_t(std::find(with.begin(), with.end(), viewer) - with.begin());
                    EXPECT_EQ(place, index.PlaceWith(viewer, mode, week, score)) << viewer << " with " << score;
                }
            }
        }
        for (int i = 0; i < 30; ++i)
            index.Put(RandomPlayer(random, "P" + std::to_string(random() % kPlayers), week));
        if (round % 2 == 1)
            ++week;
    }
}

// A name is held by the players and characters that go by it now: a player
// renamed gives his old name up, a character holds its own, a player with
// no name holds none, and an index cleared holds nothing, no place either.
TEST(PlayerIndex, NamesAreHeldByWhoGoesByThemNow)
{
    PlayerIndex index;
    PlayerRecord ann;
    ann.openId = "P1";
    ann.name = "root";
    ann.located = true;
    ann.latitude = 52500000;
    ann.longitude = 13400000;
    index.Put(ann);
    ASSERT_EQ(index.Located().Size(), 1u);
    PlayerRecord unnamed;
    unnamed.openId = "P2";
    index.Put(unnamed);
    PlayerIndex::Entry character;
    character.id = "NPC001";
    character.name = "Ada";
    index.PutCharacter(character);
    struct Case
    {
        const char* name;
        const char* asker;
        bool held;
    } before[] = {
        {"root", "P2", true}, {"root", "P1", false}, {"Ada", "P1", true}, {"", "P1", false}, {"ann", "P2", false},
    };
    for (const Case& c : before)
        EXPECT_EQ(c.held, index.NameHeldByAnother(c.name, c.asker)) << c.name << " asked by " << c.asker;
    ann.name = "ann";
    index.Put(ann);
    EXPECT_FALSE(index.NameHeldByAnother("root", "P2")) << "given up";
    EXPECT_TRUE(index.NameHeldByAnother("ann", "P2"));
    index.Clear();
    EXPECT_FALSE(index.NameHeldByAnother("ann", "P2")) << "cleared";
    EXPECT_FALSE(index.NameHeldByAnother("Ada", "P2")) << "cleared";
    EXPECT_EQ(index.Located().Size(), 0u) << "no place is left of a cleared index";
}
