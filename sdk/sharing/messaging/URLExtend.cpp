/*
 * Cleans and takes apart URL text, leaving the percent coding itself to VarnholtTextCoding. The
 * functions keep no state, and failure comes back as an empty string, nullopt or an empty map.
 */
#include "URLExtend.h"

#include "VarnholtTextCoding.h"

namespace URLExtend {

std::string trim(const std::string& text)
{
    static const char* const kSpace = " \t\n\r\f\v";
    const size_t start = text.find_first_not_of(kSpace);
    if (start == std::string::npos)
        return std::string();
    const size_t end = text.find_last_not_of(kSpace);
    return text.substr(start, end - start + 1);
}

std::optional<std::string> stringByEncodeUrl(const std::string& text)
{
    // Decoding first keeps text that is already escaped from being escaped twice: "a%20b" becomes
    // "a b" and then "a%20b" again, not "a%2520b".
    const std::optional<std::string> plain = VarnholtTextCoding::PercentDecode(text);
    if (!plain)
        return std::nullopt;
    return VarnholtTextCoding::PercentEscape(*plain);
}

std::map<std::string, std::string> dictionaryByParseUrlFromSeparator(const std::string& text,
                                                                     const std::string& separator)
{
    std::map<std::string, std::string> entries;
    // An empty separator would match at position 0, so it is treated as not found.
    const size_t at = separator.empty() ? std::string::npos : text.find(separator);
    if (at == std::string::npos)
        return entries;
    const std::string rest = text.substr(at + separator.size());
    size_t start = 0;
    for (;;) {
        const size_t end = rest.find('&', start);
        const std::string piece = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const size_t eq = piece.find('=');
        if (eq != std::string::npos && eq > 0 && piece.find('=', eq + 1) == std::string::npos) {
            // Decoding comes after the splitting, so an escaped "%26" or "%3D" inside a value
            // stays data and does not cut the piece.
            const auto key = VarnholtTextCoding::PercentDecode(piece.substr(0, eq));
            const auto value = VarnholtTextCoding::PercentDecode(piece.substr(eq + 1));
            if (key && value)
                entries[*key] = *value;
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return entries;
}

} // namespace URLExtend
