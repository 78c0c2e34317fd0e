/*
 * Builds codec errors from printf-style arguments in a fixed stack buffer; text beyond 255
 * characters is cut off.
 */
#include "BriskDecodeException.h"

#include <cstdarg>
#include <cstdio>

namespace analyticsplover {

BriskDecodeException BriskDecodeException::Format(const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return BriskDecodeException(text);
}

} // namespace analyticsplover
