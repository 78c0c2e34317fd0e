#include "LocalGameServer.h"
#include "LocalServerSettings.h"
#include "PlayerStore.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

// Experience from a game, from any level a record holds: a level below the
// first counts as the first, one past the top as the top; levels follow
// the curve (a level's need met exactly is a level), and at the top the
// experience stops one short of a level that does not exist.
TEST(LocalServerExperience, LevelsFollowTheCurveFromAnyStoredLevelAndStopAtTheTop)
{
    LocalServerSettings settings;
    settings.levelUpExp = {10, 20, 30}; // three levels
    struct Case
    {
        const char* what;
        uint32_t level;
        uint32_t exp;
        uint64_t gained;
        uint32_t levelAfter;
        uint32_t expAfter;
    } cases[] = {
        {"level 0 counts as the first", 0, 0, 0, 1, 0},
        {"level 0 climbs from the first", 0, 0, 10, 2, 0},
        {"a need met exactly", 1, 9, 1, 2, 0},
        {"one short of the need", 1, 8, 1, 1, 9},
        {"two levels in one game", 1, 0, 35, 3, 5},
        {"at the top, little gained", 3, 5, 0, 3, 5},
        {"at the top, much gained", 3, 0, 1000, 3, 29},
        {"past the top counts as the top", 7, 5, 0, 3, 5},
        {"far past the top", 60000, 0, 1, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerRecord record;
        record.level = c.level;
        record.exp = c.exp;
        LocalGameServer::AddExperience(record, c.gained, settings);
        EXPECT_EQ(c.levelAfter, record.level);
        EXPECT_EQ(c.expAfter, record.exp);
    }
}
