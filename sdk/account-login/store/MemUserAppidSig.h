#pragma once

#include "FenwickUserInfo.h"
#include "MemAppidSigManager.h"

#include <cstdint>
#include <vector>

// One user: who they are and their tickets by app id. Also makes and reads
// the password-ticket record that leaves the SDK:
//
//   u32 uin, u32 app id, u16 n + name (UTF-8), u16 m + key, u16 k + ticket
//
// enciphered as a whole under a 16-byte record key: the first 16 bytes of
// the given key when it has more than 15, else the fallback key of the
// deployment settings ("accountLogin.pwdSigFallbackKey", 16 characters).
// Without any key the record is handed over plain.
class MemUserAppidSig
{
public:
    // The record is enciphered in a buffer of 10,240 bytes, which holds at
    // most 10,223 plain bytes (L + 17).
    static constexpr size_t kMaxEncipheredRecord = 10223;

    MemUserAppidSig(uint32_t version, uint32_t pubNo, uint32_t clientType);

    std::shared_ptr<MemSig> sigByAppid(uint32_t appid, const std::string& name) const;
    void removeSigByAppid(uint32_t appid);
    void setSig(std::shared_ptr<MemSig> sig);
    // timeSpan in seconds from now.
    void setPriority(uint32_t priority, uint32_t timeSpan, uint32_t appid);
    void setUserUin(uint32_t uin) { m_userInfo.dwUserUin = uin; }
    uint32_t userUin() const { return m_userInfo.dwUserUin; }
    uint32_t topPriorityAppid() const { return m_userSigList.topPriorityAppid(); }
    void printUserAndSig() const;

    // Appends the record of the password ticket, enciphered when a key is
    // given. NO, with nothing appended, when a key is given but no record key
    // can be had (a short key and no fallback key), when the record is too
    // long to encipher, or when a part is too long for its u16 count.
    bool encodeUserPwdSig(const MemSig& sig, const std::vector<uint8_t>* key, std::vector<uint8_t>& out) const;

    // Reads a record made for this user and app id into out; 0, or -1 when it
    // does not decipher, belongs to another user or app id, or is cut short.
    int32_t decodeUserPwdSigData(const std::vector<uint8_t>& data, uint32_t appid, const std::vector<uint8_t>* key,
                                 MemSig& out) const;

    // The password ticket is not kept anywhere but in the caller's hands.
    void writeToKeychainByAppid(uint32_t) {}
    void writeToKeychainForceByAppid(uint32_t) {}

    FenwickUserInfo& userInfo() { return m_userInfo; }
    const FenwickUserInfo& userInfo() const { return m_userInfo; }
    const MemAppidSigManager& userSigList() const { return m_userSigList; }

private:
    FenwickUserInfo m_userInfo;
    MemAppidSigManager m_userSigList;
};
