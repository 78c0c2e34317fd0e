#pragma once

#include <functional>
#include <string>

// How much the account-login SDK writes to the platform log. A line prints
// only when this level exceeds the line's threshold; it starts at 0, so the
// SDK stays silent unless the host raises it.
extern int fenwick_login_level;

// The SDK's log lines: each begins with the method name and source line
// ("%s(%d)"), then the text. Secrets (keys, tickets, session bytes) are never
// passed here; callers print their length instead.
namespace FenwickLog {

void Write(int threshold, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Tests read the lines that printed: with a sink set, lines go to it instead
// of standard error. An empty function restores standard error.
void SetSink(std::function<void(const std::string&)> sink);

} // namespace FenwickLog

#define FENWICK_LOG(threshold, format, ...)                                                                            \
    FenwickLog::Write((threshold), "%s(%d)" format, __func__, __LINE__, ##__VA_ARGS__)
