#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

// The parts of a URL that opened the host: scheme, host and path as the URL
// has them, and the query split at "&" into key/value pairs at the first "="
// of each piece, without percent-decoding (pieces without "=" are skipped; a
// later key replaces an earlier one).
class MivoApiURLDecoder
{
public:
    // Nothing for an absent URL or a text without a scheme.
    static std::unique_ptr<MivoApiURLDecoder> decoderWithUrl(const std::optional<std::string>& url);

    std::string scheme;
    std::optional<std::string> host;
    std::string path;
    std::map<std::string, std::string> queryItem;
};
