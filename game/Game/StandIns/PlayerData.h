#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "Singleton.h"

namespace Lumora {

// Toggle-setting bits stored inverted on the server.
constexpr uint32_t TOGGLE_SETTING = 7;

// Stand-in of the player data store until it lands: only what the shell,
// the save file, the loader and the game flow ask of it.
class PlayerData : public Vezaz::Singleton<PlayerData>
{
public:
    virtual ~PlayerData() = default;

    void CreateNotification() {}
    void Update(float) {}

    const std::string& GetPlayerID() const { return m_strPlayerID; }
    void SetPlayerID(const std::string& id) { m_strPlayerID = id; }
    bool IsLogin() const { return m_bLogin; }
    void SetLogin(bool login) { m_bLogin = login; }
    bool IsGuest() const { return m_bGuest; }
    void SetGuest(bool guest) { m_bGuest = guest; }
    int GetLevel() const { return m_iLevel; }
    void SetLevel(int level) { m_iLevel = level; }

    bool GetToggleSetting(int bit) const
    {
        if (bit < 0 || bit > 31)
            return false;
        const bool set = (m_uToggleSetting >> bit) & 1u;
        return (TOGGLE_SETTING >> bit) & 1u ? !set : set;
    }
    void SetToggleSetting(uint32_t word, bool) { m_uToggleSetting = word; }

    int GetDisplayTotalHeartNumber() const { return m_iHearts; }
    int GetDisplayItemCoinNumber() const { return m_iCoins; }
    void SetBalance(int diamonds) { m_iDiamonds = diamonds; }
    int GetDisplayDiamondNumber() const { return m_iDiamonds; }
    void UpdateCoinNumFromReward(int coins) { m_iCoins += coins; }
    void UpdateHeartNumFromReward(int hearts) { m_iHearts += hearts; }
    bool IsFinishGameOnce() const { return m_bFinishGameOnce; }

    // Set directly by tests until the real store lands.
    int m_iHearts = 0;
    int m_iCoins = 0;
    int m_iDiamonds = 0;
    bool m_bFinishGameOnce = false;

    // Traffic of one day in MiB, keyed by its date yyyymmdd.
    void SetFlow(int date, float mebibytes) { m_Flow[date] = mebibytes; }
    const std::map<int, float>& GetFlow() const { return m_Flow; }

private:
    std::string m_strPlayerID;
    std::map<int, float> m_Flow;
    uint32_t m_uToggleSetting = 0;
    int m_iLevel = 1;
    bool m_bLogin = false;
    bool m_bGuest = false;
};

} // namespace Lumora
