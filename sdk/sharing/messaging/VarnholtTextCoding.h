#pragma once

#include <optional>
#include <string>

// Text forms of the open API: UTF-8 checks, GB 18030 replies and the percent
// escaping of URL parts.
namespace VarnholtTextCoding {

bool IsValidUTF8(const std::string& bytes);

// GB 18030 bytes as UTF-8 (glibc's iconv); nullopt when they are not
// GB 18030.
std::optional<std::string> DecodeGB18030(const std::string& bytes);

// A reply body as UTF-8 text: as it is when valid UTF-8, else read as
// GB 18030; nullopt when it is neither.
std::optional<std::string> DecodeReplyText(const std::string& bytes);

// Characters kept as they are besides letters, digits and "-._~".
// The request's escape set ("!*'();:@&=+$,/?%#[]") leaves no others.
constexpr const char* kRequestKeptMarks = "";
// The URL tool's set holds a typographic apostrophe in place of the plain
// one and no "@", so these two stay unescaped there.
constexpr const char* kURLToolsKeptMarks = "'@";

// Percent-escapes every byte of UTF-8 text except letters, digits, "-._~"
// and `keptMarks`, with upper-case hexadecimal digits. nullopt when the text
// is not valid UTF-8 (the platform's escaping fails on it).
std::optional<std::string> PercentEscape(const std::string& text, const char* keptMarks = kRequestKeptMarks);

// Replaces every "%XX" by its byte; a '%' not followed by two hexadecimal
// digits stays. nullopt when the result is not valid UTF-8.
std::optional<std::string> PercentDecode(const std::string& text);

} // namespace VarnholtTextCoding
