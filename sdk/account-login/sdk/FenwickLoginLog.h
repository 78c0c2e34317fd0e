#pragma once

#include "FenwickNetworkInfo.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The login-process log: one entry per server ping, password login or ticket
// exchange, each with the network steps of its requests, kept across launches
// in "fenwick_login_log" of the SDK folder (at most kMaxEntries, oldest
// first) and sent as a compressed JSON report after a password login.
//
// An entry begun while a "ping" entry is current waits behind it and becomes
// current when the ping's entry ends. The report sends the snapshot taken at
// the last end; a confirmed report removes exactly those entries.
//
// The file holds the ksid's traces, so it is private (0600) and replaced
// atomically.
class FenwickLoginLog
{
public:
    static constexpr size_t kMaxEntries = 20;
    static constexpr int32_t kReportBuffer = 10240;
    static constexpr size_t kMaxFileBytes = 1 << 20;
    static constexpr const char* kFileName = "fenwick_login_log";

    explicit FenwickLoginLog(std::string appVer);

    bool setProcessBegin(const std::string& type);
    // A null type means the current entry.
    bool setProcessStep(const std::string* type, int16_t result);
    bool setProcessEnd(const std::string* type, int16_t result);
    void networkInfo(const stNetworkInfo* info);
    void setKsidForReport(const std::vector<uint8_t>& ksid);

    // The ids of the running login, written into the current entry.
    void setUin(uint32_t uin);
    void setAppid(uint32_t appid);
    void setAppidList(const uint32_t* appids, uint32_t count);

    std::optional<std::string> jsonLoginString() const;
    // 00 01, the compressed length (u16) and the zlib bytes of the text.
    std::optional<std::vector<uint8_t>> jsonLoginData() const;
    void clearLoginLog();
    void printLoginProcess() const;

    // The log as stored (tests and the report).
    nlohmann::json loginArray() const;
    bool hasSnapshot() const { return m_loginArraySend.has_value(); }

private:
    using Entry = std::shared_ptr<nlohmann::json>;

    Entry NewEntry(const std::string& type);
    void DropOldest();
    void Write() const;
    uint32_t MillisSince(double start) const;

    std::string m_filePath;
    std::vector<Entry> m_loginArray;
    std::optional<nlohmann::json> m_loginArraySend;
    Entry m_nowLoginDic;
    double m_nowStartTime = 0; // SdkClock seconds
    Entry m_nextLoginDic;
    double m_nextStartTime = 0;
    int16_t m_nowRst = 0;
    std::string m_sKsid;
    std::string m_sAppVer;
};
