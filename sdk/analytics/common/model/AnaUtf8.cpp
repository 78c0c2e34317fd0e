/*
 * Checks UTF-8 one sequence at a time: the lead byte fixes how many bytes follow and how far the
 * second may range.
 */
#include "AnaUtf8.h"

namespace AnaUtf8 {

bool IsValid(const std::string& bytes)
{
    size_t i = 0;
    const size_t n = bytes.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        size_t extra = 0;
        unsigned int low = 0x80, high = 0xBF; // bounds of the second byte
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            // E0 A0 80 is U+0800; a smaller second byte would be an overlong form.
            if (c == 0xE0)
                low = 0xA0;
            // ED A0 80 would be the surrogate U+D800.
            if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0)
                low = 0x90;
            // F4 8F BF BF is U+10FFFF, the last code point.
            if (c == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        // Cannot underflow, as i < n. A final E2 82 leaves 1 byte where 2 are needed.
        if (n - i - 1 < extra)
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            unsigned char next = static_cast<unsigned char>(bytes[i + k]);
            unsigned int lo = k == 1 ? low : 0x80, hi = k == 1 ? high : 0xBF;
            if (next < lo || next > hi)
                return false;
        }
        i += extra + 1;
    }
    return true;
}

std::optional<std::string> Text(const std::string& bytes)
{
    if (!IsValid(bytes))
        return std::nullopt;
    return bytes;
}

} // namespace AnaUtf8
