/*
 * Leaves a trace of a fatal signal for the next start to find. Install opens the marker and
 * registers OnFatalSignal, which writes one prepared line through the open descriptor; Uninstall
 * removes the marker after a normal end. TakePreviousMarker has to run before Install, because
 * Install truncates the same file. The state is global, since a signal handler receives nothing
 * but the signal number.
 */
#include "v3oCrashReport.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "AtomicFile.h"
#include "LinuxPaths.h"

namespace {

struct Reported
{
    int signal;
    const char* name;
    const char* line; // the marker text, prepared before any crash
};

// In the order the handlers are installed.
const Reported kReported[] = {
    {SIGABRT, "SIGABRT", "[SIGNAL = SIGABRT]\n"}, {SIGILL, "SIGILL", "[SIGNAL = SIGILL]\n"},
    {SIGSEGV, "SIGSEGV", "[SIGNAL = SIGSEGV]\n"}, {SIGFPE, "SIGFPE", "[SIGNAL = SIGFPE]\n"},
    {SIGBUS, "SIGBUS", "[SIGNAL = SIGBUS]\n"},
};
constexpr size_t kReportedCount = sizeof(kReported) / sizeof(kReported[0]);

// The marker is small; anything longer is not ours.
constexpr size_t kMaxMarkerBytes = 4096;

// The open marker. The handler only reads the descriptor (a plain int, safe
// in a signal handler); Uninstall and process exit close it.
class MarkerFd
{
public:
    ~MarkerFd() { Reset(-1); }
    int Get() const { return m_fd; }
    // Closes the held descriptor before taking the new one; -1 just closes.
    void Reset(int fd)
    {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

MarkerFd g_marker;
// Set by the first handler that writes; Install clears it so a later installation can report
// again.
std::atomic<bool> g_written{false};
bool g_installed = false;
// Filled by Install and read back by Uninstall, both using the index into kReported.
struct sigaction g_previous[kReportedCount];

void OnFatalSignal(int signal)
{
    const char* line = "[SIGNAL = UNKNOWN]\n";
    for (const Reported& r : kReported) {
        if (r.signal == signal)
            line = r.line;
    }
    // write and fsync may change errno, which the interrupted code could still be about to read.
    int savedErrno = errno;
    // Only the first fatal signal writes; a second thread crashing at the
    // same time must not interleave its text.
    const int fd = g_marker.Get();
    if (fd >= 0 && !g_written.exchange(true)) {
        ssize_t ignored = write(fd, line, strlen(line));
        (void)ignored;
        fsync(fd);
    }
    errno = savedErrno;

    struct sigaction fallback;
    memset(&fallback, 0, sizeof(fallback));
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    // The signal is blocked while its own handler runs, so the raised one stays pending and takes
    // the default action once the handler returns.
    raise(signal);
}

} // namespace

std::string v3oCrashReport::MarkerPath()
{
    return LinuxPaths::Join(LinuxPaths::UserDir(), "Library/Caches/CrashMarker");
}

std::string v3oCrashReport::TakePreviousMarker()
{
    std::string path = MarkerPath();
    std::string text;
    // No marker reads as empty text. So does an empty one, left when a process is killed without
    // running the handler.
    if (!AtomicFile::Read(path, text, kMaxMarkerBytes))
        text.clear();
    unlink(path.c_str());
    // "[SIGNAL = SIGBUS]\n" comes back as "[SIGNAL = SIGBUS]".
    while (!text.empty() && (text.back() == '\n' || text.back() == '\0'))
        text.pop_back();
    return text;
}

bool v3oCrashReport::Install()
{
    // Done on each call, even if the rest is already installed; Uninstall does not undo it.
    std::signal(SIGPIPE, SIG_IGN);
    if (g_installed)
        return true;
    std::string path = MarkerPath();
    LinuxPaths::MakeDirs(path.substr(0, path.rfind('/')));
    // The descriptor must exist before a handler can run. O_CLOEXEC keeps it out of programs
    // started with exec.
    g_marker.Reset(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (g_marker.Get() < 0)
        return false;
    g_written = false;

    struct sigaction action;
    memset(&action, 0, sizeof(action));
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < kReportedCount; ++i)
        sigaction(kReported[i].signal, &action, &g_previous[i]);
    g_installed = true;
    return true;
}

void v3oCrashReport::Uninstall()
{
    if (!g_installed)
        return;
    // Handlers go back first, so that a signal arriving after the close no longer reaches
    // OnFatalSignal.
    for (size_t i = 0; i < kReportedCount; ++i)
        sigaction(kReported[i].signal, &g_previous[i], nullptr);
    g_marker.Reset(-1);
    unlink(MarkerPath().c_str());
    g_installed = false;
}

bool v3oCrashReport::IsInstalled()
{
    return g_installed;
}

const char* v3oCrashReport::SignalName(int signal)
{
    for (const Reported& r : kReported) {
        if (r.signal == signal)
            return r.name;
    }
    return signal == SIGPIPE ? "SIGPIPE" : "UNKNOWN";
}
