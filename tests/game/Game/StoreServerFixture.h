#pragma once

#include "BoxProbe.h"
#include "FakeGameServer.h"
#include "GameSocialPages.h"
#include "ScopedAnswer.h"
#include "PanelCenter.h"
#include "GameServiceLogin.h"
#include "GameSocketService.h"
#include "NPNetWorkUtils.h"
#include "NPSocketManager.h"
#include "NetworkState.h"
#include "NPConfig.h"
#include "NPGUILanguage.h"
#include "NetworkTestUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>

// The game socket service logged in to the fake game server, for the
// stores that send requests, and the GUI over the bundle (its language
// table, the page registry and the message boxes) for what they show.
class StoreServerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gui = std::make_unique<ScopedGui>();
        Lumora::PanelCenter::Create();
        Lumora::MessageBoxUI::InitMessageBox();
        NetworkState::ForceType(NETWORK_WIFI);
        ASSERT_TRUE(server.Start());
        GameSocketService::DestroyInstance(); // not one an earlier test left
        GameSocketService::GetInstance()->SetClock([this] { return now; });
        service = GameServiceLogin::LogIn(server, requestBase);
        ASSERT_NE(service, nullptr);
    }
    void TearDown() override
    {
        GameServiceLogin::LogOut();
        service = nullptr;
        NetworkState::Reset();
        Lumora::MessageBoxUI::ReleaseMessageBox();
        NPGUIDesktop::sInstance->ProcGUIMsg();
        Lumora::PanelCenter::Destroy();
        gui.reset();
    }

    size_t CountRequests(uint16_t cmd) const
    {
        size_t n = 0;
        std::vector<FakeGameServer::Request> requests = server.Requests();
        for (size_t i = requestBase; i < requests.size(); ++i)
            n += requests[i].head.wCmd == cmd ? 1 : 0;
        return n;
    }
    // The requests of one command, in the order received.
    std::vector<FakeGameServer::Request> RequestsOf(uint16_t cmd) const
    {
        std::vector<FakeGameServer::Request> found;
        std::vector<FakeGameServer::Request> requests = server.Requests();
        for (size_t i = requestBase; i < requests.size(); ++i) {
            if (requests[i].head.wCmd == cmd)
                found.push_back(requests[i]);
        }
        return found;
    }

    std::unique_ptr<ScopedGui> gui;
    double now = 1000.0; // the request layer's clock, seconds
    FakeGameServer server;
    GameSocketService* service = nullptr; // the process-wide instance
    size_t requestBase = 0;
    // The stores reach the registry's pages through the pages' answers.
    ScopedAnswer<Lumora::SocialPages, Lumora::GameSocialPages> pages;
};
