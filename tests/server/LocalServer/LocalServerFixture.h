#pragma once

#include "LinuxPaths.h"
#include "LocalGameServer.h"
#include "RawGameClient.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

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
        StartServer();
    }

    void StartServer()
    {
        server = std::make_unique<LocalGameServer>(settings, [this] { return now.load(); });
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
};
