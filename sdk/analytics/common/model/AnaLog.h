#pragma once

// The analytics SDK's few log lines (standard error stands in for the
// platform log). Never given secrets.
namespace AnaLog {

void Write(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace AnaLog
