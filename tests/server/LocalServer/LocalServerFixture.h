#pragma once

#include "LinuxPaths.h"
#include "LocalGameServer.h"
#include "RawGameClient.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Every row the queries read from the state file, as text: what a request
// that is not applied must leave as it was.
inline std::string StateSnapshot(const std::string& path, std::initializer_list<const char*> queries)
{
    sqlite3* db = nullptr;
    std::string text;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        for (const char* sql : queries) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
                text += "unreadable\n";
                continue;
            }
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                    const unsigned char* value = sqlite3_column_text(stmt, i);
                    text += value ? reinterpret_cast<const char*>(value) : "null";
                    text += '|';
                }
                text += '\n';
            }
            sqlite3_finalize(stmt);
        }
    }
    sqlite3_close(db);
    return text;
}

// The tables of a state file of the first version, before any social or
// shop table.
constexpr const char* kFirstVersionStateTables =
    "CREATE TABLE players(open_id TEXT PRIMARY KEY, token_hash BLOB NOT NULL,"
    " level INTEGER NOT NULL, exp INTEGER NOT NULL, coins INTEGER NOT NULL,"
    " hearts INTEGER NOT NULL, heart_time INTEGER NOT NULL, toggles INTEGER NOT NULL,"
    " language INTEGER NOT NULL, reward_day INTEGER NOT NULL, last_login_day INTEGER NOT NULL,"
    " last_ticket INTEGER NOT NULL);"
    "CREATE TABLE records(open_id TEXT NOT NULL, mode INTEGER NOT NULL,"
    " last_score INTEGER NOT NULL, best_score INTEGER NOT NULL, best_combo INTEGER NOT NULL,"
    " plays INTEGER NOT NULL, PRIMARY KEY(open_id, mode));"
    "CREATE TABLE items(open_id TEXT NOT NULL, item_type INTEGER NOT NULL,"
    " count INTEGER NOT NULL, PRIMARY KEY(open_id, item_type));";

// A system account of the tests' machine by the name it goes by: one user
// id for each name ("" for an account without a name).
inline LocalGameServer::ConnectionOwner AccountNamed(const std::string& name)
{
    LocalGameServer::ConnectionOwner owner;
    owner.known = true;
    owner.uid = 20000 + uint32_t(std::hash<std::string>{}(name) % 1000000);
    owner.name = name;
    return owner;
}

// A local server on an ephemeral port over a state file in a temporary
// folder, with the bundle's settings, a clock the test sets and its log
// lines kept.
class LocalServerFixture : public ::testing::Test
{
protected:
    static constexpr int64_t kStart = 1'700'000'000; // seconds since the epoch

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(settings.Load(LinuxPaths::Join(LinuxPaths::BundleDir(), LocalServerSettings::BUNDLE_FILE), &error))
            << error;
        // The tests' connections come from few system accounts and register
        // many players a minute: only the server-wide bounds hold, unless a
        // test sets its own.
        settings.newAccountsPerSystemAccount = settings.newAccountsPerMinute;
        settings.maxConnectionsPerSystemAccount = settings.maxConnections;
        StartServer();
    }

    void StartServer()
    {
        server = std::make_unique<LocalGameServer>(settings, [this] { return now.load(); });
        if (namer)
            server->SetAccountNamer(namer);
        server->SetLog([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(logMutex);
            log.push_back(line);
        });
        std::string error;
        ASSERT_TRUE(server->Start(StatePath(), 0, &error)) << error;
    }

    void RestartServer()
    {
        server.reset();
        StartServer();
    }

    std::string StatePath() const { return dir.File("state.db"); }

    size_t LogLines()
    {
        std::lock_guard<std::mutex> lock(logMutex);
        return log.size();
    }

    // A connection logged in with token and entered into the game.
    std::unique_ptr<RawGameClient> Player(const std::string& token = "TOKEN-A", const std::string& openId = "P1",
                                          int receiveBuffer = 0)
    {
        auto client = std::make_unique<RawGameClient>();
        client->openId = openId;
        EXPECT_TRUE(client->Connect(server->Port(), receiveBuffer));
        auto login = client->Login(token);
        EXPECT_TRUE(login && login->stBody.stAccountLoginRes.nResult == 0);
        auto enter = client->EnterGame();
        EXPECT_TRUE(enter && enter->stBody.stEnterGameRes.nResult == 0);
        return client;
    }

    TempDir dir;
    LocalServerSettings settings;
    std::atomic<int64_t> now{kStart};
    std::mutex logMutex;
    std::vector<std::string> log;
    std::unique_ptr<LocalGameServer> server;
    // Names the system accounts connections come from: each connection an
    // account of its own without a name, unless a test sets its own namer
    // (or none, for this machine's).
    LocalGameServer::AccountNamer namer = [](const sockaddr_in&, const sockaddr_in& remote) {
        LocalGameServer::ConnectionOwner owner;
        owner.known = true;
        owner.uid = 2000000 + ntohs(remote.sin_port);
        return owner;
    };
};
