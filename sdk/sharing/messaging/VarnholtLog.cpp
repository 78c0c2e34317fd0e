/*
 * Writes log lines to standard error and a private file, and keeps the latest in memory. Write and
 * MivoApiLog both end in WriteLine, which masks secrets before the text goes anywhere. The file is
 * opened by the first line that needs it, after TrimLog has shortened an oversized one, and stays
 * open in a shared static until Reset. If it cannot be opened, the other two outputs still get the
 * line.
 */
#include "VarnholtLog.h"

#include "LinuxPaths.h"
#include "SdkClock.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kKeptLines = 256;
constexpr size_t kComponentBuffer = 64;
constexpr mode_t kLogFileMode = 0600;

// Parameter names whose values are secrets wherever they show up.
constexpr const char* kSecretNames[] = {"access_token", "encrytoken", "pay_token", "token_key", "skey", "token", "key"};

std::vector<std::string>& Kept()
{
    static std::vector<std::string> lines;
    return lines;
}

// The log file of the process; stays open once opened.
FILE*& LogFile()
{
    static FILE* file = nullptr;
    return file;
}

// Holds 63 characters and the terminator. A path without a last component leaves the previous text
// in place.
char g_component[kComponentBuffer] = {0};

bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

struct LocalTime
{
    std::tm tm{};
    int millisecond = 0;
};

LocalTime Now()
{
    const double now = SdkClock::SharedNow();
    const double whole = std::floor(now);
    LocalTime result;
    const std::time_t seconds = static_cast<std::time_t>(whole);
    localtime_r(&seconds, &result.tm);
    // Flooring leaves a fraction from 0 up to 1, even for negative times; a fraction of 0.25 gives
    // 250000 and then 250.
    result.millisecond = static_cast<int>((now - whole) * 1000000.0) / 1000;
    return result;
}

std::string Stamp(const LocalTime& t)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.4d-%.2d-%.2d:%.2d:%.2d:%.2d:%.3d", t.tm.tm_year + 1900, t.tm.tm_mon + 1,
                  t.tm.tm_mday, t.tm.tm_hour, t.tm.tm_min, t.tm.tm_sec, t.millisecond);
    return text;
}

FILE* OpenForWriting(const std::string& path, int flags)
{
    // The mode counts just for a file that open creates, so an existing one needs the fchmod
    // below.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, kLogFileMode);
    if (fd < 0)
        return nullptr;
    // A log left by an older build may be readable by others.
    ::fchmod(fd, kLogFileMode);
    FILE* file = ::fdopen(fd, "a");
    // fdopen takes over the descriptor when it succeeds; when it fails, the descriptor is still
    // ours to close.
    if (!file)
        ::close(fd);
    return file;
}

// Cuts a log above the cap to its last kKeptBytes: the tail is copied to the
// temporary file, which then replaces the log in one rename.
void TrimLog()
{
    using namespace VarnholtLog;
    struct stat info{};
    // A missing log ends here too, and one of exactly kTrimAboveBytes is left whole.
    if (::stat(LogPath().c_str(), &info) != 0 || static_cast<size_t>(info.st_size) <= kTrimAboveBytes)
        return;
    FILE* temp = OpenForWriting(TempLogPath(), O_TRUNC);
    FILE* log = std::fopen(LogPath().c_str(), "rbe");
    if (!temp || !log) {
        if (temp)
            std::fclose(temp);
        if (log)
            std::fclose(log);
        ::unlink(TempLogPath().c_str());
        return;
    }
    // A log of 1500000 bytes is read from 975712, which leaves its last 524288. The cut may fall
    // inside a line.
    bool copied = std::fseek(log, static_cast<long>(info.st_size) - static_cast<long>(kKeptBytes), SEEK_SET) == 0;
    char chunk[kCopyChunkBytes];
    while (copied) {
        const size_t got = std::fread(chunk, 1, sizeof chunk, log);
        if (got > 0 && std::fwrite(chunk, 1, got, temp) != got)
            copied = false;
        // A short read means the end of the file or an error, and ferror tells which.
        if (got < sizeof chunk) {
            copied = copied && !std::ferror(log);
            break;
        }
    }
    std::fclose(log);
    // fclose stands first so that it runs even after a failed copy; it also flushes, so a full
    // disk may show up just here.
    copied = std::fclose(temp) == 0 && copied;
    // On failure the old log stays as it was and the partial copy is removed.
    if (!copied || ::rename(TempLogPath().c_str(), LogPath().c_str()) != 0)
        ::unlink(TempLogPath().c_str());
}

// Opens the log at the first line of the process; false while it cannot be
// opened (the next line tries again).
bool EnsureLogOpen()
{
    using namespace VarnholtLog;
    FILE*& file = LogFile();
    if (file)
        return true;
    if (!LinuxPaths::MakeDirs(DocumentsDir(), 0700))
        return false;
    // Must come before the open: the rename puts a new file at the path, and a stream opened
    // earlier would go on writing to the replaced one.
    TrimLog();
    file = OpenForWriting(LogPath(), O_APPEND);
    if (!file)
        return false;
    const LocalTime t = Now();
    std::fprintf(file, "\n\n\n\n\n********** BEGIN LOG ON %04d-%02d-%02d %02d:%02d:%02d **********\n", t.tm.tm_year + 1900,
                 t.tm.tm_mon + 1, t.tm.tm_mday, t.tm.tm_hour, t.tm.tm_min, t.tm.tm_sec);
    std::fflush(file);
    return true;
}

void WriteLine(const char* path, int line, const std::string& message)
{
    // Masked once at the top, so the terminal, the file and the kept lines get the same text.
    const std::string text = VarnholtLog::Scrub(message);
    std::string position;
    // The call also fills g_component, which the next line reads; a null path gives 0 and no
    // position.
    if (MivoApiGetLastPathComponent(path) >= 1)
        position = std::string(g_component) + ":" + std::to_string(line) + " ";
    const std::string stamp = Stamp(Now());
    std::fprintf(stderr, "%s -MIVOAPI- %s%s\n", stamp.c_str(), position.c_str(), text.c_str());
    if (EnsureLogOpen()) {
        std::fprintf(LogFile(), "%s-MIVOAPI- %s%s\n", stamp.c_str(), position.c_str(), text.c_str());
        // Flushed line by line so that a crash does not lose what was just logged.
        std::fflush(LogFile());
    }
    auto& lines = Kept();
    // The oldest line makes room, which holds the list at kKeptLines.
    if (lines.size() >= kKeptLines)
        lines.erase(lines.begin());
    lines.push_back(text);
}

} // namespace

namespace VarnholtLog {

void Write(const std::string& line)
{
    WriteLine(nullptr, 0, line);
}

const std::vector<std::string>& Lines()
{
    return Kept();
}

void Reset()
{
    Kept().clear();
    if (LogFile()) {
        std::fclose(LogFile());
        LogFile() = nullptr;
    }
}

std::string DocumentsDir()
{
    return LinuxPaths::Join(LinuxPaths::UserDir(), kDocumentsFolder);
}

std::string LogPath()
{
    return LinuxPaths::Join(DocumentsDir(), kLogFileName);
}

std::string TempLogPath()
{
    return LinuxPaths::Join(DocumentsDir(), kTempFileName);
}

// Walks the line once, copying characters until a secret name starts, then copies name and
// separator and masks the value: "uri?token=abc&x=1" becomes "uri?token=***&x=1".
std::string Scrub(const std::string& line)
{
    std::string out;
    out.reserve(line.size());
    size_t i = 0;
    while (i < line.size()) {
        size_t valueStart = std::string::npos;
        size_t valueEnd = std::string::npos;
        // A name counts just at the start of a word, so "monkey=1" is not taken for "key".
        if (i == 0 || !IsNameChar(line[i - 1])) {
            for (const char* name : kSecretNames) {
                const std::string key(name);
                if (line.compare(i, key.size(), key) != 0)
                    continue;
                size_t at = i + key.size();
                // The separator must follow directly, so "token" does not match at the start of
                // "token_key=" and the order of kSecretNames does not matter.
                if (at < line.size() && line[at] == '=') {
                    valueStart = at + 1;
                    valueEnd = line.find_first_of("&#\"' \t\r\n;,", valueStart);
                } else if (at < line.size() && line[at] == '"') {
                    // The quoted form: blanks may surround the colon, and the value must be a
                    // string, so a number after the colon is not matched.
                    at = line.find_first_not_of(" \t", at + 1);
                    if (at != std::string::npos && line[at] == ':') {
                        at = line.find_first_not_of(" \t", at + 1);
                        if (at != std::string::npos && line[at] == '"') {
                            valueStart = at + 1;
                            valueEnd = line.find('"', valueStart);
                        }
                    }
                }
                if (valueStart != std::string::npos)
                    break;
            }
        }
        if (valueStart == std::string::npos) {
            out += line[i++];
            continue;
        }
        // A value with no closing delimiter is masked to the end of the line.
        if (valueEnd == std::string::npos)
            valueEnd = line.size();
        out.append(line, i, valueStart - i);
        // An empty value gets no mask, so the log still shows that it was empty.
        if (valueEnd > valueStart)
            out += kMask;
        // Resumes at the delimiter, which is then copied as ordinary text.
        i = valueEnd;
    }
    return out;
}

} // namespace VarnholtLog

void MivoApiLog(const char* path, int line, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring pass uses up its argument list, so it works on a copy and leaves args for the
    // real one.
    va_copy(copy, args);
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string message;
    if (size > 0) {
        // vsnprintf also writes a terminator: "%d" with 42 measures 2, needs 3 and is cut back to
        // 2. A measured size of 0 or below leaves the message empty.
        message.resize(static_cast<size_t>(size) + 1);
        std::vsnprintf(message.data(), message.size(), format, args);
        message.resize(static_cast<size_t>(size));
    }
    va_end(args);
    WriteLine(path, line, message);
}

int MivoApiGetLastPathComponent(const char* path)
{
    if (!path || !*path)
        return 0;
    const std::string text(path);
    const size_t slash = text.rfind('/');
    const std::string last = slash == std::string::npos ? text : text.substr(slash + 1);
    if (last.empty())
        return 0;
    // A longer name is cut in the buffer, yet its full length is returned: 80 characters give 80
    // with 63 stored.
    const size_t kept = std::min(last.size(), kComponentBuffer - 1);
    last.copy(g_component, kept);
    g_component[kept] = '\0';
    return static_cast<int>(last.size());
}

const char* MivoApiLastPathComponent()
{
    return g_component;
}
