#pragma once

#include <string>

// Device and system facts. On Linux the machine identifier is the kernel's
// machine name ("x86_64"), which the model table knows as the simulator row.
class AnaDeviceUtil
{
public:
    // Code of a machine identifier outside the table.
    static constexpr int kUnknownModel = 0xFFFF;

    static std::string model();
    // Table code of model(); kept for the process once a row matches, looked
    // up again on every call while the device is unknown.
    static int modelType();
    static std::string modelName();
    static std::string getDeviceName();
    static std::string getDeviceModel();
    static std::string getOSName();
    // The system version, with the build version in parentheses after it
    // when there is one.
    static std::string getOSVersion();
    // The system's build version; empty on Linux, which has none.
    static std::string get_sys_buildver();
    static std::string getOSModel();
    static double getTime();
    static std::string getCurrentTime();
    static float getFreeSpace();
    static float getFreeSDCard();
    static float getFreeMemory();
    static float getCpuUsage();
    static float getBatteryLevel();
    static bool isArmV6();
    static bool isOS3();

    // The table itself: code and display name of a machine identifier in the
    // phone or the tablet device class.
    static int typeForMachine(const std::string& machine, bool tablet);
    static std::string nameForType(int type, const std::string& machine);

    // Replaces the kernel's machine name (tests); empty restores it. Forgets
    // the kept model code.
    static void overrideMachine(const std::string& machine);

private:
    static float freeSpaceAt(const std::string& path);
};
