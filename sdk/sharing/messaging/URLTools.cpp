/*
 * Appends text parameters to a URL in a single pass, escaping each value as it goes.
 */
#include "URLTools.h"

#include "VarnholtTextCoding.h"

std::optional<std::string> URLTools::GetURLWithParam(const std::optional<std::string>& url,
                                                     const VarnholtParams& params)
{
    if (!url)
        return std::nullopt;
    std::string out = *url;
    const size_t fragment = out.find('#');
    const size_t query = out.find('?');
    bool first = query == std::string::npos || (fragment != std::string::npos && query > fragment);
    for (const auto& entry : params) {
        // Only string values are written. `first` changes only once a pair is really appended, so
        // a skipped entry does not use up the "?" and the next pair still gets it.
        const std::string* text = std::get_if<std::string>(&entry.second);
        if (!text)
            continue;
        const std::optional<std::string> escaped =
            VarnholtTextCoding::PercentEscape(*text, VarnholtTextCoding::kURLToolsKeptMarks);
        if (!escaped)
            continue;
        out += first ? '?' : '&';
        first = false;
        out += entry.first + "=" + *escaped;
    }
    return out;
}
