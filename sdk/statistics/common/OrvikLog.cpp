/*
 * Formats one message, cuts it to 1023 characters and writes it as a prefixed line to stderr.
 */
#include "OrvikLog.h"

#include <cstdarg>
#include <cstdio>

namespace OrvikLog {

void Write(const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    fprintf(stderr, "[Orvik] %s\n", line);
}

} // namespace OrvikLog
