/*
 * Encodes three bytes at a time as four 6-bit digits and decodes the same way in reverse. The
 * decoder looks characters up in a table derived from the encoder's alphabet, so the two cannot
 * disagree.
 */
#include "MivoBase64.h"

#include <array>
#include <new>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPad = '=';
// Lies outside the digit values 0 to 63, so it cannot be mistaken for one.
constexpr unsigned char kInvalid = 0xFF;

std::array<unsigned char, 256> DecodeTable()
{
    std::array<unsigned char, 256> table{};
    table.fill(kInvalid);
    for (unsigned char i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = i;
    // Padding has to count as valid, or the decoder would filter it out and the length check would
    // fail.
    table[static_cast<unsigned char>(kPad)] = 0;
    return table;
}

} // namespace

std::optional<std::string> base64_encode(const unsigned char* data, size_t length, size_t* outLength)
{
    if (!data && length > 0)
        return std::nullopt;
    std::string out;
    try {
        // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters. The appends
        // below stay within this space.
        out.reserve((length + 2) / 3 * 4);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const unsigned v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        out += kAlphabet[(v >> 18) & 0x3F];
        out += kAlphabet[(v >> 12) & 0x3F];
        out += kAlphabet[(v >> 6) & 0x3F];
        out += kAlphabet[v & 0x3F];
    }
    // One byte left over fills two digits: 0x4D gives 19 and 16, hence "TQ==".
    if (length - i == 1) {
        const unsigned v = data[i] << 16;
        out += kAlphabet[(v >> 18) & 0x3F];
        out += kAlphabet[(v >> 12) & 0x3F];
        out += kPad;
        out += kPad;
    } else if (length - i == 2) {
        const unsigned v = (data[i] << 16) | (data[i + 1] << 8);
        out += kAlphabet[(v >> 18) & 0x3F];
        out += kAlphabet[(v >> 12) & 0x3F];
        out += kAlphabet[(v >> 6) & 0x3F];
        out += kPad;
    }
    if (outLength)
        *outLength = out.size();
    return out;
}

std::optional<SharingBytes> base64_decode(const char* characters, size_t count, size_t* outLength)
{
    static const std::array<unsigned char, 256> kTable = DecodeTable();
    if (!characters)
        return std::nullopt;
    // Filtering comes first because the multiple-of-4 check and the grouping count only the
    // characters kept.
    std::string valid;
    valid.reserve(count);
    for (size_t i = 0; i < count; ++i)
        if (kTable[static_cast<unsigned char>(characters[i])] != kInvalid)
            valid += characters[i];
    if (valid.empty() || valid.size() % 4 != 0)
        return std::nullopt;
    SharingBytes out;
    out.reserve(valid.size() / 4 * 3);
    for (size_t i = 0; i < valid.size(); i += 4) {
        unsigned v = 0;
        for (size_t k = 0; k < 4; ++k)
            v = (v << 6) | kTable[static_cast<unsigned char>(valid[i + k])];
        out.push_back(static_cast<unsigned char>(v >> 16));
        out.push_back(static_cast<unsigned char>(v >> 8));
        out.push_back(static_cast<unsigned char>(v));
    }
    // Cannot underflow, as the check above leaves at least 4 characters. "TQ==" decodes to 4D 00
    // 00, and the "=" in third place drops the last two bytes.
    const size_t last = valid.size() - 4;
    if (valid[last + 2] == kPad)
        out.resize(out.size() - 2);
    else if (valid[last + 3] == kPad)
        out.resize(out.size() - 1);
    if (outLength)
        *outLength = out.size();
    return out;
}
