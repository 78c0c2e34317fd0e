/*
 * Formats a printf-style message into a fixed stack buffer, cutting what does not fit, and prints
 * it with a newline.
 */
#include "v3oLog.h"

#include <cstdarg>
#include <cstdio>

extern "C" {
bool g_bLogOutput = true;
}

extern "C" void v3oLog(const char* format, ...)
{
    if (!format || !g_bLogOutput)
        return;
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    std::fprintf(stderr, "%s\n", text);
}
