/*
 * Stores one login as length-prefixed items and reads it back. Saving goes from LoginRet through
 * the Put helpers into one buffer, which is then written in a single call; loading goes from the
 * file's bytes through ItemReader and Parse into a copy that replaces the caller's result only
 * when the whole record parsed. Items have no names or tags, so Parse and ToFile must keep the
 * same field order. LoadLoginRecord and SaveLoginRecord are the same two steps applied to the
 * fixed path.
 */
#include "LumoraAuthRecord.h"

#include "AtomicFile.h"
#include "LinuxPaths.h"

#include <cstring>
#include <unistd.h>

namespace {
constexpr const char* kRecordFile = "Documents/LumoraSDKAuth.dat";
constexpr uint32_t kIntItemLength = 4;

// Walks the bytes from front to back. m_pos never passes the end, because each advance follows a
// Remaining() check; otherwise the unsigned subtraction there would wrap to a huge number.
class ItemReader
{
public:
    explicit ItemReader(const std::string& bytes) : m_bytes(bytes) {}

    bool ReadInt(int32_t& value)
    {
        uint32_t length = 0;
        if (!ReadLength(length) || length != kIntItemLength || Remaining() < kIntItemLength)
            return false;
        uint32_t raw = 0;
        // The cast to unsigned char stops a byte such as 0x80 from being sign-extended over the
        // higher bits. Bytes 34 12 00 00 give 0x1234.
        for (uint32_t i = 0; i < 4; ++i)
            raw |= static_cast<uint32_t>(static_cast<unsigned char>(m_bytes[m_pos + i])) << (8 * i);
        m_pos += 4;
        value = static_cast<int32_t>(raw);
        return true;
    }

    bool ReadString(std::string& value)
    {
        uint32_t length = 0;
        if (!ReadLength(length) || length > LumoraAuthRecord::kMaxStringBytes || Remaining() < length)
            return false;
        if (length > 0) {
            std::string text = m_bytes.substr(m_pos, length);
            // Without a zero byte find gives npos, and substr then keeps the whole text.
            value = text.substr(0, text.find('\0'));
        }
        // The full stored length is skipped, even when the text was cut, so the next item is read
        // from its proper start.
        m_pos += length;
        return true;
    }

private:
    size_t Remaining() const { return m_bytes.size() - m_pos; }

    bool ReadLength(uint32_t& length)
    {
        if (Remaining() < 4)
            return false;
        length = 0;
        for (uint32_t i = 0; i < 4; ++i)
            length |= static_cast<uint32_t>(static_cast<unsigned char>(m_bytes[m_pos + i])) << (8 * i);
        m_pos += 4;
        return true;
    }

    // Held by reference: the bytes must outlive the reader.
    const std::string& m_bytes;
    size_t m_pos = 0;
};

void PutLength(std::string& out, uint32_t length)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((length >> (8 * i)) & 0xFF);
}

// The value is written with the length helper, as both are four little-endian bytes: 2 becomes 04
// 00 00 00 02 00 00 00.
void PutInt(std::string& out, int32_t value)
{
    PutLength(out, kIntItemLength);
    PutLength(out, static_cast<uint32_t>(value));
}

void PutString(std::string& out, const std::string& value)
{
    PutLength(out, static_cast<uint32_t>(value.size()));
    out += value;
}

bool Parse(const std::string& bytes, LoginRet& ret)
{
    ItemReader in(bytes);
    int32_t count = 0;
    if (!in.ReadInt(ret.flag) || !in.ReadString(ret.desc) || !in.ReadInt(ret.platform) || !in.ReadString(ret.open_id) ||
        !in.ReadInt(count))
        return false;
    // The count comes from the file, so it is bounded before it drives the loop.
    if (count < 0 || static_cast<size_t>(count) > LumoraAuthRecord::kMaxTokens)
        return false;
    for (int32_t i = 0; i < count; ++i) {
        TokenRet token;
        if (!in.ReadInt(token.type) || !in.ReadString(token.value) || !in.ReadInt(token.expiration))
            return false;
        ret.token.push_back(std::move(token));
    }
    return in.ReadString(ret.user_id) && in.ReadString(ret.pf) && in.ReadString(ret.pf_key);
}
} // namespace

std::string LumoraAuthRecord::Path()
{
    return LinuxPaths::Join(LinuxPaths::UserDir(), kRecordFile);
}

int LumoraAuthRecord::LoadLoginRecord(LoginRet& ret)
{
    if (!FromFile(Path(), ret))
        return 0;
    // A record that parses but holds platform 0 looks to callers like no record.
    return ret.platform;
}

int LumoraAuthRecord::SaveLoginRecord(const LoginRet& ret)
{
    LinuxPaths::MakeDirs(LinuxPaths::Join(LinuxPaths::UserDir(), "Documents"));
    return ToFile(Path(), ret);
}

// False also when there was no file to remove.
bool LumoraAuthRecord::DeleteLoginRecord()
{
    return unlink(Path().c_str()) == 0;
}

int LumoraAuthRecord::FromFile(const std::string& path, LoginRet& ret)
{
    std::string bytes;
    if (!AtomicFile::Read(path, bytes, kMaxFileBytes))
        return 0;
    // Starting from the caller's values is what lets an empty string item keep its field. The
    // tokens are cleared because Parse appends to them.
    LoginRet parsed = ret;
    parsed.token.clear();
    if (!Parse(bytes, parsed))
        return 0;
    ret = std::move(parsed);
    return 1;
}

int LumoraAuthRecord::ToFile(const std::string& path, const LoginRet& ret)
{
    // A record the reader would refuse is not written: the old one stays.
    auto tooLong = [](const std::string& text) { return text.size() > kMaxStringBytes; };
    if (ret.token.size() > kMaxTokens || tooLong(ret.desc) || tooLong(ret.open_id) || tooLong(ret.user_id) ||
        tooLong(ret.pf) || tooLong(ret.pf_key))
        return 0;
    for (const TokenRet& token : ret.token)
        if (tooLong(token.value))
            return 0;
    std::string out;
    PutInt(out, ret.flag);
    PutString(out, ret.desc);
    PutInt(out, ret.platform);
    PutString(out, ret.open_id);
    // The size check above keeps the count at 16 or less, so the cast loses nothing.
    PutInt(out, static_cast<int32_t>(ret.token.size()));
    for (const TokenRet& token : ret.token) {
        PutInt(out, token.type);
        PutString(out, token.value);
        PutInt(out, token.expiration);
    }
    PutString(out, ret.user_id);
    PutString(out, ret.pf);
    PutString(out, ret.pf_key);
    return AtomicFile::Write(path, out, 0600) ? 1 : 0;
}
