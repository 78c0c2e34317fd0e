/*
 * Answers which host, port and time-out to connect to next. The state is m_wHostType: the fixed
 * type bypasses the network check, and otherwise each request sets it to mobile or Wi-Fi and asks
 * that set. A retry compares the old type with the new one to tell a second try from a change of
 * network. When a server has answered, setNowIp teaches the set named by the type, so it relies on
 * an earlier request having set that type.
 */
#include "RemortServerList.h"

#include "DeploySettings.h"
#include "FenwickLog.h"
#include "NetworkState.h"

#include <algorithm>
#include <cstdlib>
#include <sys/utsname.h>

namespace {

constexpr uint16_t kServicePort = 443;

// The override is read while a list is being constructed, so a test must set it first; existing
// lists keep the version they started with.
std::optional<float>& OsVersionForTest()
{
    static std::optional<float> version;
    return version;
}

float OsVersion()
{
    float version = RemortServerList::kWifiCheckVersion;
    if (OsVersionForTest()) {
        version = *OsVersionForTest();
    } else {
        // strtof stops at the second dot, so release "5.15.0" gives 5.15. The maximum with the 4.0
        // start value lifts "3.10.0" to 4.0, and a failed uname also leaves 4.0, so only a test
        // override can select mobile-only use.
        struct utsname name;
        if (uname(&name) == 0)
            version = std::max(version, std::strtof(name.release, nullptr));
    }
    FENWICK_LOG(3, "IOS version %f", double(version));
    return version;
}

bool WifiReachable()
{
    return NetworkState::CurrentType() == NetworkState::kWifi;
}

} // namespace

void RemortServerList::SetOsVersionForTest(std::optional<float> version)
{
    OsVersionForTest() = version;
}

RemortServerList::RemortServerList()
    : m_version(OsVersion()), m_stServerSetFor3G("ServerSetFor3G"), m_stServerSetForWifi("ServerSetForWifi")
{
    m_stDefaultHost.acHostName = DeploySettings::GetString("accountLogin.fixedServerIp");
    long long port = DeploySettings::GetInt("accountLogin.fixedServerPort", kServicePort);
    // A configured port outside 1 to 65535 falls back to kServicePort; 70000, for example, becomes
    // 443 instead of being cut to 16 bits.
    m_stDefaultHost.wPort = (port > 0 && port <= 0xFFFF) ? static_cast<uint16_t>(port) : kServicePort;
    m_stDefaultHost.wTimeout = kFixedTimeout;
    FENWICK_LOG(3, "ServerSetFor3G *************");
    m_stServerSetFor3G.printServerSet();
    FENWICK_LOG(3, "ServerSetForWIFI *************");
    m_stServerSetForWifi.printServerSet();
}

void RemortServerList::FixedServer(std::string& host, uint16_t& port, uint16_t& timeout) const
{
    host = m_stDefaultHost.acHostName;
    port = m_stDefaultHost.wPort;
    timeout = kFixedTimeout;
}

bool RemortServerList::getRemortHost(std::string& host, uint16_t& port, uint16_t& timeout)
{
    // The fixed type stays until setHostType changes it, as the code below that overwrites the
    // type is not reached.
    if (m_wHostType == kHostTypeFixed) {
        FixedServer(host, port, timeout);
        return true;
    }
    if (UseMobileOnly()) {
        m_wHostType = kHostTypeMobile;
        FENWICK_LOG(3, "Get host......  version %f use 3G", double(m_version));
        return m_stServerSetFor3G.getRemortHost(host, port, timeout);
    }
    if (WifiReachable()) {
        m_wHostType = kHostTypeWifi;
        FENWICK_LOG(3, "Get host......   WIFI");
        return m_stServerSetForWifi.getRemortHost(host, port, timeout);
    }
    m_wHostType = kHostTypeMobile;
    FENWICK_LOG(3, "Get host......   3G");
    return m_stServerSetFor3G.getRemortHost(host, port, timeout);
}

bool RemortServerList::getNextRemortHost(std::string& host, uint16_t& port, uint16_t& timeout)
{
    // Saved before the type is overwritten below, because the old value decides between the next
    // server and the current one.
    const int32_t oldType = m_wHostType;
    if (oldType == kHostTypeFixed) {
        FixedServer(host, port, timeout);
        return true;
    }
    if (UseMobileOnly()) {
        m_wHostType = kHostTypeMobile;
        FENWICK_LOG(3, "Retry......  version %f use 3G", double(m_version));
        return m_stServerSetFor3G.getNextRemortHost(host, port, timeout);
    }
    // A set the device has just moved to starts at its current server
    // rather than skipping it.
    if (WifiReachable()) {
        m_wHostType = kHostTypeWifi;
        if (oldType == kHostTypeWifi) {
            FENWICK_LOG(3, "Retry......   WIFI");
            return m_stServerSetForWifi.getNextRemortHost(host, port, timeout);
        }
        FENWICK_LOG(3, "Retry......   3G switch to WIFI");
        return m_stServerSetForWifi.getRemortHost(host, port, timeout);
    }
    m_wHostType = kHostTypeMobile;
    if (oldType == kHostTypeMobile) {
        FENWICK_LOG(3, "Retry......   3G");
        return m_stServerSetFor3G.getNextRemortHost(host, port, timeout);
    }
    FENWICK_LOG(3, "Retry......   WIFI switch to 3G");
    return m_stServerSetFor3G.getRemortHost(host, port, timeout);
}

bool RemortServerList::setNowIp(const std::string& host, uint16_t port, const std::string& nextHost, uint16_t nextPort)
{
    if (m_wHostType == kHostTypeWifi) {
        // The set not in use starts again from its first entry, so a later change of network does
        // not resume halfway through an old round of tries.
        m_stServerSetFor3G.resetTryOrder();
        bool learnt = m_stServerSetForWifi.setNowIp(host, port, nextHost, nextPort);
        FENWICK_LOG(3, "Update WIFI serverSet **********");
        m_stServerSetForWifi.printServerSet();
        return learnt;
    }
    if (m_wHostType == kHostTypeMobile) {
        m_stServerSetForWifi.resetTryOrder();
        bool learnt = m_stServerSetFor3G.setNowIp(host, port, nextHost, nextPort);
        FENWICK_LOG(3, "Update 3G serverSet **********");
        m_stServerSetFor3G.printServerSet();
        return learnt;
    }
    // With the fixed type or no type yet, nothing is learnt and the answer is still true.
    return true;
}

// Restarts both sets but leaves m_wHostType alone, so a fixed server stays in force.
bool RemortServerList::resetTryOrder()
{
    m_stServerSetFor3G.resetTryOrder();
    m_stServerSetForWifi.resetTryOrder();
    return true;
}

bool RemortServerList::setHostType(int32_t type, const std::string& host, uint16_t port)
{
    // Checked before any assignment, so a refused host leaves the type and the previous fixed
    // server as they were.
    if (host.empty() || host.size() > TryServerSet::kMaxHostLength)
        return false;
    m_wHostType = type;
    m_stDefaultHost.acHostName = host;
    m_stDefaultHost.wPort = port;
    return true;
}

// Keeps the stored fixed server: choosing kHostTypeFixed here uses the last host given, or the
// configured one if none was.
bool RemortServerList::setHostType(int32_t type)
{
    m_wHostType = type;
    return true;
}
