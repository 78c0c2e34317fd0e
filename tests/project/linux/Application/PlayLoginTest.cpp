#include <gtest/gtest.h>

#include <openssl/sha.h>
#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "AnaDevicesUtil.h"
#include "AnaModel.h"
#include "AnaPackageKeys.h"
#include "AnaSqlitePersistHandler.h"
#include "AnalyticsPersistObjectRegister.h"
#include "AtomicFile.h"
#include "ChildProcess.h"
#include "DeploySettings.h"
#include "FakeAnalyticsServer.h"
#include "FakeUpdateServer.h"
#include "FakeVarnholtServer.h"
#include "LoopbackListener.h"
#include "LinuxPaths.h"
#include "LocalGameServer.h"
#include "LocalServerSettings.h"
#include "LumoraAuthRecord.h"
#include "LumoraPlatformObserver.h"
#include "NSEventRecord.h"
#include "NetworkState.h"
#include "OrvikCodec.h"
#include "OverlayBundle.h"
#include "RecordingListener.h"
#include "TempDir.h"
#include "TestHttpServer.h"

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

    bool StartGame(const std::vector<std::pair<std::string, std::string>>& moreEnv = {})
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
        options.env.insert(options.env.end(), moreEnv.begin(), moreEnv.end());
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

// With the deployment's reports off nothing of the report services is
// reached: every one of them (analytics, statistics, the messaging SDK's
// policy and usage report) points at one watching listener for a whole
// login, the device report's delay included, and its end by SIGTERM.
TEST_F(PlayLogin, ReportsOffReachNoReportService)
{
    RecordingListener reports;
    ASSERT_TRUE(reports.IsListening());
    nlohmann::json varnholt = nlohmann::json::object();
    for (const char* service : {"report", "policy"}) {
        varnholt[std::string(service) + "Scheme"] = "http";
        varnholt[std::string(service) + "Host"] = reports.Host();
    }
    const OverlayBundle bundle(nlohmann::json{
        {"reports", {{"send", 0}}},
        {"analytics", {{"uploadUrl", "http://" + reports.Host() + "/analytics/upload"}}},
        {"statistics", {{"reportUrl", "http://" + reports.Host() + "/mstat/report"}}},
        {"varnholt", varnholt},
    });
    ASSERT_TRUE(bundle.Ok());
    RecordLogin(kOpenId, kAccessToken);
    ASSERT_TRUE(StartGame({{"LUMORA_BUNDLE", bundle.Path()}}));
    ASSERT_TRUE(WaitUntilLoggedIn(kOpenId)) << "the game never entered; exit status " << game.WaitFor(0);
    // The device report leaves AnaDevicesUtil::UPLOAD_DELAY after the login.
    std::this_thread::sleep_for(std::chrono::milliseconds(int(AnaDevicesUtil::UPLOAD_DELAY * 1000) + 1500));
    ASSERT_TRUE(game.Signal(SIGTERM));
    EXPECT_EQ(0, game.WaitFor(kExitTimeoutMs));
    EXPECT_TRUE(reports.Connections().empty()) << reports.Connections().size() << " connections";
}

namespace {

// The game program with the deployment's reports on and every report
// service on 127.0.0.1: the analytics service (a fake whose strategy turns
// event records on), the statistics endpoint (answers 200 and keeps what
// came) and the messaging service (policy and usage report). The bundle is
// the build's with those settings; the desktop's language and time zone
// are set for the game.
class PlayWithReports : public PlayLogin
{
protected:
    static constexpr const char* kStatisticsPath = "/mstat/report";
    static constexpr const char* kLanguage = "de_CH.UTF-8";
    static constexpr const char* kTimeZone = "Europe/Zurich";

    void SetUp() override
    {
        PlayLogin::SetUp();
        if (HasFatalFailure())
            return;
        analytics.SetResponder([this](const AnaServerEnvelope::Request& request) {
            return request.body.cmd == kAnaCmdStrategyQuery ? analytics.EventRecordStrategy()
                                                            : FakeAnalyticsServer::Answer(0, request.body.cmd);
        });
        statistics.Route(kStatisticsPath, TestHttpReply::Ok(""));
        nlohmann::json varnholt = nlohmann::json::object();
        for (const char* service : {"oauth", "report", "policy", "static", "story"}) {
            varnholt[std::string(service) + "Scheme"] = "http";
            varnholt[std::string(service) + "Host"] = messaging.Host();
        }
        bundle = std::make_unique<OverlayBundle>(nlohmann::json{
            {"reports", {{"send", 1}}},
            {"analytics", {{"uploadUrl", analytics.Url()}}},
            {"statistics", {{"reportUrl", statistics.Url(kStatisticsPath)}}},
            {"varnholt", varnholt},
        });
        ASSERT_TRUE(bundle->Ok());
    }

    bool StartGameWithReports()
    {
        return StartGame({{"LUMORA_BUNDLE", bundle->Path()}, {"LANGUAGE", kLanguage}, {"TZ", kTimeZone}});
    }

    std::string GameFile(const std::string& relative) const { return LinuxPaths::Join(GameUserDir(), relative); }

    // The statistics events the game stored and the ones it sent.
    std::vector<nlohmann::json> StatisticsEvents() const
    {
        std::vector<nlohmann::json> events;
        for (const std::vector<std::string>& row : StatisticsRows("select content from events"))
            events.push_back(nlohmann::json::parse(row[0], nullptr, false));
        DeploySettings::EnsureLoaded();
        const std::string key = DeploySettings::GetString("statistics.rc4Key");
        for (const std::string& body : statistics.Bodies(kStatisticsPath)) {
            std::vector<uint8_t> bytes(body.begin(), body.end());
            OrvikCodec::ChiperRC4(bytes, key);
            // From 256 bytes on: a 4-byte length, then gzip.
            if (!bytes.empty() && bytes[0] != '[') {
                std::vector<uint8_t> unpacked;
                if (bytes.size() < 4 ||
                    OrvikCodec::GUnzip(std::vector<uint8_t>(bytes.begin() + 4, bytes.end()), unpacked) != 0)
                    continue;
                bytes = unpacked;
            }
            const nlohmann::json array = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
            for (const nlohmann::json& event : array.is_array() ? array : nlohmann::json::array())
                events.push_back(event);
        }
        return events;
    }

    // Rows of the game's statistics store, every column as text.
    std::vector<std::vector<std::string>> StatisticsRows(const std::string& sql) const
    {
        std::vector<std::vector<std::string>> rows;
        sqlite3* raw = nullptr;
        const int opened = sqlite3_open_v2(GameFile("Documents/varnholt_analysis.db").c_str(), &raw,
                                           SQLITE_OPEN_READWRITE, nullptr);
        std::unique_ptr<sqlite3, DbCloser> db(raw);
        if (opened != SQLITE_OK)
            return rows;
        sqlite3_busy_timeout(db.get(), 1000);
        sqlite3_stmt* rawStmt = nullptr;
        if (sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &rawStmt, nullptr) != SQLITE_OK)
            return rows;
        std::unique_ptr<sqlite3_stmt, StmtFinalizer> stmt(rawStmt);
        while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(stmt.get()); ++i) {
                const unsigned char* text = sqlite3_column_text(stmt.get(), i);
                row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // Signs in as a returning player and waits until the device report of
    // the login went out: its statistics half (the account's addition
    // event) comes right after its analytics half.
    void PlayUntilTheDeviceReport()
    {
        RecordLogin(kOpenId, kAccessToken);
        ASSERT_TRUE(StartGameWithReports());
        ASSERT_TRUE(WaitUntilLoggedIn(kOpenId)) << "the game never entered; exit status " << game.WaitFor(0);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLoginTimeoutMs);
        bool reported = false;
        while (!reported && std::chrono::steady_clock::now() < end && game.Running()) {
            for (const nlohmann::json& event : StatisticsEvents())
                reported = reported || (event.value("et", 0) == 1001 && event.value("mivo", "") == kOpenId);
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
        }
        ASSERT_TRUE(reported) << "no device report; the game " << (game.Running() ? "runs" : "ended");
    }

    FakeAnalyticsServer analytics;
    TestHttpServer statistics;
    FakeVarnholtServer messaging;
    std::unique_ptr<OverlayBundle> bundle;
};

// The user folder of this test process pointed at another one for a scope,
// as a later start of the game would have it.
class ScopedUserDir
{
public:
    explicit ScopedUserDir(const std::string& dir)
    {
        const char* before = std::getenv("LUMORA_HOME");
        m_before = before ? before : "";
        setenv("LUMORA_HOME", dir.c_str(), 1);
    }
    ~ScopedUserDir() { setenv("LUMORA_HOME", m_before.c_str(), 1); }

private:
    std::string m_before;
};

} // namespace

// The statistics name the device, the version, the language, the screen and
// the user as the platform layer knows them, through the game's own start.
TEST_F(PlayWithReports, StatisticsCarryTheDeviceThePlatformKnows)
{
    PlayUntilTheDeviceReport();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(game.Signal(SIGTERM));
    EXPECT_EQ(0, game.WaitFor(kExitTimeoutMs));

    std::string deviceId;
    ASSERT_TRUE(AtomicFile::Read(GameFile("Library/DeviceId"), deviceId));
    deviceId = deviceId.substr(0, deviceId.find_first_of("\r\n"));
    ASSERT_EQ(12u, deviceId.size()) << deviceId;
    std::string appInfo;
    ASSERT_TRUE(AtomicFile::Read(LinuxPaths::Join(LinuxPaths::BundleDir(), "Settings/app-info.json"), appInfo));
    const std::string bundleVersion = nlohmann::json::parse(appInfo).value("bundleVersion", "");
    ASSERT_FALSE(bundleVersion.empty());
    DeploySettings::EnsureLoaded();
    const std::string appKey = "Imc" + DeploySettings::GetString("platform.mivoAppId");

    std::optional<nlohmann::json> session;
    for (const nlohmann::json& event : StatisticsEvents()) {
        EXPECT_EQ(deviceId, event.value("ui", "")) << event.dump();
        EXPECT_EQ(deviceId, event.value("mc", "")) << event.dump();
        EXPECT_EQ(appKey, event.value("ky", "")) << event.dump();
        if (event.value("et", 0) == 2)
            session = event;
    }
    ASSERT_TRUE(session) << "no session environment";
    const nlohmann::json ev = session->value("ev", nlohmann::json::object());
    EXPECT_EQ(bundleVersion, ev.value("av", ""));
    EXPECT_EQ("de-CH", ev.value("lg", ""));
    EXPECT_EQ("960x640", ev.value("sr", ""));
    EXPECT_EQ(kTimeZone, ev.value("tz", ""));
    const auto users = StatisticsRows("select uid from user");
    ASSERT_EQ(1u, users.size());
    EXPECT_EQ(deviceId, users[0][0]) << "the user row is the device's";
}

// What the analytics SDK holds in memory when the game is ended with
// SIGTERM reaches its store: the device report of the login (queued for
// the real-time upload) and the exit, found by the store as the next start
// opens it.
TEST_F(PlayWithReports, AnalyticsRecordsQueuedBeforeSigtermAreFoundAtTheNextStart)
{
    if (NetworkState::CurrentType() == NetworkState::kNone)
        GTEST_SKIP() << "the analytics SDK asks for its strategy only on a network; this machine has none";
    PlayUntilTheDeviceReport();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(game.Signal(SIGTERM));
    EXPECT_EQ(0, game.WaitFor(kExitTimeoutMs)) << "SIGTERM ends the game as closing its window does";

    std::multiset<std::string> names;
    {
        ScopedUserDir later(GameUserDir());
        AnaModel::destroyDefault();
        AnaSqlitePersistHandler::destroyDefaultHandler();
        AnalyticsPersistObjectRegister::sharedInstance().reset();
        AnalyticsPersistObjectRegister::sharedInstance().registPersisteObjectType<NSEventRecord>(
            kAnaPersistTypeEventRecord);
        AnaError error;
        AnaSqlitePersistHandler& store = AnaSqlitePersistHandler::getDefaultHandler(&error);
        ASSERT_TRUE(store.isInited()) << error.description;
        const auto rows = store.getObjectsWithCountOfType(kAnaPersistTypeEventRecord, 1000, &error);
        ASSERT_TRUE(rows) << error.description;
        for (const auto& row : *rows)
            if (auto event = std::dynamic_pointer_cast<NSEventRecord>(row))
                names.insert(event->eventName);
        AnaSqlitePersistHandler::destroyDefaultHandler();
        AnaModel::destroyDefault();
    }
    EXPECT_GE(names.count(AnaDevicesUtil::APP_LAUNCH_EVENT), 1u) << "the login's device report";
    EXPECT_EQ(1u, names.count("vireo_appexited")) << "the exit itself";
}
