/*
 * Checks, measures and builds UTF-8 text, and percent-encodes it for URLs. Validation and counting
 * step through the text with one strict decoder, whose result is the distance to the next
 * character, or 0 for a malformed sequence. Nothing is kept between calls.
 */
#include "SharingText.h"

#include <cstdint>

namespace {

// Length of the UTF-8 sequence at text[i] and its code point; 0 when invalid.
size_t DecodeUtf8(const std::string& text, size_t i, uint32_t& cp)
{
    const auto b0 = static_cast<unsigned char>(text[i]);
    size_t len = 0;
    uint32_t min = 0;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // Callers keep i below text.size(), so the subtraction cannot wrap; a sequence cut off by the
    // end is refused before its bytes are read.
    if (text.size() - i < len)
        return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // min refuses overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must reach.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

} // namespace

bool SharingText::IsValidUtf8(const std::string& text)
{
    uint32_t cp = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t len = DecodeUtf8(text, i, cp);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

size_t SharingText::Utf16Length(const std::string& text)
{
    // Without this check a length of 0 in the loop below would leave i in place forever.
    if (!IsValidUtf8(text))
        return text.size();
    size_t units = 0;
    uint32_t cp = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t len = DecodeUtf8(text, i, cp);
        // U+1F600 takes 4 bytes here but a surrogate pair in UTF-16, so it counts 2.
        units += cp > 0xFFFF ? 2 : 1;
        i += len;
    }
    return units;
}

void SharingText::AppendUtf8(std::string& out, uint32_t cp)
{
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+20AC becomes E2 82 AC: the top 4 bits, then 6 and 6.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string SharingText::EscapeUrlArgument(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Unsigned, because a negative char would shift to an index outside kHex.
        const auto u = static_cast<unsigned char>(c);
        const bool unreserved = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                                u == '-' || u == '.' || u == '_' || u == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 0xF];
        }
    }
    return out;
}
