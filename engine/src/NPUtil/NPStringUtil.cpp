#include "NPStringUtil.h"

#include <cstdint>

std::wstring NPStringUtil::UTF8ToUnicode(const std::string& bytes)
{
    std::wstring result;
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        const uint32_t b = static_cast<unsigned char>(bytes[i]);
        // Continuation bytes are taken as they come: only their low six bits
        // count, whatever their top bits say.
        if (b < 0x80) {
            result.push_back(static_cast<wchar_t>(b));
            i += 1;
        } else if ((b & 0xE0) == 0xC0 && i + 1 < n) {
            const uint32_t c1 = static_cast<unsigned char>(bytes[i + 1]);
            result.push_back(static_cast<wchar_t>(((b & 0x3F) << 6) | (c1 & 0x3F)));
            i += 2;
        } else if ((b & 0xF0) == 0xE0 && i + 2 < n) {
            const uint32_t c1 = static_cast<unsigned char>(bytes[i + 1]);
            const uint32_t c2 = static_cast<unsigned char>(bytes[i + 2]);
            result.push_back(static_cast<wchar_t>(((b & 0x0F) << 12) | ((c1 & 0x3F) << 6) | (c2 & 0x3F)));
            i += 3;
        } else {
            // Anything the wide form cannot hold (four-byte sequences and
            // beyond, stray or cut-off bytes) becomes one space and skips
            // the length its lead byte claims, six when it claims nothing.
            result.push_back(L' ');
            if ((b & 0xF8) == 0xF0)
                i += 4;
            else if ((b & 0xFC) == 0xF8)
                i += 5;
            else
                i += 6;
        }
    }
    return result;
}

std::string NPStringUtil::UnicodeToUTF8(const std::wstring& wide)
{
    std::string result;
    result.reserve(wide.size());
    for (wchar_t ch : wide) {
        const int32_t c = static_cast<int32_t>(ch);
        if (c <= 0x7F) {
            result.push_back(static_cast<char>(c & 0xFF));
        } else if (c < 0x800) {
            result.push_back(static_cast<char>(0xC0 | (c >> 6)));
            result.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            result.push_back(static_cast<char>(0xE0 | (c >> 12)));
            result.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
        // Characters beyond U+FFFF are dropped.
    }
    return result;
}

std::vector<std::string> NPStringUtil::Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type at = text.find(separator, start);
        if (at == std::string::npos)
            break;
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    if (start < text.size())
        parts.push_back(text.substr(start));
    return parts;
}
