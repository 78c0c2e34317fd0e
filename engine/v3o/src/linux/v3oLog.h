#pragma once

extern "C" {

// Writes one formatted line (at most 511 characters) to the platform log,
// which on Linux is standard error. Used by the sound layer for device
// errors; unlike Debug::Trace it is present in every build.
void v3oLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // extern "C"
