#pragma once

#include <map>
#include <optional>
#include <string>

// The string helpers the sign-in page and the OAuth session use on URLs.
namespace URLExtend {

// Without leading and trailing white space and line breaks.
std::string trim(const std::string& text);

// Percent escapes removed, then every character but letters, digits and
// "-._~" escaped again; nullopt when the text is not UTF-8 afterwards.
std::optional<std::string> stringByEncodeUrl(const std::string& text);

// The key=value pieces after the first `separator`, split at "&", both sides
// percent-decoded; pieces without exactly one "=", with an empty key or not
// decodable are skipped, and a later key replaces an earlier one. Empty when
// the separator does not occur.
std::map<std::string, std::string> dictionaryByParseUrlFromSeparator(const std::string& text,
                                                                     const std::string& separator);

} // namespace URLExtend
