/*
 * Gathers facts about the machine from uname, statvfs, sysconf, /proc and /sys, and maps the
 * machine identifier to a numeric code and a display name. model() supplies the identifier,
 * modelType() turns it into a code, and modelName() turns that code back into text. The override,
 * the kept code and the last processor sample live in one process-wide state behind a single lock.
 * Disk and memory figures are bytes held in a float, with -1 for a failed query.
 */
#include "AnaDeviceUtil.h"

#include "AnaLog.h"
#include "AtomicFile.h"
#include "LinuxPaths.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

struct ModelRow
{
    const char* machine;
    int code;
    const char* name;
};

// Codes group by family: 0x100 iPhone, 0x200 iPad, 0x300 iPad mini and later
// iPads, 0x400 iPod touch.
const ModelRow kModelTable[] = {
    {"iPhone1,1", 257, "iPhone 1G"},       {"iPhone1,2", 258, "iPhone 3G"},
    {"iPhone2,1", 259, "iPhone 3GS"},      {"iPhone3,1", 260, "iPhone 4"},
    {"iPhone3,2", 260, "iPhone 4"},        {"iPhone3,3", 261, "Verizon iPhone 4"},
    {"iPhone4,1", 262, "iPhone 4S"},       {"iPhone5,1", 263, "iPhone 5 (GSM)"},
    {"iPhone5,2", 264, "iPhone 5 (CDMA)"}, {"iPad1,1", 513, "iPad"},
    {"iPad2,1", 514, "iPad 2 (WiFi)"},     {"iPad2,2", 515, "iPad 2 (GSM)"},
    {"iPad2,3", 516, "iPad 2 (CDMA)"},     {"iPad2,4", 517, "iPad 2 (CDMAS)"},
    {"iPad3,1", 518, "iPad 3 (WiFi)"},     {"iPad3,3", 519, "iPad 3 (GSM)"},
    {"iPad3,2", 520, "iPad 3 (CDMA)"},     {"iPad2,5", 769, "iPad Mini (Wifi)"},
    {"iPad2,6", 770, "iPad Mini (GSM)"},   {"iPad2,7", 771, "iPad Mini (CDMA)"},
    {"iPad3,4", 772, "iPad 4 (WiFi)"},     {"iPad3,5", 773, "iPad 4 (GSM)"},
    {"iPad3,6", 774, "iPad 4 (CDMA)"},     {"iPod1,1", 1025, "iPod Touch 1G"},
    {"iPod2,1", 1026, "iPod Touch 2G"},    {"iPod3,1", 1027, "iPod Touch 3G"},
    {"iPod4,1", 1028, "iPod Touch 4G"},    {"iPod5,1", 1029, "iPod Touch 5G"},
};

// The simulators have no table row; 511 is 0x1FF and 767 is 0x2FF, the last codes of the iPhone
// and iPad families.
constexpr int kPhoneSimulator = 511;
constexpr int kTabletSimulator = 767;

// Process-wide state; every field is read and written with the lock held.
struct DeviceState
{
    std::mutex lock;
    std::string machineOverride;
    int modelType = 0; // 0: not found yet

    // Processor ticks of the previous getCpuUsage call.
    unsigned long long user = 0, system = 0, idle = 0, nice = 0;
};

DeviceState& CurrentDevice()
{
    static DeviceState state;
    return state;
}

struct utsname Uname()
{
    // Zero-filled first, so the strings read as empty if uname() fails.
    struct utsname names
    {
    };
    uname(&names);
    return names;
}

} // namespace

void AnaDeviceUtil::overrideMachine(const std::string& machine)
{
    std::lock_guard<std::mutex> guard(CurrentDevice().lock);
    CurrentDevice().machineOverride = machine;
    CurrentDevice().modelType = 0;
}

std::string AnaDeviceUtil::model()
{
    {
        std::lock_guard<std::mutex> guard(CurrentDevice().lock);
        if (!CurrentDevice().machineOverride.empty())
            return CurrentDevice().machineOverride;
    }
    return Uname().machine;
}

int AnaDeviceUtil::typeForMachine(const std::string& machine, bool tablet)
{
    // Only an exact identifier matches; the simulator names are tried after the table.
    for (const ModelRow& row : kModelTable) {
        if (machine == row.machine)
            return row.code;
    }
    if (machine == "i386" || machine == "x86_64")
        return tablet ? kTabletSimulator : kPhoneSimulator;
    return kUnknownModel;
}

std::string AnaDeviceUtil::nameForType(int type, const std::string& machine)
{
    if (type == kPhoneSimulator)
        return "iPhone Simulator";
    if (type == kTabletSimulator)
        return "iPad Simulator";
    // Code 260 stands in two rows, but both carry the name "iPhone 4", so the first match is
    // enough.
    for (const ModelRow& row : kModelTable) {
        if (row.code == type)
            return row.name;
    }
    // An unknown machine shows its raw identifier, so "aarch64" stays "aarch64".
    return machine;
}

int AnaDeviceUtil::modelType()
{
    {
        // The lock is released before model() is called below, because model() takes the same
        // non-recursive mutex and would deadlock.
        std::lock_guard<std::mutex> guard(CurrentDevice().lock);
        if (CurrentDevice().modelType)
            return CurrentDevice().modelType;
    }
    // A Linux machine is in the phone device class.
    int type = typeForMachine(model(), false);
    if (type != kUnknownModel) {
        std::lock_guard<std::mutex> guard(CurrentDevice().lock);
        CurrentDevice().modelType = type;
    }
    return type;
}

std::string AnaDeviceUtil::modelName()
{
    // On "x86_64" the type is 511 and the name "iPhone Simulator".
    return nameForType(modelType(), model());
}

std::string AnaDeviceUtil::getDeviceName()
{
    return Uname().nodename;
}

std::string AnaDeviceUtil::getDeviceModel()
{
    return model();
}

std::string AnaDeviceUtil::getOSModel()
{
    return model();
}

std::string AnaDeviceUtil::getOSName()
{
    return Uname().sysname;
}

std::string AnaDeviceUtil::get_sys_buildver()
{
    return {};
}

std::string AnaDeviceUtil::getOSVersion()
{
    std::string version = Uname().release;
    std::string build = get_sys_buildver();
    if (!build.empty())
        version += "(" + build + ")";
    return version;
}

double AnaDeviceUtil::getTime()
{
    using namespace std::chrono;
    // Seconds since the Unix epoch with their fraction. This is wall-clock time, so it can jump
    // when the system clock is set.
    return duration_cast<duration<double>>(system_clock::now().time_since_epoch()).count();
}

std::string AnaDeviceUtil::getCurrentTime()
{
    std::time_t now = std::time(nullptr);
    struct tm local
    {
    };
    // The reentrant form fills our own struct, so concurrent callers do not share a static buffer.
    localtime_r(&now, &local);
    char text[32];
    // "hh" of the phone's date format: the hour of the 12-hour clock.
    std::strftime(text, sizeof(text), "%Y-%m-%d %I:%M:%S", &local);
    return text;
}

float AnaDeviceUtil::freeSpaceAt(const std::string& path)
{
    struct statvfs info
    {
    };
    if (statvfs(path.c_str(), &info) != 0)
        return -1.0f;
    // Converting to double before multiplying avoids integer overflow. 4096-byte fragments with
    // 1,000,000 free give 4,096,000,000 bytes; the float result keeps about seven significant
    // digits.
    return static_cast<float>(static_cast<double>(info.f_frsize) * static_cast<double>(info.f_bfree));
}

float AnaDeviceUtil::getFreeSpace()
{
    return freeSpaceAt("/");
}

// The phone's user partition is the user folder here.
float AnaDeviceUtil::getFreeSDCard()
{
    return freeSpaceAt(LinuxPaths::UserDir());
}

float AnaDeviceUtil::getFreeMemory()
{
    long pageSize = sysconf(_SC_PAGESIZE);
    long freePages = sysconf(_SC_AVPHYS_PAGES);
    // sysconf() returns -1 for a value it cannot supply; zero free pages is still a valid answer.
    if (pageSize <= 0 || freePages < 0)
        return -1.0f;
    return static_cast<float>(static_cast<double>(pageSize) * static_cast<double>(freePages));
}

float AnaDeviceUtil::getCpuUsage()
{
    std::string text;
    unsigned long long user = 0, nice = 0, system = 0, idle = 0;
    // The first line of /proc/stat lists user, nice, system and idle ticks in that order, hence
    // nice before system in the scan.
    if (!AtomicFile::Read("/proc/stat", text, 1 << 20) ||
        std::sscanf(text.c_str(), "cpu %llu %llu %llu %llu", &user, &nice, &system, &idle) != 4) {
        AnaLog::Write("Failed to fetch vm statistics");
        return -1.0f;
    }
    DeviceState& state = CurrentDevice();
    // The previous sample is shared by all callers, so the result covers the time since anyone
    // last called, and the lock keeps reading and replacing it together.
    std::lock_guard<std::mutex> guard(state.lock);
    // The first call measures against zero, that is since start-up.
    double busy = static_cast<double>(user - state.user) + static_cast<double>(system - state.system);
    // Nice ticks count towards the total but not as busy. Deltas of user 30, system 10, idle 50
    // and nice 10 give 40 of 100, so 40 percent.
    double total = busy + static_cast<double>(idle - state.idle) + static_cast<double>(nice - state.nice);
    state.user = user;
    state.system = system;
    state.idle = idle;
    state.nice = nice;
    // Two calls within the same tick see no change; this avoids dividing zero by zero.
    if (total <= 0)
        return 0.0f;
    return static_cast<float>(busy / total * 100.0);
}

float AnaDeviceUtil::getBatteryLevel()
{
    // The level is a fraction of 1 on the phone, -1 when unknown.
    std::string text;
    if (AtomicFile::Read("/sys/class/power_supply/BAT0/capacity", text, 64))
        return static_cast<float>(std::atof(text.c_str()));
    // Unknown is -1 on the fraction scale, hence -100 on the percent scale used here.
    return -100.0f;
}

bool AnaDeviceUtil::isArmV6()
{
    int type = modelType();
    // The codes of iPhone 1G and 3G and of iPod Touch 1G and 2G.
    return type == 257 || type == 258 || type == 1025 || type == 1026;
}

bool AnaDeviceUtil::isOS3()
{
    // strtof() stops at the second dot, so "6.8.0-generic" is compared as 6.8.
    return std::strtof(getOSVersion().c_str(), nullptr) < 4.0f;
}
