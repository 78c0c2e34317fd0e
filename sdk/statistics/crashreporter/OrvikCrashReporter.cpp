/*
 * Switches crash reporting on and off for the statistics client and gives access to the reports
 * waiting on disk. One folder ties the two sides together: enabling creates it and passes it to
 * CBugReport, and the pending-report functions list it afresh on each call, keeping nothing in
 * memory.
 */
#include "OrvikCrashReporter.h"

#include "CBugReport.h"
#include "LinuxPaths.h"

#include <fstream>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

std::string ProcessName(pid_t pid)
{
    // Linux cuts this name to 15 characters. If the file cannot be opened, the name stays empty.
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

std::string OsVersion()
{
    struct utsname names;
    if (uname(&names) != 0)
        return "Linux";
    return std::string(names.sysname) + " " + names.release + " (" + names.version + ")";
}

} // namespace

std::string OrvikCrashReporter::reportDir()
{
    return LinuxPaths::Join(LinuxPaths::UserDir(), "Library/Caches/OrvikCrashReporter");
}

bool OrvikCrashReporter::hasPendingCrashReport()
{
    return !CrashReportReader::ListReports(reportDir()).empty();
}

bool OrvikCrashReporter::loadPendingCrashReport(CrashReportData& report, std::string* error)
{
    const std::vector<std::string> reports = CrashReportReader::ListReports(reportDir());
    if (reports.empty()) {
        if (error)
            *error = "no pending crash report";
        return false;
    }
    // Takes only the first listed report; the others stay until the purge, which removes them all,
    // loaded or not.
    if (!CrashReportReader::ReadFile(reports.front(), report)) {
        if (error)
            *error = "unreadable crash report " + reports.front();
        return false;
    }
    return true;
}

void OrvikCrashReporter::purgePendingCrashReport()
{
    for (const std::string& path : CrashReportReader::ListReports(reportDir()))
        unlink(path.c_str());
}

bool OrvikCrashReporter::enable(const std::string& appVersion, std::string* error)
{
    const std::string dir = reportDir();
    // Comes before Init, which is given this path; a failure here leaves the handler uninstalled.
    if (!LinuxPaths::MakeDirs(dir, 0700)) {
        if (error)
            *error = "cannot make " + dir;
        return false;
    }
    BRInitParam_ param;
    param.pid = getpid();
    param.ppid = getppid();
    param.processName = ProcessName(param.pid);
    param.parentName = ProcessName(param.ppid);
    param.identifier = param.processName;
    param.version = appVersion;
    param.osVersion = OsVersion();
    param.reportDir = dir;
    if (!CBugReport::Init(param, CBugReport::kClientStatistics)) {
        if (error)
            *error = "no alternate signal stack";
        return false;
    }
    return true;
}

void OrvikCrashReporter::disable()
{
    // The same client constant as in enable, so this undoes that registration.
    CBugReport::Uninstall(CBugReport::kClientStatistics);
}

bool OrvikCrashReporter::isEnabled()
{
    return CBugReport::IsInstalled(CBugReport::kClientStatistics);
}
