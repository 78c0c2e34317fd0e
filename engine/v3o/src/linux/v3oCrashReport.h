#pragma once

#include <string>

// Fatal-signal handling in two halves.
//
// In the process that crashes, the handlers do only async-signal-safe work:
// they write the line "[SIGNAL = <name>]" to a marker file whose descriptor
// was opened when the handlers were installed, restore the default action and
// raise the signal again, so the process still dies of it.
//
// At the next start, TakePreviousMarker reads what the crashed run left and
// removes the file; the caller turns it into the crash record.
//
// SIGPIPE is ignored instead of reported: a peer that closes a socket is an
// error on that socket, not a crash.
class v3oCrashReport
{
public:
    // "<user folder>/Library/Caches/CrashMarker".
    static std::string MarkerPath();

    // The marker text of a previous run that crashed ("" after a clean run),
    // and the marker file removed. Call before Install.
    static std::string TakePreviousMarker();

    // Opens the marker and installs the handlers for SIGABRT, SIGILL, SIGSEGV,
    // SIGFPE and SIGBUS; ignores SIGPIPE. False when the marker cannot be
    // opened (the handlers are then not installed; SIGPIPE is still ignored).
    static bool Install();

    // Puts the previous handlers back and removes the (empty) marker: the run
    // ended without a crash.
    static void Uninstall();

    static bool IsInstalled();

    // "SIGSEGV" and so on; "UNKNOWN" for a signal that is not reported.
    static const char* SignalName(int signal);
};
