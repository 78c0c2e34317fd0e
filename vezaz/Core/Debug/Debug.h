#pragma once

#include <string>

// The engine's logging, assertion and named-timing interface. In Debug builds
// traces and failed assertions go to standard error; in every other build the
// calls return at once (callers still pass their messages and labels).
// An assertion never stops the program: code must not rely on it to end a
// bad path.
class Debug
{
public:
    static void EnableProfile(bool enable);
    static bool IsProfileEnabled();

    static void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void Assert(bool condition, const char* message);

    // A named timing span: Begin pushes a start time, End pops it and
    // reports the elapsed milliseconds under the label when profiling is on.
    static void TraceTimeBegin(int level, bool flag);
    static void TraceTimeEnd(const char* label, ...) __attribute__((format(printf, 1, 2)));

    // Bookkeeping of textures that have no file name (glyph atlases).
    static void AddNullNameTextureMap(unsigned int slot);
    static void AddNullNameTextureMapString(unsigned int slot, const std::string& text);
    static void EraseNullNameTextureMap(unsigned int slot);
    static void TraceNullNameTextureMap();

    // Tests read what was traced (Debug builds only; empty otherwise).
    static void SetCapture(bool capture);
    static std::string TakeCaptured();
};
