#pragma once

#include <optional>
#include <string>

namespace AnaUtf8 {

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates
// or code points above U+10FFFF).
bool IsValid(const std::string& bytes);

// The bytes as text, or nothing when they are not valid UTF-8.
std::optional<std::string> Text(const std::string& bytes);

} // namespace AnaUtf8
