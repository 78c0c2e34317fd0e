#pragma once

#include <string>

// The start parameters of the crash reporter; copied by CBugReport::Init.
struct BRInitParam_
{
    std::string identifier;
    std::string version;
    std::string processName;
    std::string osVersion;
    std::string parentName;
    // Always ends in "/" once Init has copied it.
    std::string reportDir;
    // Header lines of the SDK and request model ("Quarl App Version: ..."),
    // already formatted, written after "Report Version:".
    std::string sdkLines;
    int pid = 0;
    int ppid = 0;
};

// The signal side of crash capture.
//
// The writer has two clients, the analytics crash module and the statistics
// SDK's crash reporter, each with its own parameters and report directory:
// a crash writes one report per installed client. The handlers are installed
// with the first client and the kept actions restored when the last leaves.
//
// Init chains over whatever handles the six caught signals at that moment
// (the platform's marker writer, a sanitizer): it keeps those actions, and on
// a crash writes "crash_YYYY_MM_DD_hh_mm_ss.log" into the report directory,
// puts the kept actions back and raises the signal again, so the earlier
// handler still runs and the process still dies of the signal. Uninstall
// restores exactly the kept actions.
//
// The handler is async-signal-safe: every text is prepared by Init, numbers
// are written by our own formatter into a stack buffer, the report is written
// with open/write/close, the crashed thread is walked by checked reads
// (process_vm_readv) for at most kMaxFrames frames, and the image list is
// taken at Init. The context is never edited. Other threads are not walked
// (header only): suspending threads from a signal handler is not safe here.
class CBugReport
{
public:
    static constexpr int kMaxFrames = 256;
    static constexpr int kClientAnalytics = 0;
    static constexpr int kClientStatistics = 1;
    static constexpr int kClients = 2;
    static constexpr int kMaxExceptionText = 1024;

    // Installs the handlers; false when the alternate stack cannot be made.
    // The alternate stack is made only when called on the main thread.
    // A second Init of a client while installed only refreshes its
    // parameters.
    static bool Init(const BRInitParam_& param, int client = kClientAnalytics);
    static void Uninstall(int client = kClientAnalytics);
    // Whether any client, or the given one, is installed.
    static bool IsInstalled();
    static bool IsInstalled(int client);

    // The uncaught exception about to end the process: the next report
    // starts with "C++ exception:", its name and its reason (one line each,
    // at most kMaxExceptionText bytes together). Called by a terminate hook
    // before it aborts.
    static void SetUncaughtException(const std::string& name, const std::string& reason);

    // "crash_YYYY_MM_DD_hh_mm_ss" for seconds since 1970 shifted by the
    // zone offset (seconds east of UTC); the handler's own calendar.
    static std::string FileStamp(long long secondsSince1970, long zoneOffsetSeconds);
};
