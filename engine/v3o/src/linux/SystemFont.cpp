/*
 * Finds an installed font file by name, splits a font file into its tables and puts tables
 * together again as a new file. FindPlatformFont yields a path, ReadTables takes the bytes of such
 * a file, and FontDataForTables accepts the resulting list, computing header, offsets and
 * checksums afresh rather than taking them over. Numbers are read and written byte by byte in
 * big-endian order, so the host's byte order does not matter.
 */
#include "SystemFont.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace {

constexpr uint32_t kTagCFF = 0x43464620;      // "CFF "
constexpr uint32_t kVersionOTTO = 0x4F54544F; // "OTTO"
constexpr uint32_t kVersionTrueType = 0x00010000;
constexpr uint32_t kVersionTrue = 0x74727565; // "true", older TrueType files
constexpr size_t kHeaderBytes = 12;
constexpr size_t kRecordBytes = 16;

void PutU16(std::string& out, uint32_t value)
{
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
    out.push_back(static_cast<char>(value & 0xFF));
}

void PutU32(std::string& out, uint32_t value)
{
    PutU16(out, value >> 16);
    PutU16(out, value & 0xFFFF);
}

uint32_t GetU32(const std::string& in, size_t at)
{
    // Going through unsigned char keeps bytes of 0x80 and above from being sign-extended into the
    // higher bits. Nothing is checked here: the caller must make sure that four bytes exist at the
    // position.
    return (static_cast<uint32_t>(static_cast<unsigned char>(in[at])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(in[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(in[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(in[at + 3]));
}

uint32_t GetU16(const std::string& in, size_t at)
{
    return (static_cast<uint32_t>(static_cast<unsigned char>(in[at])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(in[at + 1]));
}

size_t Padded(size_t length)
{
    // Rounds up to a multiple of 4: 5 becomes 8, while 8 stays 8.
    return (length + 3) & ~static_cast<size_t>(3);
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

uint32_t SystemFont::Checksum(const std::string& data)
{
    // The sum wraps modulo 2^32, which unsigned arithmetic guarantees and the font format expects.
    uint32_t sum = 0;
    std::string padded = data;
    padded.resize(Padded(data.size()), '\0');
    for (size_t at = 0; at < padded.size(); at += 4)
        sum += GetU32(padded, at);
    return sum;
}

std::string SystemFont::FontDataForTables(const std::vector<Table>& tables)
{
    // The count is written as a 16-bit field, so a longer list cannot be expressed.
    if (tables.empty() || tables.size() > 0xFFFF)
        return "";
    const uint32_t count = static_cast<uint32_t>(tables.size());
    bool cff = std::any_of(tables.begin(), tables.end(), [](const Table& t) { return t.tag == kTagCFF; });
    uint32_t power = 1, selector = 0;
    // Finds the largest power of two not above the count. Ten tables give power 8 and selector 3,
    // so the search range is 128 and the range shift 160 - 128 = 32.
    while (power * 2 <= count) {
        power *= 2;
        ++selector;
    }

    std::string out;
    PutU32(out, cff ? kVersionOTTO : kVersionTrueType);
    PutU16(out, count);
    PutU16(out, power * 16);
    PutU16(out, selector);
    PutU16(out, count * 16 - power * 16);

    // The first table follows the directory: with ten tables, at 12 + 160 = 172.
    size_t offset = kHeaderBytes + kRecordBytes * count;
    for (const Table& table : tables) {
        PutU32(out, table.tag);
        PutU32(out, Checksum(table.data));
        PutU32(out, static_cast<uint32_t>(offset));
        PutU32(out, static_cast<uint32_t>(table.data.size()));
        offset += Padded(table.data.size());
    }
    for (const Table& table : tables) {
        out += table.data;
        // Padding the whole output equals padding this table, since header and directory already
        // take a multiple of 4 bytes; so the data lands on the offsets recorded above.
        out.resize(Padded(out.size()), '\0');
    }
    return out;
}

bool SystemFont::ReadTables(const std::string& bytes, std::vector<Table>& tables)
{
    tables.clear();
    if (bytes.size() < kHeaderBytes)
        return false;
    uint32_t version = GetU32(bytes, 0);
    if (version != kVersionTrueType && version != kVersionOTTO && version != kVersionTrue)
        return false;
    size_t count = GetU16(bytes, 4);
    if (count == 0 || kHeaderBytes + kRecordBytes * count > bytes.size())
        return false;
    for (size_t i = 0; i < count; ++i) {
        size_t record = kHeaderBytes + kRecordBytes * i;
        uint32_t tag = GetU32(bytes, record);
        size_t offset = GetU32(bytes, record + 8);
        size_t length = GetU32(bytes, record + 12);
        // Comparing the length with what remains after the offset avoids a sum that could overflow
        // where size_t has 32 bits.
        if (offset > bytes.size() || length > bytes.size() - offset) {
            tables.clear();
            return false;
        }
        tables.push_back(Table{tag, bytes.substr(offset, length)});
    }
    return true;
}

std::string SystemFont::FindPlatformFont(const std::string& name)
{
    if (name.empty())
        return "";
    std::vector<std::string> roots = {"/usr/share/fonts", "/usr/local/share/fonts"};
    if (const char* home = std::getenv("HOME"))
        roots.push_back(std::string(home) + "/.local/share/fonts");
    const std::string wanted = Lower(name);
    for (const std::string& root : roots) {
        std::error_code error;
        std::filesystem::recursive_directory_iterator it(
            root, std::filesystem::directory_options::skip_permission_denied, error);
        // A font folder that does not exist sets the error and is skipped.
        if (error)
            continue;
        for (; it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            if (error)
                break;
            const std::filesystem::path& path = it->path();
            std::string extension = Lower(path.extension().string());
            if ((extension == ".ttf" || extension == ".otf") && Lower(path.stem().string()) == wanted)
                return path.string();
        }
    }
    return "";
}
