#pragma once

#include <map>
#include <optional>
#include <string>

// Builds the URLs the messaging app reads: "<scheme>://<host><path>?k=v&..."
// with keys and values written as they stand (the callers put only base64
// and plain words in them).
class MivoApiURLEncoder
{
public:
    using QueryItems = std::map<std::string, std::string>;

    // Nothing without a scheme, or when the text is no URL the system takes
    // (a character outside RFC 3986: blanks, controls, non-ASCII, quotes).
    static std::optional<std::string> urlWithScheme(const std::optional<std::string>& scheme,
                                                    const std::optional<std::string>& host,
                                                    const std::optional<std::string>& path,
                                                    const QueryItems& queryItem);

    // Whether every character may stand in a URL as it is.
    static bool IsUrlText(const std::string& text);
};
