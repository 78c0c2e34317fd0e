#pragma once

#include "DataServerFixture.h"
#include "FocusListData.h"
#include "FriendListData.h"
#include "PlayerData.h"

// The friend list and the followed group of the player "ME", logged in to
// the fake game server.
class SocialListFixture : public DataServerFixture
{
protected:
    void SetUp() override
    {
        DataServerFixture::SetUp();
        Lumora::PlayerData::Create();
        Lumora::PlayerData::self->SetPlayerID("ME");
        Lumora::FriendListData::Create();
        Lumora::FocusListData::Create();
    }
    void TearDown() override
    {
        Lumora::FocusListData::Destroy();
        Lumora::FriendListData::Destroy();
        Lumora::PlayerData::Destroy();
        DataServerFixture::TearDown();
    }
};
