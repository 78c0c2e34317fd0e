/*
 * Formats log lines that pass the level check and hands them to a replaceable sink, or to standard
 * error when none is set.
 */
#include "FenwickLog.h"

#include <cstdarg>
#include <cstdio>
#include <utility>

int fenwick_login_level = 0;

namespace FenwickLog {

namespace {

std::function<void(const std::string&)>& Sink()
{
    // Built on first use, so it exists even for a line logged during static initialisation.
    static std::function<void(const std::string&)> sink;
    return sink;
}

} // namespace

void Write(int threshold, const char* format, ...)
{
    if (fenwick_login_level <= threshold)
        return;
    char line[1024];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 1023 characters and a zero.
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    if (Sink())
        Sink()(line);
    else
        std::fprintf(stderr, "%s\n", line);
}

void SetSink(std::function<void(const std::string&)> sink)
{
    Sink() = std::move(sink);
}

} // namespace FenwickLog
