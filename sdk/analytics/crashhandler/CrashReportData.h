#pragma once

#include <string>
#include <vector>

// What the next start knows of a crash: read back from its report file.
struct CrashReportData
{
    long long time = 0; // milliseconds since 1970, from the file name (local time)
    std::string type;   // signal name, "SIGSEGV", or the uncaught exception's type
    std::string error;  // code name, "SEGV_MAPERR", its decimal value, or the exception's text
    std::string address;
    std::string errorStack;
    std::string thread;
    std::string crashPath;
    std::string binInfo; // "name;arch;uuid#" per image
    std::string processName;
    std::string processArch;
    std::string processUUID;
    std::vector<std::string> crashStackShortNames;
    std::string addresses;
    std::string text; // the whole report, attached as "crash.log"
};

class CrashReportReader
{
public:
    // Reports larger than this are not ours.
    static constexpr size_t kMaxReportBytes = 1 << 20;

    // Fills data from a report's text; false when the text lacks the report
    // version or the exception code line.
    static bool Parse(const std::string& text, CrashReportData& data);

    // Reads and parses a report file; the time comes from its name.
    static bool ReadFile(const std::string& path, CrashReportData& data);

    // The report files waiting in dir, oldest name first.
    static std::vector<std::string> ListReports(const std::string& dir);

    // Milliseconds since 1970 of a "crash_YYYY_MM_DD_hh_mm_ss[_2].log" name
    // (local time), or -1.
    static long long TimeFromName(const std::string& fileName);
};
