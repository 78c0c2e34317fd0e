/*
 * Finds crash report files by name and turns their text into CrashReportData. ListReports picks
 * and orders the files, ReadFile loads one under a size cap, Parse walks its lines, and
 * TimeFromName supplies the time, which is not taken from the text. Parse is a small state
 * machine: header lines are recognised anywhere, while frame and image lines count only inside
 * their section. The type and addresses gathered here later feed the digest by which CrashHandler
 * recognises a repeated crash, so a change in parsing also changes what merges.
 */
#include "CrashReportData.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sstream>
#include <unistd.h>

namespace {

// Text shorter than the prefix compares unequal, so a match also proves that After can cut the
// prefix off.
bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

std::string After(const std::string& line, const char* prefix)
{
    return line.substr(std::char_traits<char>::length(prefix));
}

// Frame lines: "<index> <image> <pc> <load address> + <offset>".
bool ParseFrame(const std::string& line, std::string& image, std::string& pc)
{
    std::istringstream in(line);
    std::string index, load, plus, offset;
    if (!(in >> index >> image >> pc >> load >> plus >> offset))
        return false;
    // The fixed position of "+" catches shifted fields. In "3 My App 0x1 0x2 + 4" the space in the
    // image name moves "0x2" to where "+" belongs, and the line is refused.
    return plus == "+" && !index.empty() && std::all_of(index.begin(), index.end(), ::isdigit) && StartsWith(pc, "0x");
}

} // namespace

bool CrashReportReader::Parse(const std::string& text, CrashReportData& data)
{
    if (text.size() > kMaxReportBytes)
        return false;
    bool haveVersion = false, haveCode = false;
    enum class Section
    {
        Header,
        CrashedThread,
        OtherThread,
        Images
    } section = Section::Header;
    bool firstImage = true;

    std::istringstream in(text);
    std::string line;
    bool firstLine = true;
    while (std::getline(in, line)) {
        // Only the very first line can open the exception preamble; the same words further down
        // are ordinary text.
        const bool atStart = firstLine;
        firstLine = false;
        if (atStart && line == "C++ exception:") {
            // An uncaught exception names the crash, not the abort it caused.
            std::getline(in, data.type);
            std::getline(in, data.error);
        } else if (StartsWith(line, "Report Version:")) {
            haveVersion = true;
        } else if (StartsWith(line, "Exception Code: ")) {
            const std::string codes = After(line, "Exception Code: ");
            const size_t comma = codes.find(',');
            // Without a comma the line is ignored and haveCode stays false, so unless another code
            // line follows, the whole report is refused.
            if (comma == std::string::npos)
                continue;
            haveCode = true;
            // Values from the exception preamble win; the signal only fills what is still empty.
            // For "SIGSEGV,SEGV_MAPERR" without a preamble, the type is the part before the comma
            // and the error the part after it.
            if (data.type.empty())
                data.type = codes.substr(0, comma);
            if (data.error.empty())
                data.error = codes.substr(comma + 1);
        } else if (StartsWith(line, "Exception Addr: ")) {
            data.address = After(line, "Exception Addr: ");
        } else if (StartsWith(line, "Crashed Thread: ")) {
            data.thread = After(line, "Crashed Thread: ");
        } else if (StartsWith(line, "Thread ") && line.back() == ':' &&
                   line.find(" crashed with ") == std::string::npos) {
            // Any thread heading ends the section before it. "Thread 2 Crashed:" opens the stack
            // that is collected, while "Thread 3:" opens one whose frames are skipped. Headings
            // with " crashed with " are excluded by the condition and do not change the section.
            section = line.find(" Crashed:") != std::string::npos ? Section::CrashedThread : Section::OtherThread;
        } else if (line == "Binary Images:") {
            section = Section::Images;
        } else if (section == Section::CrashedThread) {
            std::string image, pc;
            // A blank line closes the crashed stack, so that later lines are no longer tried as
            // frames.
            if (line.empty()) {
                section = Section::Header;
            } else if (ParseFrame(line, image, pc)) {
                data.errorStack += line + "\n";
                data.crashStackShortNames.push_back(image);
                // Program counters are joined without a separator, as this text is only hashed as
                // a whole.
                data.addresses += pc;
            }
        } else if (section == Section::Images && !line.empty()) {
            // "<low> - <high> <+| ><name> <arch> <<uuid>> <path>"
            std::istringstream fields(line);
            std::string low, dash, high, name, arch, uuid;
            // A line that doesn't fit is skipped without failing the report. The length check on
            // uuid keeps the size() - 2 below from wrapping around. For example, "0x1000 - 0x1fff
            // +App arm64 <ab12> /App" adds "App;arm64;ab12#".
            if (!(fields >> low >> dash >> high >> name >> arch >> uuid) || dash != "-" || uuid.size() < 2 ||
                uuid.front() != '<' || uuid.back() != '>')
                continue;
            if (name[0] == '+')
                name.erase(0, 1);
            uuid = uuid.substr(1, uuid.size() - 2);
            data.binInfo += name + ";" + arch + ";" + uuid + "#";
            // The first image line that parses is taken as the process itself; skipped lines do
            // not use up the flag.
            if (firstImage) {
                data.processName = name;
                data.processArch = arch;
                data.processUUID = uuid;
                firstImage = false;
            }
        }
    }
    if (!haveVersion || !haveCode)
        return false;
    data.text = text;
    return true;
}

// Works on a local object and moves it into data at the very end, so a failed read leaves the
// caller's data untouched.
bool CrashReportReader::ReadFile(const std::string& path, CrashReportData& data)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::string text;
    char buffer[8192];
    size_t n;
    bool tooBig = false;
    while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0) {
        // Tested before appending, so the text held in memory stays within the limit even if the
        // file is far larger.
        if (text.size() + n > kMaxReportBytes) {
            tooBig = true;
            break;
        }
        text.append(buffer, n);
    }
    fclose(file);
    if (tooBig)
        return false;
    CrashReportData parsed;
    if (!Parse(text, parsed))
        return false;
    const size_t slash = path.rfind('/');
    parsed.time = TimeFromName(slash == std::string::npos ? path : path.substr(slash + 1));
    // A name without a valid time does not fail the read; such a report gets time 0.
    if (parsed.time < 0)
        parsed.time = 0;
    parsed.crashPath = path;
    data = std::move(parsed);
    return true;
}

// A folder that cannot be opened gives an empty list. The name filter also protects other files in
// the folder, because importReports deletes whatever it is handed and cannot parse.
std::vector<std::string> CrashReportReader::ListReports(const std::string& dir)
{
    std::vector<std::string> names;
    DIR* folder = opendir(dir.c_str());
    if (!folder)
        return names;
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (TimeFromName(name) >= 0)
            names.push_back(name);
    }
    closedir(folder);
    // Stamps have fixed width and leading zeros, so text order is time order. Within one second,
    // ".log" sorts before "_2.log" because '.' is smaller than '_'.
    std::sort(names.begin(), names.end());
    std::vector<std::string> paths;
    const std::string prefix = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    for (const std::string& name : names)
        paths.push_back(prefix + name);
    return paths;
}

long long CrashReportReader::TimeFromName(const std::string& fileName)
{
    // "crash_" + "YYYY_MM_DD_hh_mm_ss" + optional "_2" + ".log"
    static const char kPattern[] = "crash_dddd_dd_dd_dd_dd_dd";
    const size_t stampEnd = sizeof(kPattern) - 1;
    // Needed before the loop below, which indexes the name up to stampEnd.
    if (fileName.size() < stampEnd)
        return -1;
    for (size_t i = 0; i < stampEnd; ++i) {
        const char want = kPattern[i];
        const char got = fileName[i];
        if (want == 'd' ? (got < '0' || got > '9') : got != want)
            return -1;
    }
    const std::string rest = fileName.substr(stampEnd);
    if (rest != ".log" && rest != "_2.log")
        return -1;
    // Offsets count from the start of the name: "crash_" takes 6 characters, so the year is at 6,
    // the month at 11 and the day at 14. The pattern check has proved these are digits, so stoi
    // has no reason to throw.
    auto number = [&](size_t at, size_t len) { return std::stoi(fileName.substr(at, len)); };
    struct tm local = {};
    local.tm_year = number(6, 4) - 1900;
    local.tm_mon = number(11, 2) - 1;
    local.tm_mday = number(14, 2);
    local.tm_hour = number(17, 2);
    local.tm_min = number(20, 2);
    local.tm_sec = number(23, 2);
    // Lets mktime work out whether daylight saving time applied at that moment.
    local.tm_isdst = -1;
    if (local.tm_mon < 0 || local.tm_mon > 11 || local.tm_mday < 1 || local.tm_mday > 31 || local.tm_hour > 23 ||
        local.tm_min > 59 || local.tm_sec > 60)
        return -1;
    const time_t seconds = mktime(&local);
    if (seconds == static_cast<time_t>(-1))
        return -1;
    return static_cast<long long>(seconds) * 1000;
}
