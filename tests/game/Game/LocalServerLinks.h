#pragma once

#include <string>

#include "LoginLinksDouble.h"
#include "PlayerData.h"

// A messaging-app login of one player to the local game server, whose
// entered game feeds the player data as the game's login does, and whose
// balance follow-up (192) sets the player's diamonds; installed for its
// lifetime.
class LocalServerLinks : public LoginLinksDouble
{
public:
    std::string openId;
    std::string access;
    bool entered = false;
    bool online = false;

    int GetPlatform() const override { return 2; }
    GameToken GetToken(int slot) const override
    {
        return slot == TOKEN_SLOT_ACCESS ? GameToken{access, 0} : GameToken();
    }
    std::string GetOpenId() const override { return openId; }
    void SetOpenId(const std::string& id) override { openId = id; }
    void SetOnline(bool on) override { online = on; }
    bool IsOnline() const override { return online; }
    void OnEnterGame(const CSProto::EnterGameRes& reply) override
    {
        if (reply.nResult == 0 && Lumora::PlayerData::self != nullptr) {
            Lumora::PlayerData::self->DealCltPlayer(reply.stPlayer, true);
            Lumora::PlayerData::self->DealStaticCltPlayer(reply.stStaticPlayer);
            Lumora::PlayerData::self->DealCltConfig(reply.stConfig);
        }
        entered = reply.nResult == 0;
    }
    bool RequestFollowUp(unsigned int cmd) override
    {
        if (cmd != Lumora::PlayerData::CMD_BALANCE_QUERY || Lumora::PlayerData::self == nullptr)
            return false;
        Lumora::PlayerData::self->RequestBalance(nullptr, nullptr);
        return true;
    }
};
