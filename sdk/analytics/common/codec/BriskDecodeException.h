#pragma once

#include <stdexcept>
#include <string>

namespace analyticsplover {

// Base of the codec's errors; carries only its message.
class BriskException : public std::runtime_error
{
public:
    explicit BriskException(const std::string& what) : std::runtime_error(what) {}
};

// Every failure of the tag/type codec: malformed or oversized input on the
// reading side, an over-long string on the writing side.
class BriskDecodeException : public BriskException
{
public:
    explicit BriskDecodeException(const std::string& what) : BriskException(what) {}

    // printf-style construction for the codec's fixed message texts.
    static BriskDecodeException Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
};

} // namespace analyticsplover
