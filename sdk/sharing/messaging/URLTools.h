#pragma once

#include <optional>
#include <string>

#include "VarnholtParams.h"

class URLTools
{
public:
    // The URL with the text parameters appended in their order: "?" before
    // the first unless the URL already has a query, then "&". A value that
    // cannot be escaped (not UTF-8) leaves its pair out. nullopt without URL.
    static std::optional<std::string> GetURLWithParam(const std::optional<std::string>& url,
                                                      const VarnholtParams& params);
};
