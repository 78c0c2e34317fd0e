/*
 * Keeps a short list of servers and an index to the one being tried. The constructor fills the
 * list from settings and the saved file, getRemortHost and getNextRemortHost move the index past
 * unusable entries, and setNowIp reorders the learnt entries after an answer. The entries and
 * m_serverSetDict are changed together for learnt servers, because the dictionary is what gets
 * saved. A successful setNowIp or resetTryOrder puts the index back to the start.
 */
#include "TryServerSet.h"

#include "DeploySettings.h"
#include "FenwickConfFolder.h"
#include "FenwickLog.h"

#include <cstdlib>
#include <unistd.h>
#include <utility>

namespace {

const char* const kIp1 = "IP1";
const char* const kPort1 = "PORT1";
const char* const kIp2 = "IP2";
const char* const kPort2 = "PORT2";
const char* const kDefaultIp = "DEFAULT_IP";
const char* const kDefaultPort = "DEFAULT_PORT";

constexpr int kFirstLearnt = 0;
constexpr int kSecondLearnt = 1;
constexpr int kFirstBuiltin = 2;
constexpr int kSecondBuiltin = 3;
constexpr int kDefault = 4;
constexpr uint16_t kTryServicePort = 443;

std::function<int()>& HostOrderSource()
{
    static std::function<int()> source;
    return source;
}

uint16_t SettingPort(const char* key)
{
    long long port = DeploySettings::GetInt(key, kTryServicePort);
    return (port > 0 && port <= 0xFFFF) ? static_cast<uint16_t>(port) : kTryServicePort;
}

// A port text of the set file: decimal 1 to 65535, else 0 (refused).
uint16_t ParsePort(const std::string& text)
{
    // The limit of five digits keeps strtoul far from overflow. "70000" passes this test but
    // exceeds 65535 below and gives 0, and "0" gives 0 by itself.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    unsigned long port = std::strtoul(text.c_str(), nullptr, 10);
    return port <= 0xFFFF ? static_cast<uint16_t>(port) : 0;
}

} // namespace

bool TryServerSet::IsValidHost(const std::string& host)
{
    if (host.empty() || host.size() > kMaxHostLength)
        return false;
    for (unsigned char c : host) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (!ok)
            return false;
    }
    return true;
}

void TryServerSet::SetHostOrderSourceForTest(std::function<int()> source)
{
    HostOrderSource() = std::move(source);
}

TryServerSet::TryServerSet(const std::string& fileName)
{
    // The default entry keeps this time-out, as only its host and port are set below; the built-in
    // entries are replaced later with their own longer one.
    for (stHostInfo& entry : m_astHostList)
        entry.wTimeout = kLearntTimeout;
    m_astHostList[kDefault].acHostName = DeploySettings::GetString("accountLogin.defaultServerIp");
    m_astHostList[kDefault].wPort = SettingPort("accountLogin.defaultServerPort");

    m_filePath = dataSafeFilePathWithName(fileName);
    if (!m_filePath.empty() && access(m_filePath.c_str(), F_OK) == 0) {
        FENWICK_LOG(3, "Has TryServerSet file");
        FenwickKeyValueFile::Load(m_filePath, m_serverSetDict);
        LoadPair(kIp1, kPort1, kFirstLearnt);
        LoadPair(kIp2, kPort2, kSecondLearnt);
        // Loaded after the configured default, so a valid saved pair replaces it and a missing or
        // damaged one leaves it in place.
        LoadPair(kDefaultIp, kDefaultPort, kDefault);
    } else {
        FENWICK_LOG(3, "Can not find TryServerSet file");
    }

    // An odd number puts nameA first: 7 % 2 is 1, so nameA goes to entry 2 and nameB to entry 3,
    // while 8 swaps them.
    int order = HostOrderSource() ? HostOrderSource()() : std::rand();
    bool firstNameFirst = order % 2 == 1;
    std::string nameA = DeploySettings::GetString("accountLogin.builtinHostA");
    std::string nameB = DeploySettings::GetString("accountLogin.builtinHostB");
    uint16_t builtinPort = SettingPort("accountLogin.builtinHostPort");
    m_astHostList[kFirstBuiltin] = {firstNameFirst ? nameA : nameB, builtinPort, kBuiltinTimeout};
    m_astHostList[kSecondBuiltin] = {firstNameFirst ? nameB : nameA, builtinPort, kBuiltinTimeout};
}

// Needs both keys of the pair; otherwise the entry keeps what it had.
void TryServerSet::LoadPair(const char* ipKey, const char* portKey, int index)
{
    auto ip = m_serverSetDict.find(ipKey);
    auto port = m_serverSetDict.find(portKey);
    if (ip == m_serverSetDict.end() || port == m_serverSetDict.end())
        return;
    uint16_t value = ParsePort(port->second);
    if (!IsValidHost(ip->second) || value == 0)
        return; // a damaged pair is ignored
    m_astHostList[index] = {ip->second, value, kLearntTimeout};
}

std::string TryServerSet::dataSafeFilePathWithName(const std::string& name) const
{
    return FenwickConfFolder::DataSafeFilePathWithName(name);
}

bool TryServerSet::getRemortHost(std::string& host, uint16_t& port, uint16_t& timeout)
{
    // A search that found nothing leaves the index at kHostCount, and this lets the next call
    // start over from entry 0.
    if (m_wNextHostIndex >= kHostCount)
        m_wNextHostIndex = 0;
    // The skip is stored in the index: with nothing learnt, a first call moves from 0 to 2, so the
    // following retry goes on to 3 and not back over the empty entries.
    while (m_wNextHostIndex < kHostCount && !m_astHostList[m_wNextHostIndex].usable())
        ++m_wNextHostIndex;
    if (m_wNextHostIndex >= kHostCount)
        return false;
    const stHostInfo& entry = m_astHostList[m_wNextHostIndex];
    host = entry.acHostName;
    port = entry.wPort;
    timeout = entry.wTimeout;
    FENWICK_LOG(3, "GetHost[%u]  %s : %u", unsigned(m_wNextHostIndex), host.c_str(), unsigned(port));
    return true;
}

bool TryServerSet::getNextRemortHost(std::string& host, uint16_t& port, uint16_t& timeout)
{
    // Stops at the default entry. Without this test the index would become 5, getRemortHost would
    // wrap it to 0 and the tries would never end.
    if (m_wNextHostIndex > kSecondBuiltin)
        return false;
    // Kept for a failed search: from index 3 with an unusable default, the search runs to 5 and
    // the index returns to 3.
    uint16_t before = m_wNextHostIndex;
    ++m_wNextHostIndex;
    if (getRemortHost(host, port, timeout))
        return true;
    m_wNextHostIndex = before;
    return false;
}

// Leaves the entry's time-out alone and writes the dictionary as well, so that the saved file
// matches the list.
void TryServerSet::Learn(int index, const char* ipKey, const char* portKey, const std::string& host, uint16_t port)
{
    m_astHostList[index].acHostName = host;
    m_astHostList[index].wPort = port;
    m_serverSetDict[ipKey] = host;
    m_serverSetDict[portKey] = std::to_string(port);
}

bool TryServerSet::setNowIp(const std::string& host, uint16_t port, const std::string& nextHost, uint16_t nextPort)
{
    if (!IsValidHost(host) || port == 0)
        return false;

    // The server learnt before the last one becomes the default.
    const stHostInfo& second = m_astHostList[kSecondLearnt];
    // Must run before the second entry is overwritten. With first A, second B and default D, an
    // answer from A naming N gives first N, second A and default B. When there is no second
    // server, the default is copied onto itself, which puts it in the dictionary for saving.
    if (!second.acHostName.empty())
        Learn(kDefault, kDefaultIp, kDefaultPort, second.acHostName, second.wPort);
    else
        Learn(kDefault, kDefaultIp, kDefaultPort, m_astHostList[kDefault].acHostName, m_astHostList[kDefault].wPort);

    if (IsValidHost(nextHost) && nextPort != 0) {
        Learn(kSecondLearnt, kIp2, kPort2, host, port);
        Learn(kFirstLearnt, kIp1, kPort1, nextHost, nextPort);
    } else {
        Learn(kFirstLearnt, kIp1, kPort1, host, port);
    }
    // Only the host names are compared, so the same host on two ports counts as a duplicate. The
    // keys are erased too, or the pair would return from the file at the next start.
    if (m_astHostList[kFirstLearnt].acHostName == m_astHostList[kSecondLearnt].acHostName) {
        m_astHostList[kSecondLearnt].acHostName.clear();
        m_astHostList[kSecondLearnt].wPort = 0;
        m_serverSetDict.erase(kIp2);
        m_serverSetDict.erase(kPort2);
    }
    // A failed write keeps what was learnt for this run only.
    FenwickKeyValueFile::Save(m_filePath, m_serverSetDict);
    // The next request then begins with the server just learnt as first, which is the named next
    // one if the reply had it.
    m_wNextHostIndex = 0;
    return true;
}

bool TryServerSet::resetTryOrder()
{
    m_wNextHostIndex = 0;
    return true;
}

void TryServerSet::printServerSet() const
{
    for (int i = 0; i < kHostCount; ++i)
        FENWICK_LOG(3, "Hostlist[%d],  %s : %u", i, m_astHostList[i].acHostName.c_str(),
                    unsigned(m_astHostList[i].wPort));
}
