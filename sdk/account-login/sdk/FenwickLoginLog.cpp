/*
 * Records login processes as JSON objects that are shared between the stored array and the
 * "current" and "waiting" slots, so a change made through a slot shows up in the array without a
 * lookup. A process is begun, collects network steps and ids, then is stepped or ended. Step and
 * end write the array to disk; end also takes the snapshot that the report functions serialize and
 * compress. Once the report has been delivered, clearing compares the array with that snapshot and
 * keeps the entries that differ.
 */
#include "FenwickLoginLog.h"

#include "AtomicFile.h"
#include "FenwickBase64.h"
#include "FenwickConfFolder.h"
#include "FenwickLog.h"
#include "NetworkState.h"
#include "SdkClock.h"

#include <sys/utsname.h>
#include <unistd.h>
#include <zlib.h>

namespace {

constexpr unsigned int kPrivateFile = 0600;
constexpr int32_t kKsidTextCapacity = 256;

// The format must take an unsigned long long, because that is the type passed on; smaller
// arguments widen at the call. The longest result, 20 decimal digits, fits the 32 bytes.
std::string Format(const char* format, unsigned long long value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Results can be negative: -2001 becomes "-2001" here, while "%llu" in Format would print it as a
// huge positive number.
std::string Signed(long long value)
{
    return std::to_string(value);
}

std::string OsVersionText()
{
    struct utsname name;
    return uname(&name) == 0 ? std::string(name.release) : std::string();
}

} // namespace

FenwickLoginLog::FenwickLoginLog(std::string appVer) : m_sAppVer(std::move(appVer))
{
    m_filePath = FenwickConfFolder::DataSafeFilePathWithName(kFileName);
    std::string bytes;
    if (!m_filePath.empty() && access(m_filePath.c_str(), F_OK) == 0) {
        FENWICK_LOG(3, "Has Login Log file");
        if (AtomicFile::Read(m_filePath, bytes, kMaxFileBytes)) {
            // With exceptions turned off, a parse error gives a discarded value, which fails the
            // is_array test below.
            nlohmann::json stored = nlohmann::json::parse(bytes, nullptr, false);
            // A damaged file starts an empty log; entries that are not
            // objects are left out.
            if (stored.is_array())
                for (auto& entry : stored)
                    if (entry.is_object())
                        m_loginArray.push_back(std::make_shared<nlohmann::json>(std::move(entry)));
            DropOldest();
        }
    } else {
        FENWICK_LOG(3, "Can not find Login Log file");
    }
}

// Start 100.0 and now 101.25 give 1250. A start later than the present gives 0, because converting
// a negative double to an unsigned type is undefined.
uint32_t FenwickLoginLog::MillisSince(double start) const
{
    double used = (SdkClock::SharedNow() - start) * 1000.0;
    return used > 0 ? static_cast<uint32_t>(used) : 0;
}

// An entry dropped here may still be held by the current or waiting slot. It stays valid there,
// but later changes to it no longer reach the file.
void FenwickLoginLog::DropOldest()
{
    while (m_loginArray.size() > kMaxEntries)
        m_loginArray.erase(m_loginArray.begin());
}

nlohmann::json FenwickLoginLog::loginArray() const
{
    nlohmann::json array = nlohmann::json::array();
    for (const Entry& entry : m_loginArray)
        array.push_back(*entry);
    return array;
}

void FenwickLoginLog::Write() const
{
    // A failed write keeps the log in memory only.
    if (!m_filePath.empty())
        AtomicFile::Write(m_filePath, loginArray().dump(), kPrivateFile);
}

FenwickLoginLog::Entry FenwickLoginLog::NewEntry(const std::string& type)
{
    auto entry = std::make_shared<nlohmann::json>(nlohmann::json::object());
    (*entry)["type"] = type;
    std::string carrier = NetworkState::CarrierName();
    (*entry)["oper"] = carrier.empty() ? "Unknown" : carrier;
    (*entry)["start"] = Format("%llu", static_cast<unsigned long long>(uint32_t(SdkClock::SharedNow())));
    (*entry)["log"] = nlohmann::json::array();
    return entry;
}

bool FenwickLoginLog::setProcessBegin(const std::string& type)
{
    Entry entry = NewEntry(type);
    // While a ping is current, a new process takes the waiting slot and keeps its own start time
    // until setProcessEnd promotes it. In other cases it replaces the current entry and clears the
    // last network result.
    if (m_nowLoginDic && (*m_nowLoginDic)["type"] == "ping") {
        m_nextLoginDic = entry;
        m_nextStartTime = SdkClock::SharedNow();
    } else {
        m_nowLoginDic = entry;
        m_nowStartTime = SdkClock::SharedNow();
        m_nowRst = 0;
    }
    // The array gets the same object the slot holds, not a copy. Nothing is written to disk yet;
    // that happens at the first step or end.
    m_loginArray.push_back(entry);
    DropOldest();
    return true;
}

// A null type matches the current entry alone, while a named type may also pick the waiting one.
// The entry stays open, so a later step or end overwrites these three fields.
bool FenwickLoginLog::setProcessStep(const std::string* type, int16_t result)
{
    if (!m_nowLoginDic && !m_nextLoginDic)
        return false;
    Entry target;
    if (m_nowLoginDic && (!type || (*m_nowLoginDic)["type"] == *type))
        target = m_nowLoginDic;
    else if (type && m_nextLoginDic && (*m_nextLoginDic)["type"] == *type)
        target = m_nextLoginDic;
    if (!target)
        return false;
    (*target)["used"] = Format("%llu", MillisSince(m_nowStartTime));
    (*target)["rst1"] = Signed(result);
    (*target)["rst2"] = Signed(m_nowRst);
    DropOldest();
    Write();
    return true;
}

bool FenwickLoginLog::setProcessEnd(const std::string* type, int16_t result)
{
    if (!m_nowLoginDic && !m_nextLoginDic)
        return false;
    // If the named process is the waiting one, the two slots change places so the code below can
    // end it. The former current entry then sits in the waiting slot and is promoted back at the
    // end of this method.
    if (type && (!m_nowLoginDic || (*m_nowLoginDic)["type"] != *type)) {
        if (!m_nextLoginDic || (*m_nextLoginDic)["type"] != *type)
            return false;
        std::swap(m_nowLoginDic, m_nextLoginDic);
    }
    if (!m_nowLoginDic)
        return false; // only a waiting entry, and no type named it
    (*m_nowLoginDic)["used"] = Format("%llu", MillisSince(m_nowStartTime));
    (*m_nowLoginDic)["rst1"] = Signed(result);
    (*m_nowLoginDic)["rst2"] = Signed(m_nowRst);
    DropOldest();
    Write();
    // Taken after the final fields are set, so the snapshot holds the entry in its finished form
    // and clearLoginLog can match it later.
    m_loginArraySend = loginArray();

    m_nowRst = 0;
    m_nowLoginDic.reset();
    m_nowStartTime = 0;
    // The waiting entry becomes current with its own start time, so network steps reported from
    // now on go into it.
    if (m_nextLoginDic) {
        m_nowLoginDic = std::move(m_nextLoginDic);
        m_nowStartTime = m_nextStartTime;
        m_nextLoginDic.reset();
    }
    return true;
}

void FenwickLoginLog::networkInfo(const stNetworkInfo* info)
{
    if (!info)
        return;
    nlohmann::json step = nlohmann::json::object();
    step["cmd"] = Format("0x%llx", info->wCmd);
    step["sub"] = Format("0x%llx", info->wSubCmd);
    step["rst2"] = Signed(info->wRst);
    step["used"] = Format("%llu", info->dwUsed);
    if (info->wTry != 0)
        step["try"] = Format("%llu", info->wTry);
    // The record's texts are zero-ended within their fields.
    const std::string hostIp(info->acHostIp, strnlen(info->acHostIp, sizeof info->acHostIp));
    const std::string hostName(info->acHostName, strnlen(info->acHostName, sizeof info->acHostName));
    const std::string error(info->acErrorStr, strnlen(info->acErrorStr, sizeof info->acErrorStr));
    if (info->cConn != 0) {
        step["conn"] = Format("%llu", info->cConn);
        step["port"] = Format("%llu", info->wPort);
        step["ip"] = hostIp;
        step["net"] = Format("%llu", info->cNetType);
        // The host name is left out when it equals the address, as it does when the server was
        // given by its address.
        if (hostName != hostIp)
            step["host"] = hostName;
    }
    if (!error.empty())
        step["str"] = error;
    // Kept even when no entry is current. The next step or end stores it as "rst2", beside the
    // caller's own result in "rst1".
    m_nowRst = info->wRst;
    if (m_nowLoginDic)
        (*m_nowLoginDic)["log"].push_back(std::move(step));
}

// The length goes in as the buffer's capacity and comes back as the number of characters written,
// which is what the assignment uses.
void FenwickLoginLog::setKsidForReport(const std::vector<uint8_t>& ksid)
{
    char text[kKsidTextCapacity];
    int32_t length = kKsidTextCapacity;
    fenwick_base64_encode(ksid.data(), int32_t(ksid.size()), text, &length);
    m_sKsid.assign(text, size_t(length));
}

void FenwickLoginLog::setUin(uint32_t uin)
{
    if (m_nowLoginDic)
        (*m_nowLoginDic)["uin"] = Format("%llu", uin);
}

void FenwickLoginLog::setAppid(uint32_t appid)
{
    if (m_nowLoginDic)
        (*m_nowLoginDic)["app"] = Format("0x%llx", appid);
}

// Builds a text such as "0x10,0x2f". The list belongs to a login or exchange, so when the current
// entry is a ping it goes to the waiting entry; with neither available it is dropped.
void FenwickLoginLog::setAppidList(const uint32_t* appids, uint32_t count)
{
    FENWICK_LOG(3, "setOtherAppidList num=%u", count);
    if (!appids || count == 0)
        return;
    std::string list = Format("0x%llx", appids[0]);
    for (uint32_t i = 1; i < count; ++i)
        list += "," + Format("0x%llx", appids[i]);
    FENWICK_LOG(3, "setOtherAppidList applist=%s", list.c_str());
    Entry target = m_nowLoginDic;
    if (!target || (*target)["type"] == "ping")
        target = (m_nextLoginDic && (*m_nextLoginDic)["type"] != "ping") ? m_nextLoginDic : nullptr;
    if (target)
        (*target)["applst"] = list;
}

// Returns nothing until a process has ended, and again after clearLoginLog has dropped the
// snapshot.
std::optional<std::string> FenwickLoginLog::jsonLoginString() const
{
    if (!m_loginArraySend)
        return std::nullopt;
    nlohmann::json report = {{"os", "1"},    {"os_v", OsVersionText()}, {"app_v", m_sAppVer},
                             {"sdk_v", "1"}, {"ksid", m_sKsid},         {"lst", *m_loginArraySend}};
    return report.dump();
}

// The length is stored high byte first: 300 compressed bytes give 0x01 0x2C. If the compressed
// text does not fit kReportBuffer, compress fails and there is no report. The 0xFFFF test protects
// the two-byte length field should the buffer ever be made larger.
std::optional<std::vector<uint8_t>> FenwickLoginLog::jsonLoginData() const
{
    std::optional<std::string> text = jsonLoginString();
    if (!text)
        return std::nullopt;
    std::vector<uint8_t> compressed(kReportBuffer);
    uLongf length = kReportBuffer;
    if (compress(compressed.data(), &length, reinterpret_cast<const Bytef*>(text->data()), uLong(text->size())) !=
            Z_OK ||
        length > 0xFFFF)
        return std::nullopt;
    std::vector<uint8_t> data = {0x00, 0x01, uint8_t(length >> 8), uint8_t(length)};
    data.insert(data.end(), compressed.begin(), compressed.begin() + length);
    return data;
}

// Entries are compared by content, not identity. One that was changed or begun after the snapshot
// equals no element of it and is kept for the next report.
void FenwickLoginLog::clearLoginLog()
{
    if (!m_loginArraySend)
        return;
    std::vector<Entry> kept;
    for (const Entry& entry : m_loginArray) {
        bool sent = false;
        for (const auto& snapshot : *m_loginArraySend)
            sent = sent || snapshot == *entry;
        if (!sent)
            kept.push_back(entry);
    }
    m_loginArray.swap(kept);
    Write();
    m_loginArraySend.reset();
}

void FenwickLoginLog::printLoginProcess() const
{
    // Entries hold ids and results only, no secrets.
    FENWICK_LOG(3, "%s", loginArray().dump().c_str());
}
