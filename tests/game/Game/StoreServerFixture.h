#pragma once

#include "FakeGameServer.h"
#include "GameSocketService.h"
#include "NPNetWorkUtils.h"
#include "NPSocketManager.h"
#include "NetworkState.h"
#include "NPConfig.h"
#include "NPGUILanguage.h"
#include "NetworkTestUtil.h"
#include "TestPortwayService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>

// The game socket service answered by a request-layer service logged in to
// the fake game server, for the stores that send requests, and the bundle's
// language table for the texts they show.
class StoreServerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* bundle = std::getenv("LUMORA_BUNDLE");
        ASSERT_NE(bundle, nullptr);
        NPConfig::mGUILanguagePath = std::string(bundle) + "/Language/";
        NPGUILanguage::Init();
        NetworkState::ForceType(NETWORK_WIFI);
        ASSERT_TRUE(server.Start());
        service = std::make_unique<TestPortwayService>();
        service->UseHost("127.0.0.1", server.Port());
        service->SetClock([this] { return now; });
        service->Login();
        ASSERT_TRUE(PumpUntil([&] { return service->GetLoginState() == NPSocketService::LOGIN_AUTHENTICATED; }));
        GameSocketService::Attach(*service, nullptr);
    }
    void TearDown() override
    {
        GameSocketService::Detach();
        service.reset();
        NPSocketManager::ShutDown();
        NetworkState::Reset();
        NPGUILanguage::ShutDown();
        NPConfig::mGUILanguagePath.clear();
    }

    size_t CountRequests(uint16_t cmd) const
    {
        size_t n = 0;
        for (const auto& request : server.Requests())
            n += request.head.wCmd == cmd ? 1 : 0;
        return n;
    }
    // The requests of one command, in the order received.
    std::vector<FakeGameServer::Request> RequestsOf(uint16_t cmd) const
    {
        std::vector<FakeGameServer::Request> found;
        for (const auto& request : server.Requests()) {
            if (request.head.wCmd == cmd)
                found.push_back(request);
        }
        return found;
    }

    double now = 1000.0; // the request layer's clock, seconds
    FakeGameServer server;
    std::unique_ptr<TestPortwayService> service;
};
