#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "EventDefs.h"
#include "GameEvents.h"

namespace {

struct Row
{
    int id;
    const char* name;
};

#define EVENT_ROW(id, name) Row{id, #name},
const std::vector<Row> kGameRows = {LUMORA_GAME_EVENT_TABLE(EVENT_ROW)};
const std::vector<Row> kPageRows = {LUMORA_PAGE_EVENT_TABLE(EVENT_ROW)};
const std::vector<Row> kEntityRows = {VEZAZ_ENTITY_EVENT_TABLE(EVENT_ROW) LUMORA_ENTITY_EVENT_TABLE(EVENT_ROW)};
#undef EVENT_ROW

// The names each number of a category goes by, where it has more than one.
std::map<int, std::string> Twins(const std::vector<Row>& rows)
{
    std::map<int, std::string> names;
    std::map<int, std::string> twins;
    for (const Row& row : rows) {
        auto seen = names.emplace(row.id, row.name);
        if (!seen.second)
            twins[row.id] = seen.first->second + " / " + row.name;
    }
    return twins;
}

// A sender and its receiver meet only where they use one name for one
// number; in the entity category the game's rows also keep clear of the
// framework's.
TEST(GameEvents, NoNumberOfACategoryHasTwoNames)
{
    const struct
    {
        const char* category;
        const std::vector<Row>& rows;
    } tables[] = {{"game (6)", kGameRows}, {"page (9)", kPageRows}, {"entity (10)", kEntityRows}};
    for (const auto& table : tables) {
        EXPECT_FALSE(table.rows.empty()) << table.category;
        for (const auto& twin : Twins(table.rows))
            ADD_FAILURE() << table.category << " event " << twin.first << " is " << twin.second;
    }
}

// The check itself finds a number given twice.
TEST(GameEvents, TwinsAreFound)
{
    const std::vector<Row> rows = {{47, "TIME_OVER_SHOWN"}, {48, "SCORE_PLUS_SHOWN"}, {47, "TIME_OVER_ENDED"}};
    const std::map<int, std::string> twins = Twins(rows);
    ASSERT_EQ(twins.size(), 1u);
    EXPECT_EQ(twins.begin()->second, "TIME_OVER_SHOWN / TIME_OVER_ENDED");
}

// The flow commands GameAIComponent takes are one run of the game table.
TEST(GameEvents, FlowCommandsRunFromStartGameToCloseGate)
{
    int expected = Lumora::EVENT_START_GAME;
    for (const Row& row : kGameRows) {
        if (row.id > Lumora::EVENT_CLOSE_GATE)
            break;
        EXPECT_EQ(row.id, expected++) << row.name;
    }
    EXPECT_EQ(expected, Lumora::EVENT_CLOSE_GATE + 1);
}

} // namespace
