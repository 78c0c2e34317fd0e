#pragma once

#include "NSEventRecord.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Device, network and bundle facts for the analytics reports, and the one
// device report after each login. Each fact is read fresh; an unreadable
// one is left out of the report or takes the value its reader names.
class AnaDevicesUtil
{
public:
    static constexpr const char* APP_LAUNCH_EVENT = "vireo_applaunched";
    // Seconds between a login's open id and its device report.
    static constexpr double UPLOAD_DELAY = 5.0;

    struct Facts
    {
        std::string wifiMac; // "AA:BB:..." or empty
        std::string model;   // machine name, empty when unreadable
        int64_t romGiB = 0;
        int64_t ramMiB = 0;
        std::optional<std::string> cpuType; // "type-subtype"
        std::optional<std::string> resolution;
        std::string apn;
        uint64_t accessPointMac = 0; // 0: none
        std::string channelId;
        std::string bundleVersion;
    };

    static std::string model();
    // MiB of physical memory.
    static int64_t getRamSize();
    // Bytes of the file system holding the user folder; -1.0 when unreadable.
    static double getTotalSpace();
    // GiB, truncated.
    static int64_t getRomSize();
    static bool networkAvaliable();
    static bool activeWWAN();
    static bool activeWLAN();
    static bool is2G();
    static std::string getAPN();
    // The access point's hardware address as one number; 0 when none.
    static uint64_t getWifiMacAddress();
    // "01:02:..." text as a number; 0 when it is not hexadecimal.
    static uint64_t ParseBssid(const std::string& bssid);
    // The "en0" hardware address in upper case; empty when there is none.
    static std::string localWiFiMac();
    static std::string getChannelId();
    // The channel text as a decimal number; 0 when absent or not a number.
    static uint16_t GetChannelID(const std::string& channel);
    static std::string PercentEscape(const std::string& text);

    // The machine as it is now.
    static Facts ReadFacts();
    static AnaEventParams createAppLaunchEventParam(const Facts& facts, const std::string& openId);

    // Tests and hosts without the files: the channel and the bundle version
    // the app-info file would give, and the screen in pixels (0: none).
    static void SetBundleInfo(const std::string& channelId, const std::string& bundleVersion);
    static void SetScreen(int width, int height);
    static void Reset();

    // Where reports go: the analytics SDK's direct user action by default.
    using ReportSink = std::function<void(const std::string& name, const AnaEventParams& params)>;
    static void SetReportSink(ReportSink sink);

    // Schedules the device report UPLOAD_DELAY seconds later on the main SDK
    // run loop (the host runs it once per frame).
    static void UploadDeviceInfo(const std::string& openId);
    static void doUploadDeviceInfo(const std::string& openId);
};
