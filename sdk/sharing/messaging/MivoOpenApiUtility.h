#pragma once

#include "SharingPlistValue.h"

#include <optional>
#include <string>

// How the messaging-app SDK reaches other apps (the URL dispatcher stands in
// for the phone's `canOpenURL:`/`openURL:`) and writes the base64 texts of
// its share URLs. A URL or text that is absent is an empty optional.
class MivoOpenApiUtility
{
public:
    static constexpr int kOpened = 0;
    static constexpr int kNotOpened = -1;

    static bool canOpenURL(const std::optional<std::string>& url);
    // 0 when the URL went to the app that holds its scheme, else -1. A URL no
    // app takes is logged without its query, which carries the user's ids.
    static int openURL(const std::optional<std::string>& url);

    static std::optional<std::string> base64EncodedStringWithData(const SharingBytes& data);
    static std::optional<std::string> base64EncodedStringWithUTF8String(const std::optional<std::string>& text);
    static std::optional<SharingBytes> dataWithBase64EncodedString(const std::optional<std::string>& text);
    // Nothing when decoding fails or the bytes are no UTF-8 text.
    static std::optional<std::string> UTF8StringWithBase64String(const std::optional<std::string>& text);
};
