/*
 * Joins the parts into one string and checks the finished text, so a single unacceptable character
 * in any part rejects the whole URL. Nothing is escaped on the way.
 */
#include "MivoApiURLEncoder.h"

#include <cstring>

bool MivoApiURLEncoder::IsUrlText(const std::string& text)
{
    // Unreserved and reserved characters of RFC 3986, and "%" of escapes.
    static const char kAllowed[] = "-._~:/?#[]@!$&'()*+,;=%";
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        const bool alnum = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
        // strchr also finds the terminating zero of kAllowed, so a zero byte has to be ruled out
        // first.
        if (!alnum && (u == 0 || !std::strchr(kAllowed, u)))
            return false;
    }
    return true;
}

std::optional<std::string> MivoApiURLEncoder::urlWithScheme(const std::optional<std::string>& scheme,
                                                            const std::optional<std::string>& host,
                                                            const std::optional<std::string>& path,
                                                            const QueryItems& queryItem)
{
    if (!scheme || scheme->empty())
        return std::nullopt;
    std::string text = *scheme + "://" + host.value_or("") + path.value_or("");
    if (!queryItem.empty()) {
        text += '?';
        for (const auto& [key, value] : queryItem)
            text += key + "=" + value + "&";
        // Each pair leaves an "&" behind, so "?a=1&b=2&" becomes "?a=1&b=2" here. Without items
        // there is nothing to remove.
        text.pop_back();
    }
    if (!IsUrlText(text))
        return std::nullopt;
    return text;
}
