#pragma once

#include "CrashReportData.h"

#include <string>

// The statistics SDK's crash reporter: the second client of the crash
// writer (CBugReport), with its reports in a folder of its own so that the
// analytics crash module's reports and these never take each other's files.
// A report stays pending until the next start has read and purged it.
class OrvikCrashReporter
{
public:
    // "Library/Caches/OrvikCrashReporter" under the user folder.
    static std::string reportDir();

    static bool hasPendingCrashReport();
    // The oldest pending report; false with a reason when it cannot be read
    // or is not a crash report.
    static bool loadPendingCrashReport(CrashReportData& report, std::string* error);
    // Deletes every pending report.
    static void purgePendingCrashReport();

    // Installs the writer's statistics client; false with a reason when it
    // cannot be installed.
    static bool enable(const std::string& appVersion, std::string* error);
    static void disable();
    static bool isEnabled();
};
