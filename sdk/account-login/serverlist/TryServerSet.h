#pragma once

#include "FenwickKeyValueFile.h"

#include <cstdint>
#include <functional>
#include <string>

// One login server: a host name or IPv4 address, a port and the connect
// time-out in seconds. Usable when it has a host and a port.
struct stHostInfo
{
    std::string acHostName;
    uint16_t wPort = 0;
    uint16_t wTimeout = 0;

    bool usable() const { return !acHostName.empty() && wPort != 0; }
};

// The five servers tried in order on one kind of network:
//   0, 1  the servers learnt from the last ping (kept in the set's file),
//   2, 3  the two built-in host names of the login service, in random order,
//   4     the default server (built in, or the one learnt before the last).
class TryServerSet
{
public:
    static constexpr int kHostCount = 5;
    // Hosts were kept in 32-byte texts: 31 characters at most.
    static constexpr size_t kMaxHostLength = 31;
    static constexpr uint16_t kLearntTimeout = 5;
    static constexpr uint16_t kBuiltinTimeout = 10;

    // Reads the set's file ("ServerSetFor3G", "ServerSetForWifi") from the SDK
    // folder when there is one.
    explicit TryServerSet(const std::string& fileName);

    // The first usable server from the current index on; NO when none is left.
    bool getRemortHost(std::string& host, uint16_t& port, uint16_t& timeout);
    // The first usable server after the current one; NO, with the index
    // unchanged, when none is left.
    bool getNextRemortHost(std::string& host, uint16_t& port, uint16_t& timeout);
    // Learns the server that answered and the next one its reply named (an
    // empty next host or port 0 for none) and writes the file. NO, changing
    // nothing, when the answering server is not a valid server.
    bool setNowIp(const std::string& host, uint16_t port, const std::string& nextHost, uint16_t nextPort);
    bool resetTryOrder();
    void printServerSet() const;
    std::string dataSafeFilePathWithName(const std::string& name) const;

    uint16_t nextHostIndex() const { return m_wNextHostIndex; }
    const stHostInfo& host(int index) const { return m_astHostList[index]; }

    // A host is taken from the wire or a file only when it is 1 to 31 host
    // name or IPv4 characters (letters, digits, '-', '.').
    static bool IsValidHost(const std::string& host);

    // Which built-in name goes first: 1 puts the first name in entry 2, 0 the
    // second (rand() modulo 2). Tests fix it; an empty function restores rand().
    static void SetHostOrderSourceForTest(std::function<int()> source);

private:
    void LoadPair(const char* ipKey, const char* portKey, int index);
    void Learn(int index, const char* ipKey, const char* portKey, const std::string& host, uint16_t port);

    uint16_t m_wNextHostIndex = 0;
    stHostInfo m_astHostList[kHostCount];
    FenwickKeyValueFile::Dict m_serverSetDict;
    std::string m_filePath;
};
