/*
 * Splits, formats, trims and copies text without keeping state between calls. NumberFormat takes
 * its separator through GetTranslation, and BalanceText builds on it. Copies into fixed buffers
 * cut what does not fit: StrCopy and WStrCopy share BoundedCopy, which counts array elements,
 * while CopyUtf8Field goes through Utf8Prefix so that no multi-byte character is split.
 */
#include "StringHelper.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Debug.h"
#include "GameHelper.h"

namespace Lumora {

void SplitString(const std::string& text, char separator, std::vector<std::string>& out, int maxSplits)
{
    size_t start = 0;
    int pieces = 0;
    while (start < text.size()) {
        const size_t position = text.find(separator, start);
        if (position == std::string::npos)
            break;
        out.push_back(text.substr(start, position - start));
        start = position + 1;
        if (maxSplits > 0 && ++pieces == maxSplits)
            break;
    }
    // start is still 0 only when no separator was found. With maxSplits 1, "a,b,c" gives "a" and
    // then "b,c" here.
    if (start > 0)
        out.push_back(text.substr(start));
}

std::string IntToStringEx(int n, int width)
{
    char text[32];
    // The clamp to 20 keeps the text within the buffer. A minus sign counts towards the width: -5
    // at width 4 gives "-005".
    std::snprintf(text, sizeof(text), "%0*d", width < 0 ? 0 : (width > 20 ? 20 : width), n);
    return text;
}

} // namespace Lumora

namespace Lumora {

namespace {

template <class Char>
bool BoundedCopy(Char* dst, int size, const Char* src, const char* badArguments)
{
    if (dst == nullptr || src == nullptr || size <= 0) {
        Debug::Assert(false, badArguments);
        return false;
    }
    int i = 0;
    for (; i < size && src[i] != Char(0); ++i)
        dst[i] = src[i];
    // i reaches size only when no terminator was met in time, so the last copied character gives
    // way to one: "abcd" with size 4 becomes "abc". A cut copy still returns true.
    if (i == size) {
        Debug::Assert(false, "StrCopy not enough!!");
        dst[size - 1] = Char(0);
    } else {
        dst[i] = Char(0);
    }
    return true;
}

} // namespace

std::string NumberFormat(int n)
{
    if (n <= 0)
        return "0";
    std::string separator = GetTranslation(kNumberGroupSeparatorKey);
    if (separator.empty())
        separator = ",";
    char group[16];
    std::snprintf(group, sizeof(group), n < 1000 ? "%d" : "%03d", n % 1000);
    std::string text = group;
    // Groups are added from the lowest up, and only the topmost, where n is below 1000, goes
    // unpadded: 1002003 yields "003", "002" and "1", joined as "1,002,003".
    for (n /= 1000; n > 0; n /= 1000) {
        std::snprintf(group, sizeof(group), n < 1000 ? "%d" : "%03d", n % 1000);
        text.insert(0, std::string(group) + separator);
    }
    return text;
}

std::string BalanceText(int amount, int shownBelow)
{
    // With shownBelow 1000, 999 gives "999" and 1000 gives "999+".
    return amount < shownBelow ? NumberFormat(amount) : NumberFormat(shownBelow - 1) + "+";
}

std::string RankingText(float hundredths)
{
    // The negated test also catches NaN, which must not reach the conversion to int.
    if (!(hundredths > 0.0f))
        return "-";
    // The fraction is dropped: 1234 gives "12%", and anything below 100 gives "0%".
    return std::to_string(int(hundredths * 0.01f)) + "%";
}

std::string CountText(int n)
{
    return "X" + std::to_string(n);
}

std::string DecimalToBinaryStr(const std::string& text)
{
    std::string digits;
    // Character i of the result is bit i of the value: 6 gives "011".
    for (int value = std::atoi(text.c_str()); value > 0; value /= 2)
        digits += value % 2 == 1 ? '1' : '0';
    return digits;
}

std::string GetString(const char* text)
{
    return text != nullptr ? text : "";
}

int replace_string(std::string& text, const std::string& from, const std::string& to)
{
    if (from.empty())
        return 0;
    int count = 0;
    // Searching on from behind the inserted text lets the loop end even when to contains from.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
        ++count;
    }
    return count;
}

bool charArrReplace(const char* src, char* dst, size_t dstSize, const char* pattern, const char* replacement)
{
    if (dst == nullptr || dstSize == 0)
        return false;
    // dst is emptied before src is read, so src must not be the same buffer.
    dst[0] = '\0';
    if (src == nullptr)
        return false;
    std::string result = src;
    // A null or empty pattern leaves the text as it is; a null replacement deletes the matches.
    if (pattern != nullptr && pattern[0] != '\0')
        replace_string(result, pattern, replacement != nullptr ? replacement : "");
    const size_t kept = std::min(result.size(), dstSize - 1);
    std::memcpy(dst, result.data(), kept);
    dst[kept] = '\0';
    return kept == result.size();
}

void MemCopy(void* dst, const void* src, int n)
{
    if (dst == nullptr || src == nullptr || n <= 0) {
        Debug::Assert(false, "MemCopy error!!");
        return;
    }
    std::memcpy(dst, src, static_cast<size_t>(n));
}

bool StrCopy(char* dst, int size, const char* src)
{
    return BoundedCopy(dst, size, src, "StrCopy error!!");
}

bool WStrCopy(wchar_t* dst, int count, const wchar_t* src)
{
    return BoundedCopy(dst, count, src, "WStrCopy error!!");
}

std::string Utf8Prefix(const std::string& text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    // cut is the index of the first byte left out; it is valid because the text is longer than
    // maxBytes.
    size_t cut = maxBytes;
    auto byte = [&text](size_t at) { return static_cast<unsigned char>(text[at]); };
    // The first byte left out continues a character (10xxxxxx): find that
    // character's lead byte; it is dropped when it does not end before the
    // cut. A stray continuation byte counts as a character of its own.
    if ((byte(cut) & 0xC0) == 0x80) {
        // Three steps back suffice, as a UTF-8 character has at most four bytes.
        for (size_t back = 1; back <= 3 && back <= cut; ++back) {
            const unsigned char c = byte(cut - back);
            if ((c & 0xC0) == 0x80)
                continue;
            if ((c & 0xC0) == 0xC0) {
                // The lead byte's high bits give the length. For "a" plus a two-byte character and
                // maxBytes 2, the lead is found at back 1, and 1 < 2 moves the cut to 1, leaving
                // "a".
                const size_t length = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
                if (back < length)
                    cut -= back;
            }
            break;
        }
    }
    return text.substr(0, cut);
}

void CopyUtf8Field(char* dst, size_t size, const std::string& text)
{
    if (dst == nullptr || size == 0)
        return;
    const std::string fitted = Utf8Prefix(text, size - 1);
    std::memcpy(dst, fitted.data(), fitted.size());
    // The prefix has at most size - 1 bytes, so at least one zero is written and the field is
    // terminated.
    std::memset(dst + fitted.size(), 0, size - fitted.size());
}

void TrimString(std::string& text)
{
    // isspace is undefined for negative values, hence the cast for bytes above 127.
    auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    size_t end = text.size();
    while (end > 0 && space(text[end - 1]))
        --end;
    size_t begin = 0;
    // Stopping at end leaves an empty range for a text of white space only.
    while (begin < end && space(text[begin]))
        ++begin;
    text = text.substr(begin, end - begin);
}

std::string checkHttpHead(const std::string& url)
{
    static const char kHttp[] = "http://";
    static const char kHttps[] = "https://";
    // sizeof counts the terminator, hence the - 1. A url shorter than the prefix simply compares
    // unequal.
    if (url.compare(0, sizeof(kHttp) - 1, kHttp) == 0 || url.compare(0, sizeof(kHttps) - 1, kHttps) == 0)
        return url;
    return kHttp + url;
}

} // namespace Lumora
