#pragma once

#include <cstddef>

#include <gtest/gtest.h>

#include "BoxProbe.h"
#include "FakeGameServer.h"
#include "GameServiceLogin.h"
#include "GameSocketService.h"
#include "NetworkState.h"
#include "PlayerData.h"

// A game fixture (Game: the real game started as GameTest::GameFixture
// starts it) with the GUI over the bundle and the game socket service
// logged in over wifi to the fake game server, as the player PlayerId().
// No message box is carried into a case or out of it. requestBase marks
// where the test's own requests start.
template <class Game>
class LoggedInGameFixture : public Game
{
public:
    FakeGameServer server;
    size_t requestBase = 0;

protected:
    bool WithGui() const override { return true; }
    // The id the game knows its player by.
    virtual const char* PlayerId() const { return "ME"; }

    void SetUp() override
    {
        NetworkState::ForceType(NETWORK_WIFI);
        BoxProbe::CloseAll();
        GameSocketService::DestroyInstance(); // not one an earlier test left
        Game::SetUp();
        ASSERT_TRUE(server.Start());
        ASSERT_NE(GameServiceLogin::LogIn(server, requestBase), nullptr);
        Lumora::PlayerData::self->SetPlayerID(PlayerId());
    }
    void TearDown() override
    {
        BoxProbe::CloseAll();
        Game::TearDown();
        GameServiceLogin::LogOut();
        server.Stop();
        NetworkState::Reset();
    }
};
