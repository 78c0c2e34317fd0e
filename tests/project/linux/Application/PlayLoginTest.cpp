#include <gtest/gtest.h>

#include <openssl/sha.h>
#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "FakeUpdateServer.h"
#include "LoopbackListener.h"
#include "LinuxPaths.h"
#include "LocalGameServer.h"
#include "LocalServerSettings.h"
#include "LumoraAuthRecord.h"
#include "LumoraPlatformObserver.h"
#include "TempDir.h"

namespace {

constexpr const char* kOpenId = "play-login-player";
constexpr const char* kAccessToken = "play-login-access";
// Generous bounds for a sanitized build on a busy machine; the test polls
// and never measures speed.
constexpr int kLoginTimeoutMs = 60000;
constexpr int kExitTimeoutMs = 60000;
constexpr int kPollMs = 100;
constexpr int64_t kSecondsPerDay = 24 * 60 * 60;

struct DbCloser
{
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StmtFinalizer
{
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};

// The server's row of the player, read through a connection of the test's
// own while the server runs.
struct PlayerRow
{
    bool found = false;
    std::vector<uint8_t> tokenHash;
    int64_t lastLoginDay = -1;
    int64_t rewardDay = 0;
    int64_t coins = 0;
    int64_t players = 0; // rows in the table
};

PlayerRow ReadPlayer(const std::string& statePath, const std::string& openId)
{
    PlayerRow row;
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(statePath.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    std::unique_ptr<sqlite3, DbCloser> db(raw);
    if (opened != SQLITE_OK)
        return row;
    sqlite3_busy_timeout(db.get(), 1000);
    sqlite3_stmt* rawStmt = nullptr;
    if (sqlite3_prepare_v2(db.get(),
                           "SELECT token_hash, last_login_day, reward_day, coins,"
                           " (SELECT COUNT(*) FROM players) FROM players WHERE open_id = ?1",
                           -1, &rawStmt, nullptr) != SQLITE_OK)
        return row;
    std::unique_ptr<sqlite3_stmt, StmtFinalizer> stmt(rawStmt);
    sqlite3_bind_text(stmt.get(), 1, openId.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(stmt.get()) != SQLITE_ROW)
        return row;
    row.found = true;
    const auto* hash = static_cast<const uint8_t*>(sqlite3_column_blob(stmt.get(), 0));
    row.tokenHash.assign(hash, hash + sqlite3_column_bytes(stmt.get(), 0));
    row.lastLoginDay = sqlite3_column_int64(stmt.get(), 1);
    row.rewardDay = sqlite3_column_int64(stmt.get(), 2);
    row.coins = sqlite3_column_int64(stmt.get(), 3);
    row.players = sqlite3_column_int64(stmt.get(), 4);
    return row;
}

std::vector<uint8_t> Sha256(const std::string& text)
{
    std::vector<uint8_t> digest(SHA256_DIGEST_LENGTH);
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest.data());
    return digest;
}

int64_t Today()
{
    return int64_t(std::time(nullptr)) / kSecondsPerDay;
}

// The game program as play.sh runs it without a display (SDL's offscreen
// driver, --headless), sent with --server to a local game server this test
// runs on an ephemeral port over a state file of its own. The game's user
// folder is a fresh one found through XDG_DATA_HOME, as on a desktop, and
// holds a recorded messaging-app login, so the game signs in at start as a
// returning player does, with no button pressed.
class PlayLogin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(settings.Load(LinuxPaths::Join(LinuxPaths::BundleDir(), LocalServerSettings::BUNDLE_FILE), &error))
            << error;
        server = std::make_unique<LocalGameServer>(settings);
        server->SetLog([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(logMutex);
            log.push_back(line);
        });
        ASSERT_TRUE(server->Start(StatePath(), 0, &error)) << error;
        ASSERT_TRUE(updates.Start());
    }

    std::string StatePath() const { return serverDir.File("state.db"); }
    std::string GameUserDir() const { return LinuxPaths::Join(desktopData.Path(), "lumora"); }

    // The platform login the bridge reads at start, in the game's user folder.
    void RecordLogin(const std::string& openId, const std::string& token)
    {
        // The record's place below a user folder, as this process has it.
        const std::string relative = LumoraAuthRecord::Path().substr(LinuxPaths::UserDir().size());
        const std::string path = LinuxPaths::Join(GameUserDir(), relative);
        ASSERT_TRUE(LinuxPaths::MakeDirs(path.substr(0, path.rfind('/'))));
        LoginRet record;
        record.platform = kPlatformMivo;
        record.open_id = openId;
        record.token = {{kTokenMivoAccess, token, 0}, {kTokenMivoPay, "play-login-pay", 0}};
        ASSERT_EQ(1, LumoraAuthRecord::ToFile(path, record));
    }

    bool StartGame()
    {
        ChildProcess::Options options;
        options.leakCheck = false;
        options.env = {
            {"LUMORA_HOME", ""}, // the desktop's folders decide
            {"XDG_DATA_HOME", desktopData.Path()},
            {"HOME", desktopData.Path()},
            {"SDL_VIDEODRIVER", "offscreen"},
            {"ALSOFT_DRIVERS", "null"},
        };
        // More frames than the login needs: the test ends the game.
        return game.Start(LUMORA_EXECUTABLE,
                          {"--headless", "--frames", "1000000", "--server",
                           "127.0.0.1:" + std::to_string(server->Port()), "--update-server",
                           "127.0.0.1:" + std::to_string(updatePort != 0 ? updatePort : updates.Port())},
                          options);
    }

    // Polls the server's state until the player entered the game; false
    // when the game ended first or the bound passed.
    bool WaitUntilLoggedIn(const std::string& openId)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLoginTimeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            if (ReadPlayer(StatePath(), openId).lastLoginDay >= 0)
                return true;
            if (!game.Running())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
        }
        return false;
    }

    std::vector<std::string> Log()
    {
        std::lock_guard<std::mutex> lock(logMutex);
        return log;
    }

    TempDir serverDir;
    TempDir desktopData;
    LocalServerSettings settings;
    std::mutex logMutex;
    std::vector<std::string> log;
    std::unique_ptr<LocalGameServer> server;
    // The resource-update server the game asks before login; it has no
    // package to offer.
    FakeUpdateServer updates;
    uint16_t updatePort = 0; // another update server than `updates`
    ChildProcess game;
};

TEST_F(PlayLogin, RecordedLoginLogsInAtTheLocalServerAndEndsOnSigterm)
{
    RecordLogin(kOpenId, kAccessToken);
    const int64_t dayBefore = Today();
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(WaitUntilLoggedIn(kOpenId)) << "the game never entered; exit status " << game.WaitFor(0);
    const std::vector<FakeUpdateServer::Request> queries = updates.Requests();
    ASSERT_EQ(queries.size(), 1u) << "the game asks for resource updates before login";
    EXPECT_EQ(queries[0].version, "1.0.0.1") << "from the bundle's version";

    ASSERT_TRUE(game.Signal(SIGTERM));
    EXPECT_EQ(0, game.WaitFor(kExitTimeoutMs)) << "SIGTERM ends the game as closing its window does";

    const PlayerRow row = ReadPlayer(StatePath(), kOpenId);
    ASSERT_TRUE(row.found);
    EXPECT_EQ(1, row.players) << "one player, under the recorded open id";
    EXPECT_EQ(Sha256(kAccessToken), row.tokenHash) << "registered under the hash of the recorded token";
    EXPECT_GE(row.lastLoginDay, dayBefore);
    EXPECT_LE(row.lastLoginDay, Today());
    EXPECT_EQ(1, row.rewardDay) << "a first login gets the first day's reward";
    ASSERT_FALSE(settings.loginReward.empty());
    EXPECT_EQ(int64_t(settings.startCoins) + settings.loginReward[0], row.coins);
    for (const std::string& line : Log())
        ADD_FAILURE() << "the server closed a connection or failed: " << line;
}

TEST_F(PlayLogin, NoUpdateServerListeningTheLoginGoesOn)
{
    LoopbackListener refusing;
    ASSERT_TRUE(refusing.Open(-1));
    updatePort = refusing.Port();
    RecordLogin(kOpenId, kAccessToken);
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(WaitUntilLoggedIn(kOpenId)) << "the game never entered; exit status " << game.WaitFor(0);
    ASSERT_TRUE(game.Signal(SIGTERM));
    EXPECT_EQ(0, game.WaitFor(kExitTimeoutMs));
    EXPECT_TRUE(updates.Requests().empty());
}

} // namespace
