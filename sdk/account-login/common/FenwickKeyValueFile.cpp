/*
 * Keeps a small string map in a JSON file, with values in hexadecimal so that arbitrary bytes
 * survive as JSON text. Save encodes the values and hands the whole text to an atomic write. Load
 * reads under a size cap, parses and decodes, and drops a single bad entry rather than the file.
 */
#include "FenwickKeyValueFile.h"

#include "AtomicFile.h"

#include <nlohmann/json.hpp>

namespace FenwickKeyValueFile {

namespace {

constexpr unsigned int kFileMode = 0600;
const char kHexDigits[] = "0123456789abcdef";

std::string ToHex(const std::string& bytes)
{
    std::string out;
    out.reserve(bytes.size() * 2);
    // Going through unsigned char keeps the table index in 0..15 for bytes above 0x7F: 0xAF gives
    // 10 and 15, so "af".
    for (unsigned char c : bytes) {
        out += kHexDigits[c >> 4];
        out += kHexDigits[c & 0xF];
    }
    return out;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool FromHex(const std::string& text, std::string& out)
{
    if (text.size() % 2 != 0)
        return false;
    out.clear();
    out.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        int high = HexValue(text[i]);
        int low = HexValue(text[i + 1]);
        // "4a" gives 4 * 16 + 10 = 74. On a bad digit, out keeps the bytes decoded so far, so
        // callers use it only on true.
        if (high < 0 || low < 0)
            return false;
        out += static_cast<char>(high * 16 + low);
    }
    return true;
}

} // namespace

bool Load(const std::string& path, Dict& out)
{
    out.clear();
    std::string text;
    if (!AtomicFile::Read(path, text, kMaxFileBytes))
        return false;
    // The false turns exceptions off; malformed text comes back as a discarded value instead.
    nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object())
        return false;
    for (auto it = root.begin(); it != root.end(); ++it) {
        std::string bytes;
        if (it.value().is_string() && FromHex(it.value().get<std::string>(), bytes))
            out[it.key()] = bytes;
    }
    return true;
}

bool Save(const std::string& path, const Dict& dict)
{
    if (path.empty())
        return false;
    nlohmann::json root = nlohmann::json::object();
    for (const auto& entry : dict)
        root[entry.first] = ToHex(entry.second);
    return AtomicFile::Write(path, root.dump(1), kFileMode);
}

} // namespace FenwickKeyValueFile
