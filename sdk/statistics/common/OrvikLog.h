#pragma once

// The statistics SDK's log lines ("[ERROR]", "[WARN]" prefixes are part of
// the text). Standard error stands in for the platform log; never given
// secrets such as the cipher key.
namespace OrvikLog {

void Write(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace OrvikLog
