#pragma once

#include "TryServerSet.h"

#include <cstdint>
#include <optional>
#include <string>

// Chooses the login server for each connection: the fixed server when the
// caller set one, else the next server of the mobile or the Wi-Fi set by the
// network the device is on, noticing a change of network between tries.
class RemortServerList
{
public:
    static constexpr int32_t kHostTypeNone = 0;
    static constexpr int32_t kHostTypeMobile = 1;
    static constexpr int32_t kHostTypeWifi = 2;
    static constexpr int32_t kHostTypeFixed = 20;
    static constexpr uint16_t kFixedTimeout = 5;
    // Systems older than this have no usable Wi-Fi check and use the mobile set.
    static constexpr float kWifiCheckVersion = 4.0f;

    RemortServerList();

    bool getRemortHost(std::string& host, uint16_t& port, uint16_t& timeout);
    bool getNextRemortHost(std::string& host, uint16_t& port, uint16_t& timeout);
    // The server that answered a ping and the next one its reply named (an
    // empty host or port 0 for none), learnt by the set in use.
    bool setNowIp(const std::string& host, uint16_t port, const std::string& nextHost, uint16_t nextPort);
    bool resetTryOrder();
    // NO for an empty host or one longer than 31 characters.
    bool setHostType(int32_t type, const std::string& host, uint16_t port);
    bool setHostType(int32_t type);
    int32_t networkType() const { return m_wHostType; }

    const TryServerSet& serverSetFor3G() const { return m_stServerSetFor3G; }
    const TryServerSet& serverSetForWifi() const { return m_stServerSetForWifi; }

    // The operating system's version number; on Linux 4 or more. Tests set
    // another; no value restores the system's.
    static void SetOsVersionForTest(std::optional<float> version);

private:
    bool UseMobileOnly() const { return m_version < kWifiCheckVersion; }
    void FixedServer(std::string& host, uint16_t& port, uint16_t& timeout) const;

    int32_t m_wHostType = kHostTypeNone;
    stHostInfo m_stDefaultHost;
    float m_version = 0;
    TryServerSet m_stServerSetFor3G;
    TryServerSet m_stServerSetForWifi;
};
