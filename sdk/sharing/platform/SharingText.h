#pragma once

#include <cstddef>
#include <string>

// Text helpers of the sharing SDKs, whose limits count characters as the
// phone does: UTF-16 code units.
namespace SharingText {

bool IsValidUtf8(const std::string& text);
// UTF-16 code units of valid UTF-8 text (a character above U+FFFF counts 2);
// text that is no valid UTF-8 counts one unit per byte.
size_t Utf16Length(const std::string& text);

// Appends a code point as UTF-8; surrogates and values above U+10FFFF become
// U+FFFD.
void AppendUtf8(std::string& out, uint32_t codePoint);

// Percent-encodes the UTF-8 bytes of everything but the unreserved characters
// of RFC 3986 (letters, digits, '-', '.', '_', '~').
std::string EscapeUrlArgument(const std::string& text);

} // namespace SharingText
