/*
 * Formats messages and sends them to standard error, with one mutex-guarded state object behind
 * all the calls. Warnings and errors go through Report in every build and also reach the log file
 * when one is set; traces, failed assertions and timings go through Emit, which exists only under
 * LUMORA_DEBUG_TRACE. Both append to the capture buffer while capture is on. The mutex is not
 * recursive, so code that ends in Report or Emit must have released it first.
 */
#include "Debug.h"
#include "Log.h"

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <vector>

namespace {

// `lock` guards every other field here.
struct DebugState
{
    std::mutex lock;
    bool profile = false;
    bool capture = false;
    std::string captured;
    // Start times of the open spans, innermost last.
    std::vector<std::chrono::steady_clock::time_point> spans;
    std::map<unsigned int, std::string> nullNameTextures;
    std::FILE* log = nullptr; // warnings and errors, appended
};

DebugState& State()
{
    // Built on first use, so a call made during another file's static initialisation still finds a
    // constructed state.
    static DebugState state;
    return state;
}

std::string FormatV(const char* format, va_list args);

// A warning or an error: standard error and the log file, in every build.
void Report(const char* level, const char* format, va_list args)
{
    // Formatted before the lock is taken, which keeps the guarded section to the output itself.
    const std::string line = std::string(level) + ": " + FormatV(format, args);
    DebugState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.capture)
        s.captured += line + "\n";
    std::fprintf(stderr, "lumora: %s\n", line.c_str());
    if (s.log != nullptr) {
        char stamp[32] = "";
        const std::time_t now = std::time(nullptr);
        // If the local time can't be had, the stamp stays empty and the line is still written.
        std::tm local{};
        if (localtime_r(&now, &local) != nullptr)
            std::strftime(stamp, sizeof(stamp), "%Y-%m-%d %H:%M:%S", &local);
        std::fprintf(s.log, "%s %s\n", stamp, line.c_str());
        // Flushed per line, so that a later crash does not lose what was already reported.
        std::fflush(s.log);
    }
}

#ifdef LUMORA_DEBUG_TRACE
void Emit(const std::string& line)
{
    DebugState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.capture)
        s.captured += line + "\n";
    std::fprintf(stderr, "%s\n", line.c_str());
}

#endif

// Measures first, then prints: "abc" gives size 3, a buffer of 4 for the terminator, and a final
// resize to 3. A formatting failure returns the raw format text.
std::string FormatV(const char* format, va_list args)
{
    va_list copy;
    // Measuring uses up an argument list, so it runs on a copy and leaves `args` for the real
    // print.
    va_copy(copy, args);
    int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (size < 0)
        return format;
    std::string out(static_cast<size_t>(size) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(size));
    return out;
}

} // namespace

void Debug::EnableProfile(bool enable)
{
    std::lock_guard<std::mutex> guard(State().lock);
    State().profile = enable;
}

bool Debug::IsProfileEnabled()
{
    std::lock_guard<std::mutex> guard(State().lock);
    return State().profile;
}

void Debug::Trace(const char* format, ...)
{
#ifdef LUMORA_DEBUG_TRACE
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    std::string line = FormatV(format, args);
    va_end(args);
    Emit(line);
#else
    (void)format;
#endif
}

void Debug::Assert(bool condition, const char* message)
{
#ifdef LUMORA_DEBUG_TRACE
    if (!condition)
        Emit(std::string("[Assert] ") + (message ? message : ""));
#else
    (void)condition;
    (void)message;
#endif
}

void Debug::TraceTimeBegin(int level, bool flag)
{
    (void)level;
    (void)flag;
#ifdef LUMORA_DEBUG_TRACE
    std::lock_guard<std::mutex> guard(State().lock);
    // Pushed even while profiling is off, so that each TraceTimeEnd has its own start to pop.
    State().spans.push_back(std::chrono::steady_clock::now());
#endif
}

// Spans close in reverse order: after Begin, Begin, End, the label belongs to the second Begin. An
// End with no open span does nothing.
void Debug::TraceTimeEnd(const char* label, ...)
{
#ifdef LUMORA_DEBUG_TRACE
    std::chrono::steady_clock::time_point start;
    bool profile;
    {
        std::lock_guard<std::mutex> guard(State().lock);
        if (State().spans.empty())
            return;
        start = State().spans.back();
        // Popped before the profile and label checks, because an unreported span must still leave
        // the stack or the outer spans would get the wrong start.
        State().spans.pop_back();
        profile = State().profile;
    }
    // The lock is released by now, as Emit takes it again.
    if (!profile || !label)
        return;
    va_list args;
    va_start(args, label);
    std::string name = FormatV(label, args);
    va_end(args);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    Emit("[Time] " + name + " " + std::to_string(ms) + " ms");
#else
    (void)label;
#endif
}

void Debug::AddNullNameTextureMap(unsigned int slot)
{
#ifdef LUMORA_DEBUG_TRACE
    std::lock_guard<std::mutex> guard(State().lock);
    // Creates an empty entry for a new slot; text already stored for the slot is kept.
    State().nullNameTextures[slot];
#else
    (void)slot;
#endif
}

void Debug::AddNullNameTextureMapString(unsigned int slot, const std::string& text)
{
#ifdef LUMORA_DEBUG_TRACE
    std::lock_guard<std::mutex> guard(State().lock);
    // Appends, so several calls for one slot build up a single text.
    State().nullNameTextures[slot] += text;
#else
    (void)slot;
    (void)text;
#endif
}

void Debug::EraseNullNameTextureMap(unsigned int slot)
{
#ifdef LUMORA_DEBUG_TRACE
    std::lock_guard<std::mutex> guard(State().lock);
    State().nullNameTextures.erase(slot);
#else
    (void)slot;
#endif
}

void Debug::TraceNullNameTextureMap()
{
#ifdef LUMORA_DEBUG_TRACE
    // Printing works on a copy because Trace locks the same mutex through Emit.
    std::map<unsigned int, std::string> copy;
    {
        std::lock_guard<std::mutex> guard(State().lock);
        copy = State().nullNameTextures;
    }
    for (const auto& entry : copy)
        Trace("[Texture] unnamed slot %u: %s", entry.first, entry.second.c_str());
#endif
}

void Debug::SetCapture(bool capture)
{
    std::lock_guard<std::mutex> guard(State().lock);
    State().capture = capture;
    // Cleared when switching on and off alike: take the captured text before turning capture off.
    State().captured.clear();
}

std::string Debug::TakeCaptured()
{
    std::lock_guard<std::mutex> guard(State().lock);
    std::string out;
    // The swap leaves the buffer empty, so the next call returns only newer lines; capture itself
    // stays as it was.
    out.swap(State().captured);
    return out;
}

void Log::Warning(const char* format, ...)
{
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    Report("warning", format, args);
    va_end(args);
}

void Log::Error(const char* format, ...)
{
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    Report("error", format, args);
    va_end(args);
}

// The new file is opened before the old one is closed, so a failed open leaves the current log in
// use.
bool Log::SetFile(const std::string& path, std::string& error)
{
    std::FILE* file = nullptr;
    if (!path.empty()) {
        file = std::fopen(path.c_str(), "a");
        if (file == nullptr) {
            error = path + ": " + std::strerror(errno);
            return false;
        }
    }
    DebugState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.log != nullptr)
        std::fclose(s.log);
    s.log = file;
    return true;
}
