#pragma once

#include "SharingPlistValue.h"

#include <cstddef>
#include <optional>
#include <string>

// Base64 of RFC 4648 with its standard alphabet ("+", "/") and "=" padding,
// without line breaks, as the messaging app reads the values of a share URL.

// The text of `length` bytes; `outLength`, when given, gets its character
// count. Nothing only when memory runs out.
std::optional<std::string> base64_encode(const unsigned char* data, size_t length, size_t* outLength = nullptr);

// The bytes of `count` characters. Characters outside the alphabet are
// skipped wherever they stand (so blanks and line breaks do no harm); "="
// counts as a zero digit. Nothing when no valid character is left or their
// number is no multiple of 4. The padding of the last group drops its 1 or
// 2 filler bytes. `outLength`, when given, gets the byte count.
std::optional<SharingBytes> base64_decode(const char* characters, size_t count, size_t* outLength = nullptr);
