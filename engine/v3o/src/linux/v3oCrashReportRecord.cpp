/*
 * Marks the last player's save file as crashed by editing it as a run of fixed-size binary
 * records. Save gets the path from SaveFilePath, reads the whole image, passes it through
 * WithCrashRecord and writes the result back in one piece. The image functions work on strings
 * alone and touch no file, so records can be built and searched without a player or a folder.
 */
#include "v3oCrashReportRecord.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

#include "AtomicFile.h"
#include "LinuxPaths.h"

namespace {

constexpr size_t kLastLoginBytes = 36;
constexpr size_t kLastLoginIdBytes = 32;
// A save file holds a few dozen records; anything this large is not one, and
// is left alone rather than rewritten.
constexpr size_t kMaxSaveFileBytes = 1u << 20;

constexpr const char* kLastLoginFile = "Documents/LastLoginInfo.dat";
constexpr const char* kSaveFolder = "Documents/Log/";

struct CrashKey
{
    int32_t type;
    const char* key;
    const char* value;
};
// Missing records are appended in this order. The integer is stored as text like the others: "1",
// with a value length of 1.
const CrashKey kCrashRecord[] = {
    {v3oCrashReportRecord::kTypeInt, "isCrashed", "1"},
    {v3oCrashReportRecord::kTypeText, "logFile", ""},
    {v3oCrashReportRecord::kTypeText, "recordFile", ""},
};

// Appends four bytes, lowest first, whatever the host's byte order: 76 becomes 4C 00 00 00. Going
// through unsigned gives negative values a defined bit pattern.
void PutI32(std::string& out, int32_t value)
{
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((bits >> shift) & 0xFF));
}

// Rebuilds the value from the highest byte down. The caller must make sure that four bytes exist
// at `at`. Without the unsigned char cast, a byte of 0xFF could sign-extend and overwrite the bits
// gathered so far.
int32_t GetI32(const std::string& in, size_t at)
{
    uint32_t bits = 0;
    for (int i = 3; i >= 0; --i)
        bits = (bits << 8) | static_cast<unsigned char>(in[at + static_cast<size_t>(i)]);
    return static_cast<int32_t>(bits);
}

// A fixed text field: up to the first zero byte, at most the field's size.
std::string Field(const std::string& in, size_t at)
{
    // The caller guarantees 32 bytes from here; a field with no zero byte is read as all 32.
    const char* start = in.data() + at;
    const void* zero = std::memchr(start, '\0', v3oCrashReportRecord::kFieldBytes);
    size_t length =
        zero ? static_cast<size_t>(static_cast<const char*>(zero) - start) : v3oCrashReportRecord::kFieldBytes;
    return std::string(start, length);
}

void PutField(std::string& out, const std::string& text)
{
    // Appends exactly 32 bytes, keeping one for the terminator: "isCrashed" takes 9 bytes and 23
    // zeros, a text of 40 is cut to 31 and one zero.
    const size_t length = std::min(text.size(), v3oCrashReportRecord::kFieldBytes - 1);
    out.append(text, 0, length);
    out.append(v3oCrashReportRecord::kFieldBytes - length, '\0');
}

// Offsets inside a record.
constexpr size_t kTypeAt = 0;
constexpr size_t kValueLengthAt = 8;
// Three integers of 4 bytes put the key at 12; 12 + 32 puts the value at 44, and 44 + 32 gives the
// record size of 76.
constexpr size_t kKeyAt = 12;
constexpr size_t kValueAt = 44;

} // namespace

std::string v3oCrashReportRecord::MakeRecord(int32_t type, const std::string& key, const std::string& value)
{
    std::string out;
    PutI32(out, type);
    PutI32(out, static_cast<int32_t>(key.size()));
    PutI32(out, static_cast<int32_t>(value.size()));
    PutField(out, key);
    PutField(out, value);
    return out;
}

bool v3oCrashReportRecord::FindRecord(const std::string& image, int32_t type, const std::string& key,
                                      std::string& value)
{
    // The bound stops before a partial record at the end, so the fixed offsets stay inside the
    // image. `value` is left as it was when nothing matches.
    for (size_t at = 0; at + kRecordBytes <= image.size(); at += kRecordBytes) {
        if (GetI32(image, at + kTypeAt) == type && Field(image, at + kKeyAt) == key) {
            value = Field(image, at + kValueAt);
            return true;
        }
    }
    return false;
}

std::string v3oCrashReportRecord::WithCrashRecord(const std::string& image)
{
    // Appended records must start on a multiple of 76. An image of 160 bytes has 8 left over and
    // is cut to 152, two records.
    std::string out = image.substr(0, image.size() - image.size() % kRecordBytes);
    for (const CrashKey& wanted : kCrashRecord) {
        bool found = false;
        // Stops at the first match, the one FindRecord would return; later duplicates keep their
        // values.
        for (size_t at = 0; at + kRecordBytes <= out.size() && !found; at += kRecordBytes) {
            if (GetI32(out, at + kTypeAt) == wanted.type && Field(out, at + kKeyAt) == wanted.key) {
                // Type, key and key length keep their bytes; the value and
                // its length change.
                const std::string value = wanted.value;
                std::string lengthBytes, valueBytes;
                PutI32(lengthBytes, static_cast<int32_t>(value.size()));
                PutField(valueBytes, value);
                // Both replacements are as long as what they replace, 4 and 32 bytes, so no later
                // record moves.
                out.replace(at + kValueLengthAt, lengthBytes.size(), lengthBytes);
                out.replace(at + kValueAt, valueBytes.size(), valueBytes);
                found = true;
            }
        }
        if (!found)
            out += MakeRecord(wanted.type, wanted.key, wanted.value);
    }
    return out;
}

std::string v3oCrashReportRecord::SaveFilePath(const std::string& userDir, std::string& error)
{
    std::string lastLogin;
    const std::string lastLoginPath = LinuxPaths::Join(userDir, kLastLoginFile);
    // Accepts up to 4 * 36 = 144 bytes, though only the first 32 are used.
    if (!AtomicFile::Read(lastLoginPath, lastLogin, kLastLoginBytes * 4)) {
        error = "no player has logged in yet (" + lastLoginPath + " is missing)";
        return "";
    }
    if (lastLogin.size() < kLastLoginIdBytes) {
        error = lastLoginPath + " is too short";
        return "";
    }
    std::string id = lastLogin.substr(0, kLastLoginIdBytes);
    // A shorter id ends at its first zero byte; one that fills all 32 bytes has none, and substr
    // then keeps it whole.
    id = id.substr(0, id.find('\0'));
    // The id came from the server: it must not lead out of the save folder.
    if (!LinuxPaths::IsSafeComponent(id)) {
        error = "the last player's id cannot name a save file";
        return "";
    }
    return LinuxPaths::Join(LinuxPaths::Join(userDir, kSaveFolder), id + ".dat");
}

bool v3oCrashReportRecord::Save(const std::string& userDir, std::string& error)
{
    // An empty path means failure, with `error` already filled in.
    const std::string path = SaveFilePath(userDir, error);
    if (path.empty())
        return false;
    std::string image;
    if (!AtomicFile::Read(path, image, kMaxSaveFileBytes)) {
        // A player whose save file does not exist yet gets one; one that
        // exists but cannot be read (or is far too large) is left alone.
        if (access(path.c_str(), F_OK) == 0) {
            error = path + " cannot be read";
            return false;
        }
        // An empty image makes WithCrashRecord append all three records, a new file of 228 bytes.
        image.clear();
        LinuxPaths::MakeDirs(path.substr(0, path.rfind('/')));
    }
    if (!AtomicFile::Write(path, WithCrashRecord(image), 0600)) {
        error = path + " cannot be written";
        return false;
    }
    return true;
}
