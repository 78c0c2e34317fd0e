#pragma once

#include <optional>
#include <string>

// The device environment, filled once per run by the SDK's start-up and
// read-only afterwards.
struct Env
{
    std::string app_version;
    std::string sdk_version = "1.0.0";
    std::string timezone;
    std::optional<std::string> mccmnc; // none without a cellular provider
    std::string deviceid;
    std::string resolution; // "<width>x<height>" in pixels
    bool jailbroken = false;
    std::optional<std::string> ifa; // 36-character UUID text
    std::string language;
    std::string os_version;
    std::string modulename;
    std::string devicename;
    std::string platform;
};
