#pragma once

#include <map>
#include <string>

#include "Singleton.h"

namespace Lumora {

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

    // Traffic of one day in MiB, keyed by its date yyyymmdd.
    void SetFlow(int date, float mebibytes) { m_Flow[date] = mebibytes; }
    const std::map<int, float>& GetFlow() const { return m_Flow; }

private:
    std::string m_strPlayerID;
    std::map<int, float> m_Flow;
    int m_iLevel = 1;
    bool m_bLogin = false;
    bool m_bGuest = false;
};

} // namespace Lumora
