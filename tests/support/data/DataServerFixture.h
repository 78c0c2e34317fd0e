#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "CSReplySlot.h"
#include "FakeGameServer.h"
#include "GameData.h"
#include "GameSocketService.h"
#include "Managers.h"
#include "NPNetWorkUtils.h"
#include "NPSocketManager.h"
#include "NetworkState.h"
#include "PlayerData.h"
#include "TestPortwayService.h"

// The data stores against the fake game server: the tests' codec-speaking
// service, logged in, stands in for the game socket service.
class DataServerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NetworkState::ForceType(NETWORK_WIFI);
        Lumora::MessageBoxUI::shown.clear();
        ASSERT_TRUE(server.Start());
        service = std::make_unique<TestPortwayService>();
        service->UseHost("127.0.0.1", server.Port());
        GameSocketService::Attach(
            *service, [this](const unsigned char* data, unsigned int size) { service->RoutePacket(data, size); });
        service->Login();
        ASSERT_TRUE(Pump([&] { return service->GetLoginState() == NPSocketService::LOGIN_AUTHENTICATED; }));
    }
    void TearDown() override
    {
        GameSocketService::Detach();
        service.reset();
        NPSocketManager::ShutDown();
        server.Stop();
        NetworkState::Reset();
    }

    // Socket updates until done() holds; real sockets need real time.
    static bool Pump(const std::function<bool()>& done, int timeoutMs = 5000)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            NPSocketManager::Update(0.016f);
            if (done())
                return true;
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Updates for a while, to see that something does not happen.
    static void PumpFor(int ms)
    {
        Pump([] { return false; }, ms);
    }
    // Requests of the command that reached the server.
    int RequestCount(uint16_t cmd) const
    {
        int count = 0;
        for (const FakeGameServer::Request& request : server.Requests())
            count += request.head.wCmd == cmd;
        return count;
    }
    // A notification as the server pushes it, and the frames to take it.
    bool PushAndWait(uint16_t cmd, const CSProto::GsBody& body, const std::function<bool()>& done)
    {
        server.Push(cmd, body);
        return Pump(done);
    }

    // The socket service's enter-game part: request 100, and on a reply
    // with data the login feed in the player data's order. The server's
    // script for 100 shapes the reply.
    bool EnterGame()
    {
        struct Feed
        {
            bool done = false;
            void OnReply(const CSProto::EnterGameRes& reply, unsigned int)
            {
                done = true;
                if (reply.nResult != 0 || reply.chHasData == 0 || Lumora::PlayerData::self == nullptr)
                    return;
                Lumora::PlayerData::self->DealCltPlayer(reply.stPlayer, true);
                Lumora::PlayerData::self->DealStaticCltPlayer(reply.stStaticPlayer);
                Lumora::PlayerData::self->DealCltConfig(reply.stConfig);
                if (Lumora::GameData::self != nullptr)
                    Lumora::GameData::self->SetLoginRewardDay(reply.stLoginReward.wRewardDay);
            }
        } feed;
        uint8_t request = 2;
        service->SendCrsMsg(100, &request, sizeof(request), CSProto::MakeReplySlot(&feed, &Feed::OnReply), nullptr);
        return Pump([&] { return feed.done; });
    }

    FakeGameServer server;
    std::unique_ptr<TestPortwayService> service;
};
