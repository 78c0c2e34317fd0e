#pragma once

extern "C" {

// The engine's log switch (initially true): while false, v3oLog writes
// nothing. The GM console turns it on and off.
extern bool g_bLogOutput;

// Writes one formatted line (at most 511 characters) to the platform log,
// which on Linux is standard error. Used by the sound layer for device
// errors; unlike Debug::Trace it is present in every build.
void v3oLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // extern "C"
