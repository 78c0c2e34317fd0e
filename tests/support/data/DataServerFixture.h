#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "CSReplySlot.h"
#include "FakeGameServer.h"
#include "GameData.h"
#include "GameStoreQueries.h"
#include "GameServiceLogin.h"
#include "GameSocketService.h"
#include "BoxProbe.h"
#include "PanelCenter.h"
#include "NPNetWorkUtils.h"
#include "NPSocketManager.h"
#include "NetworkState.h"
#include "PlayerData.h"
#include "ScopedAnswer.h"

// The data stores against the fake game server, through the game socket
// service logged in to it, with the GUI up so that their message boxes open
// as the player sees them (BoxProbe).
class DataServerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A socket service an earlier test left (made by game code it ran)
        // would log in with that test's state: this one starts anew.
        GameSocketService::DestroyInstance();
        NetworkState::ForceType(LoginNetworkType());
        gui = std::make_unique<ScopedGui>();
        Lumora::PanelCenter::Create();
        Lumora::MessageBoxUI::InitMessageBox();
        ASSERT_TRUE(server.Start());
        service = GameServiceLogin::LogIn(server, requestBase);
        ASSERT_NE(service, nullptr);
    }
    void TearDown() override
    {
        GameServiceLogin::LogOut();
        service = nullptr;
        server.Stop();
        NetworkState::Reset();
        Lumora::MessageBoxUI::ReleaseMessageBox();
        if (NPGUIDesktop::sInstance != nullptr)
            NPGUIDesktop::sInstance->ProcGUIMsg();
        Lumora::PanelCenter::Destroy();
        gui.reset();
    }

    // The connection type of the login; the request layer counts the
    // connection's traffic under it.
    virtual int LoginNetworkType() const { return NETWORK_WIFI; }
    // Socket updates until done() holds; real sockets need real time.
    static bool Pump(const std::function<bool()>& done, int timeoutMs = 5000)
    {
        return GameServiceLogin::Pump(done, timeoutMs);
    }
    // Updates for a while, to see that something does not happen.
    static void PumpFor(int ms)
    {
        Pump([] { return false; }, ms);
    }
    // Requests of the command that reached the server after the login.
    int RequestCount(uint16_t cmd) const
    {
        int count = 0;
        std::vector<FakeGameServer::Request> requests = server.Requests();
        for (size_t i = requestBase; i < requests.size(); ++i)
            count += requests[i].head.wCmd == cmd;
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

    // The stores' own answers to the clock and the managers, as the game
    // installs them.
    ScopedAnswer<Lumora::StoreQueries, Lumora::GameStoreQueries> storeQueries;
    std::unique_ptr<ScopedGui> gui; // before the server: boxes outlive no GUI
    FakeGameServer server;
    GameSocketService* service = nullptr; // the process-wide instance
    size_t requestBase = 0;
};
