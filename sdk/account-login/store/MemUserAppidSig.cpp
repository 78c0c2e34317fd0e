/*
 * Holds one user's tickets in memory and turns password tickets into byte records and back.
 * Storing, finding and removing tickets is passed on to m_userSigList, while the uin in m_userInfo
 * is written into each record and compared when one is read. Encoding and decoding share RecordKey
 * and a matching pair of counted-part helpers, so a change to the field order or the key choice
 * has to be made on both sides. Set the uin first, since a record made under one uin is refused
 * under another.
 */
#include "MemUserAppidSig.h"

#include "DeploySettings.h"
#include "FenwickLog.h"
#include "FenwickWireInts.h"
#include "MivoCipher.h"

#include <array>
#include <ctime>
#include <limits>

namespace {

// Room given to the cipher in both directions. kMaxEncipheredRecord depends on it: 10,223 + 17 =
// 10,240, so change the two together.
constexpr int32_t kCipherBufferLength = 10240;
constexpr uint16_t kCipherVersion = 0;
const char* const kFallbackKeySetting = "accountLogin.pwdSigFallbackKey";

// The record key, or false when a short key meets a missing fallback key.
bool RecordKey(const std::vector<uint8_t>& key, uint8_t* out)
{
    // A longer key is cut to its first kMivoKeyLength bytes; a shorter one is not padded but
    // replaced as a whole by the fallback.
    if (key.size() >= static_cast<size_t>(kMivoKeyLength)) {
        std::copy(key.begin(), key.begin() + kMivoKeyLength, out);
        return true;
    }
    std::string fallback = DeploySettings::GetString(kFallbackKeySetting);
    // The length must match exactly, because the fallback is copied whole into a buffer of
    // kMivoKeyLength bytes.
    if (fallback.size() != static_cast<size_t>(kMivoKeyLength))
        return false;
    std::copy(fallback.begin(), fallback.end(), out);
    return true;
}

// Appends a u16 count and the bytes. A part of 65,535 bytes still fits; one of 65,536 is refused
// before the record is touched.
template <typename Container>
bool PutCounted(std::vector<uint8_t>& record, const Container& part)
{
    if (part.size() > std::numeric_limits<uint16_t>::max())
        return false;
    FenwickPutWord(record, static_cast<uint16_t>(part.size()));
    record.insert(record.end(), part.begin(), part.end());
    return true;
}

// A u16 count and that many bytes, which must all be there.
bool GetCounted(const uint8_t** cursor, int32_t* left, std::vector<uint8_t>& part)
{
    uint16_t count = 0;
    // GetWord has already taken the two count bytes off left, so a count of 5 with 3 bytes behind
    // it fails here, before any copying.
    if (GetWord(cursor, left, &count) != 0 || count > *left)
        return false;
    part.assign(*cursor, *cursor + count);
    *cursor += count;
    *left -= count;
    return true;
}

} // namespace

MemUserAppidSig::MemUserAppidSig(uint32_t, uint32_t, uint32_t)
{
    FENWICK_LOG(3, "Init MemUserAppidSig");
}

std::shared_ptr<MemSig> MemUserAppidSig::sigByAppid(uint32_t appid, const std::string& name) const
{
    return m_userSigList.memSigByAppid(appid, name);
}

void MemUserAppidSig::removeSigByAppid(uint32_t appid)
{
    m_userSigList.removeMemSigByAppid(appid);
}

void MemUserAppidSig::setSig(std::shared_ptr<MemSig> sig)
{
    if (!sig)
        return;
    FENWICK_LOG(3, "MemUserAppidSig  %u set %s", unsigned(userUin()), sig->description().c_str());
    m_userSigList.setMemSig(std::move(sig));
}

void MemUserAppidSig::setPriority(uint32_t priority, uint32_t timeSpan, uint32_t appid)
{
    // The list is given a point in time, so the span is added to the current time in seconds.
    uint32_t now = static_cast<uint32_t>(std::time(nullptr));
    m_userSigList.setMemPriority(priority, now + timeSpan, appid);
}

void MemUserAppidSig::printUserAndSig() const
{
    FENWICK_LOG(3, "********** FOR USER %u  ******", unsigned(userUin()));
    FENWICK_LOG(3, "%s", m_userInfo.description().c_str());
    m_userSigList.printAppidSigAll();
}

bool MemUserAppidSig::encodeUserPwdSig(const MemSig& sig, const std::vector<uint8_t>* key,
                                       std::vector<uint8_t>& out) const
{
    // Built apart from out, so that a refusal halfway leaves the caller's buffer as it was. The
    // counts and ids take 14 bytes: a 2-byte name, a 16-byte key and a 100-byte ticket give a
    // record of 132.
    std::vector<uint8_t> record;
    FenwickPutDWord(record, userUin());
    FenwickPutDWord(record, sig.dwAppid);
    if (!PutCounted(record, sig.sigName) || !PutCounted(record, sig.sigKey) || !PutCounted(record, sig.sig))
        return false;
    // Only a null pointer asks for a plain record; an empty key vector still goes through
    // RecordKey and ends up with the fallback key.
    if (!key) {
        out.insert(out.end(), record.begin(), record.end());
        return true;
    }
    uint8_t recordKey[kMivoKeyLength];
    if (!RecordKey(*key, recordKey)) {
        FENWICK_LOG(1, "no record key for the password ticket");
        return false;
    }
    if (record.size() > kMaxEncipheredRecord) {
        FENWICK_LOG(1, "password ticket record of %u bytes refused", unsigned(record.size()));
        return false;
    }
    std::array<uint8_t, kCipherBufferLength> cipher;
    // Passed in as the room in cipher and read back as the bytes used; only that many are
    // appended.
    int32_t cipherLength = kCipherBufferLength;
    if (!MivoEncrypt(kCipherVersion, record.data(), static_cast<int32_t>(record.size()), recordKey, cipher.data(),
                     &cipherLength))
        return false;
    out.insert(out.end(), cipher.begin(), cipher.begin() + cipherLength);
    return true;
}

int32_t MemUserAppidSig::decodeUserPwdSigData(const std::vector<uint8_t>& data, uint32_t appid,
                                              const std::vector<uint8_t>* key, MemSig& out) const
{
    // Declared outside the key branch because cursor points into it for the rest of the method.
    std::array<uint8_t, kCipherBufferLength> plain;
    const uint8_t* cursor = data.data();
    int32_t left = 0;
    if (key) {
        uint8_t recordKey[kMivoKeyLength];
        left = kCipherBufferLength;
        // The size check comes first so that the cast to int32_t cannot overflow, and recordKey is
        // filled before MivoDecrypt reads it. A failure of any of the three ends in the same log
        // line.
        if (data.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()) || !RecordKey(*key, recordKey) ||
            !MivoDecrypt(kCipherVersion, data.data(), static_cast<int32_t>(data.size()), recordKey, plain.data(),
                         &left)) {
            FENWICK_LOG(1, "MivoDecrypt error");
            return -1;
        }
        cursor = plain.data();
    } else {
        if (data.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
            return -1;
        left = static_cast<int32_t>(data.size());
    }

    uint32_t uin = 0;
    if (GetDWord(&cursor, &left, &uin) != 0)
        return -1;
    if (uin != userUin()) {
        FENWICK_LOG(1, "dwUin error");
        return -1;
    }
    uint32_t recordAppid = 0;
    if (GetDWord(&cursor, &left, &recordAppid) != 0)
        return -1;
    // From here on out is filled step by step, so after a -1 it can hold parts of a refused
    // record. Use it only when 0 is returned.
    out.dwAppid = recordAppid;
    if (recordAppid != appid) {
        FENWICK_LOG(1, "dwAppid error");
        return -1;
    }
    // Same order as in encodeUserPwdSig: name, key, ticket. One scratch vector serves all three,
    // as GetCounted replaces its contents each time.
    std::vector<uint8_t> part;
    if (!GetCounted(&cursor, &left, part))
        return -1;
    out.sigName.assign(part.begin(), part.end());
    if (!GetCounted(&cursor, &left, part))
        return -1;
    out.sigKey = part;
    if (!GetCounted(&cursor, &left, part))
        return -1;
    out.sig = part;
    return 0;
}
