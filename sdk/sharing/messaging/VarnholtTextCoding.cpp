/*
 * Converts between the byte forms that requests and replies use. Reply bytes are taken as UTF-8
 * when they pass IsValidUTF8 and are otherwise converted from GB18030 with iconv. The percent
 * functions work byte by byte and use the same check, one on its input and the other on its
 * result, so text that is not UTF-8 gives nullopt instead of damaged output.
 */
#include "VarnholtTextCoding.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>

namespace VarnholtTextCoding {

namespace {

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

bool IsUnreserved(unsigned char c, const char* keptMarks)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    if (c == '-' || c == '.' || c == '_' || c == '~')
        return true;
    // strchr also finds the terminating zero of its string, so without the first test a zero byte
    // would count as a kept mark.
    return c != 0 && keptMarks && std::strchr(keptMarks, c) != nullptr;
}

// iconv_open signals failure with -1 and not null, so that is the value that must not be closed.
struct IconvHandle
{
    iconv_t handle;
    explicit IconvHandle(iconv_t h) : handle(h) {}
    ~IconvHandle()
    {
        if (handle != reinterpret_cast<iconv_t>(-1))
            iconv_close(handle);
    }
};

} // namespace

bool IsValidUTF8(const std::string& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        size_t extra = 0;
        uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        // The lead byte and its followers must fit in what is left: a three-byte lead with two
        // bytes remaining fails here, before anything past the end is read.
        if (n - i <= extra)
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values above the Unicode range.
        static const uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        // The bytes C0 80 decode to 0, below the two-byte minimum of 0x80, and are refused.
        if (code < kMinimum[extra] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return false;
        i += extra + 1;
    }
    return true;
}

std::optional<std::string> DecodeGB18030(const std::string& bytes)
{
    IconvHandle converter(iconv_open("UTF-8", "GB18030"));
    if (converter.handle == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string out;
    std::string input = bytes;
    char* in = input.data();
    size_t inLeft = input.size();
    char buffer[4096];
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof(buffer);
        const size_t result = iconv(converter.handle, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, sizeof(buffer) - outLeft);
        // E2BIG only means the buffer is full; the next round continues with an empty one. Invalid
        // or cut-off input fails the whole conversion.
        if (result == static_cast<size_t>(-1) && errno != E2BIG)
            return std::nullopt;
    }
    // A call without input flushes whatever the converter still holds.
    char* outPtr = buffer;
    size_t outLeft = sizeof(buffer);
    if (iconv(converter.handle, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1))
        return std::nullopt;
    out.append(buffer, sizeof(buffer) - outLeft);
    return out;
}

std::optional<std::string> DecodeReplyText(const std::string& bytes)
{
    // UTF-8 goes first, so bytes valid in both encodings are read as UTF-8.
    if (IsValidUTF8(bytes))
        return bytes;
    return DecodeGB18030(bytes);
}

std::optional<std::string> PercentEscape(const std::string& text, const char* keptMarks)
{
    if (!IsValidUTF8(text))
        return std::nullopt;
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c, keptMarks)) {
            out += ch;
        } else {
            out += '%';
            // High half first: byte 0xE4 becomes "%E4".
            out += kDigits[c >> 4];
            out += kDigits[c & 0xF];
        }
    }
    return out;
}

std::optional<std::string> PercentDecode(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A '%' without two hex digits after it is kept as text: "%41" gives "A", while "%4" and
        // "%zz" stay unchanged.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    // Checked at the end because one character may be spread over several escapes.
    if (!IsValidUTF8(out))
        return std::nullopt;
    return out;
}

} // namespace VarnholtTextCoding
