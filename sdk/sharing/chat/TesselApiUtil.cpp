/*
 * Builds and tests the URLs by which the app and the chat app open each other, and supplies
 * helpers for versions, property lists and text escaping. An absent app id or absent data gives an
 * empty result instead of an error, and callers pass that on as false or nothing. The functions
 * keep no state, but the version and installation queries ask the pasteboard or the URL dispatcher
 * at each call.
 */
#include "TesselApiUtil.h"

#include "SharingDevice.h"
#include "SharingPasteboard.h"
#include "SharingPropertyList.h"
#include "SharingText.h"
#include "SharingUrlDispatcher.h"

#include <cctype>
#include <cstring>

namespace {

const char* const kRouteFormat = "vellum://app/";
const char* const kApiSupportUrl = "tessel://";
const char* const kVersionPasteboard = "tessel_sdk_infomation";
const char* const kUtilContentType = "content";

// Returns 0 to 15 in either letter case, or -1, which the decoder below takes as a broken escape.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

TesselText TesselApiUtil::getTesselUrl(const TesselText& appId)
{
    if (!appId)
        return std::nullopt;
    return std::string(kRouteFormat) + *appId + "/";
}

TesselText TesselApiUtil::getTesselUrl(const TesselText& appId, const TesselText& extraUrl)
{
    // Without extra text the base URL is returned alone. The extra is appended as given, so
    // callers escape its arguments beforehand.
    TesselText base = getTesselUrl(appId);
    if (base && extraUrl)
        *base += *extraUrl;
    return base;
}

TesselText TesselApiUtil::getAppUrl(const TesselText& appId)
{
    if (!appId)
        return std::nullopt;
    return *appId + "://";
}

bool TesselApiUtil::isAppOpenUrl(const std::string& url, const TesselText& appId)
{
    if (!appId)
        return false;
    const std::string prefix = *appId + "://";
    return url.compare(0, prefix.size(), prefix) == 0;
}

bool TesselApiUtil::isAppInstalled(const TesselText& appId)
{
    const TesselText url = getAppUrl(appId);
    return url && SharingUrlDispatcher::canOpenURL(*url);
}

bool TesselApiUtil::launchApp(const TesselText& appId)
{
    const TesselText url = getAppUrl(appId);
    return url && SharingUrlDispatcher::openURL(*url);
}

TesselText TesselApiUtil::getAppUrlWithPlatformId(const TesselText& appId)
{
    if (!appId)
        return std::nullopt;
    return *appId + "://platformId=tessel";
}

bool TesselApiUtil::isTesselAppSupportApi()
{
    return SharingUrlDispatcher::canOpenURL(kApiSupportUrl);
}

TesselText TesselApiUtil::internal_getSDKVersion()
{
    auto board = SharingPasteboard::pasteboardWithName(kVersionPasteboard, false);
    if (!board)
        return std::nullopt;
    const auto plist = propertyListFromData(board->dataForPasteboardType(kUtilContentType));
    // A missing board, unreadable data, an absent key or a version that is not a string all give
    // nothing.
    const SharingPlistValue* version = plist ? plist->find("version") : nullptr;
    if (!version || !version->asString())
        return std::nullopt;
    return *version->asString();
}

std::string TesselApiUtil::getSDKVersion()
{
    if (TesselText version = internal_getSDKVersion())
        return *version;
    // With no version published, a chat app that answers its URL scheme counts as "1.0"; if it
    // does not answer, the text is empty.
    return isTesselAppSupportApi() ? "1.0" : "";
}

bool TesselApiUtil::is2xScreen()
{
    // The test is exact, so a scale of 3.0 does not count as 2x.
    return SharingDevice::screenScale() == 2.0;
}

std::optional<SharingPlistValue> TesselApiUtil::propertyListFromData(const std::optional<SharingBytes>& data)
{
    if (!data)
        return std::nullopt;
    return SharingPropertyList::Read(*data);
}

std::optional<SharingBytes> TesselApiUtil::dataFromPropertyList(const std::optional<SharingPlistValue>& plist)
{
    if (!plist)
        return std::nullopt;
    return SharingPropertyList::WriteBinary(*plist);
}

std::string TesselApiUtil::stringByEscapingForURLArgumentOnly(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    // Reserved URL characters and '%' stay, so existing escapes are not escaped twice: "a b%20#"
    // becomes "a%20b%20%23".
    static const char* const kKept = ";/?:@=&$-_.+!*'(),%";
    std::string out;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // strchr would also find the string's terminating zero, so a zero byte is excluded first
        // and comes out as "%00". Bytes from 0x80 up are escaped one by one.
        if ((u < 0x80 && std::isalnum(u)) || (c != '\0' && std::strchr(kKept, c))) {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 0xF];
        }
    }
    return out;
}

TesselText TesselApiUtil::stringByEncodeByJsonAndUrlEncode(const std::string& text)
{
    // The first pass turns '+' into a space and "\x" into '%', and the second decodes the escapes:
    // "\x41+b" becomes "%41 b", then "A b". In this order an escaped "%2B" still comes out as a
    // real '+'.
    std::string escaped;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            escaped += ' ';
        } else if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
            escaped += '%';
            ++i;
        } else {
            escaped += text[i];
        }
    }
    std::string out;
    for (size_t i = 0; i < escaped.size(); ++i) {
        if (escaped[i] != '%') {
            out += escaped[i];
            continue;
        }
        const int hi = i + 1 < escaped.size() ? HexDigit(escaped[i + 1]) : -1;
        const int lo = i + 2 < escaped.size() ? HexDigit(escaped[i + 2]) : -1;
        // One bad or cut-off escape, such as "%4" at the end, rejects the whole text.
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    // Escapes can form arbitrary bytes, so the result is checked after decoding: "%FF" alone gives
    // nothing.
    if (!SharingText::IsValidUtf8(out))
        return std::nullopt;
    return out;
}
