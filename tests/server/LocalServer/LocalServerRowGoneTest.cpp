#include "LocalServerFixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <mutex>
#include <string>

using namespace CSProto;

namespace {

using LocalServerRowGone = LocalServerFixture;

} // namespace

// A logged-in player whose row was taken out of the state file by another
// hand is refused what needs his record, and the log says why: he is not
// served from an empty record, and no row is written in his place.
TEST_F(LocalServerRowGone, APlayerWhoseRowIsGoneIsRefusedNotServedAnEmptyRecord)
{
    auto player = Player("TOKEN-A", "P1");
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(StatePath().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr));
    sqlite3_busy_timeout(db, 10000);
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, "DELETE FROM players WHERE open_id = 'P1'", nullptr, nullptr, nullptr));
    sqlite3_close(db);
    const size_t before = LogLines();

    auto hearts = player->Call(128);
    ASSERT_TRUE(hearts);
    EXPECT_EQ(LocalGameServer::kRefused, hearts->stBody.stQueryGoldInfoRes.nResult);
    EXPECT_EQ(0u, hearts->stBody.stQueryGoldInfoRes.stHeartInfo.dwHeartNum);
    {
        std::lock_guard<std::mutex> lock(logMutex);
        ASSERT_LT(before, log.size());
        EXPECT_NE(std::string::npos, log[before].find("player record not readable")) << log[before];
    }
    EXPECT_EQ("0|\n", StateSnapshot(StatePath(), {"SELECT COUNT(*) FROM players"}));
}
