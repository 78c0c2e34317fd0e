/*
 * Formats a message into a fixed buffer and prints it; text beyond 511 characters is cut.
 */
#include "AnaLog.h"

#include <cstdarg>
#include <cstdio>

namespace AnaLog {

void Write(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    std::fprintf(stderr, "[analytics] %s\n", text);
}

} // namespace AnaLog
