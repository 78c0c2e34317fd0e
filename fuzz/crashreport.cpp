// Crash report files left by a crashed run (CrashReportReader): the text
// parser, and the file reader with its name check.
//
// Input: one mode byte, then the report's bytes.
#include "CrashReportData.h"
#include "FuzzSupport.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartProcess();
    fuzz::Input in(data, size);
    const uint8_t mode = in.Byte();
    const std::string text(reinterpret_cast<const char*>(in.Data()), in.Left());
    CrashReportData report;
    if (mode % 2 == 0) {
        CrashReportReader::Parse(text, report);
    } else {
        const std::string path = fuzz::WriteTempFile("crash_2026_12_12_20_30_00.log", in.Data(), in.Left());
        CrashReportReader::ReadFile(path, report);
        CrashReportReader::TimeFromName(text);
    }
    return 0;
}
