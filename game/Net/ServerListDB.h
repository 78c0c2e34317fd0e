#pragma once

#include "Singleton.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Lumora {

// One line of the server list.
struct ServerConfigData
{
    int32_t platformGroup = 0;
    int32_t updatePort = 0;
    int32_t gamePort = 0;
    std::string name;
    std::string updateHost;
    std::string gameHost;
};

// Where the game connects. The list names the servers of three groups in
// file order (group 0, group 1, then every other group); the other group's
// positions give the production roles: 0 chat-app server, 1 messaging-app
// server, and 2 and 3 the same when the override file exists.
class ServerListDB : public Vezaz::Singleton<ServerListDB>
{
public:
    static constexpr const char* SERVERLIST_FILE = "Config/serverlist/serverlist.csv";
    // In the documents folder; only its existence counts.
    static constexpr const char* OVERRIDE_FILE = "star.star";
    static constexpr int HEADER_LINES = 2;

    ServerListDB();
    virtual ~ServerListDB();

    // Reads the bundle's enciphered list; true (an unreadable file leaves
    // the list empty, so no server can be selected). The deployment
    // settings' gameServer and updateServer then apply
    // (ApplyGameServerSettings, ApplyUpdateServerSettings).
    bool LoadServerList();
    // When the deployment settings name gameServer.host and a port from 1
    // to 65535 as gameServer.port, every entry's game host and port become
    // those: the local server, or the one a run names with --server.
    void ApplyGameServerSettings();
    // The same for the update server: updateServer.host and a port from
    // 1 to 65535 as updateServer.port become every entry's update host
    // and port.
    void ApplyUpdateServerSettings();
    // The same from deciphered text, for the loader and tests.
    void ParseServerList(const std::string& text);

    const ServerConfigData* GetTesselServerData() const { return GetFormalTesselServerConfigData(); }
    const ServerConfigData* GetMivoServerData() const { return GetFormalMivoServerConfigData(); }
    const ServerConfigData* GetFormalTesselServerConfigData() const;
    const ServerConfigData* GetFormalMivoServerConfigData() const;

    void SetSelectServerData(const ServerConfigData* server) { m_pSelected = server; }
    const ServerConfigData* GetSelectServerData() const { return m_pSelected; }

    const std::vector<ServerConfigData>& GetServers() const { return m_servers; }
    int GetGroupCount(int group) const;

    // Whether "<home>/Documents/star.star" can be opened.
    static bool HasOverrideFile();

private:
    // Sets every entry's host and port from "<key>.host" and "<key>.port".
    void ApplyHostSetting(const std::string& key, std::string ServerConfigData::*host,
                          int32_t ServerConfigData::*port);
    // The entry at this position of the other group, or null.
    const ServerConfigData* OtherGroupEntry(int position) const;

    const ServerConfigData* m_pSelected; // into m_servers, or null
    int m_iGroup0Count;
    int m_iGroup1Count;
    int m_iOtherCount;
    std::vector<ServerConfigData> m_servers;
};

} // namespace Lumora
