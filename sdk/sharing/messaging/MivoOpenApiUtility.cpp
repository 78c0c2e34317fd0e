/*
 * Opens URLs through SharingUrlDispatcher and converts base64 texts to and from bytes. openURL
 * asks canOpenURL first, so a refused URL is logged and not passed on. The decoding methods build
 * on one another, and an absent input gives false, kNotOpened or an empty optional.
 */
#include "MivoOpenApiUtility.h"

#include "MivoBase64.h"
#include "SharingText.h"
#include "SharingUrlDispatcher.h"
#include "VarnholtLog.h"

namespace {

// The URL up to its query or fragment.
std::string WithoutQuery(const std::string& url)
{
    return url.substr(0, url.find_first_of("?#"));
}

} // namespace

bool MivoOpenApiUtility::canOpenURL(const std::optional<std::string>& url)
{
    return url && SharingUrlDispatcher::canOpenURL(*url);
}

int MivoOpenApiUtility::openURL(const std::optional<std::string>& url)
{
    if (!url)
        return kNotOpened;
    if (!canOpenURL(url)) {
        MivoApiLog(__FILE__, __LINE__, "unable to open url:%s", WithoutQuery(*url).c_str());
        return kNotOpened;
    }
    return SharingUrlDispatcher::openURL(*url) ? kOpened : kNotOpened;
}

std::optional<std::string> MivoOpenApiUtility::base64EncodedStringWithData(const SharingBytes& data)
{
    return base64_encode(data.data(), data.size());
}

std::optional<std::string> MivoOpenApiUtility::base64EncodedStringWithUTF8String(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    return base64_encode(reinterpret_cast<const unsigned char*>(text->data()), text->size());
}

std::optional<SharingBytes> MivoOpenApiUtility::dataWithBase64EncodedString(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    return base64_decode(text->data(), text->size());
}

std::optional<std::string> MivoOpenApiUtility::UTF8StringWithBase64String(const std::optional<std::string>& text)
{
    // An absent text and a failed decoding both arrive here as an empty optional.
    const std::optional<SharingBytes> bytes = dataWithBase64EncodedString(text);
    if (!bytes)
        return std::nullopt;
    std::string decoded(bytes->begin(), bytes->end());
    // "/w==" decodes to the single byte FF, which is no UTF-8, so the result is nothing.
    if (!SharingText::IsValidUtf8(decoded))
        return std::nullopt;
    return decoded;
}
