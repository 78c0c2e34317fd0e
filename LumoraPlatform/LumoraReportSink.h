#pragma once

#include "NSEventRecord.h"

#include <nlohmann/json.hpp>

#include <string>

// The device as the platform layer knows it: what the statistics SDK cannot
// read for itself (the identity its reports carry).
struct LumoraDeviceFacts
{
    std::string deviceId;   // the platform's stored device id
    std::string appVersion; // the bundle's version
    std::string language;   // the first preferred language, as a tag ("en-US")
    int screenWidth = 0;    // pixels; 0 when unknown
    int screenHeight = 0;
};

// Where the platform layer's usage reports go. The defaults do nothing, so
// that tests and tools never reach the report services; the game installs
// LumoraSdkReportSink, which hands them to the analytics SDK and the
// statistics SDK Orvik.
class LumoraReportSink
{
public:
    virtual ~LumoraReportSink() = default;

    // The analytics modules (speed tracking, event records, crash reports).
    virtual void EnableAnalytics(bool /*on*/) {}
    // A named user action; direct ones go out in real time.
    virtual void UserAction(const std::string& /*name*/, const AnaEventParams& /*params*/, bool /*direct*/) {}
    virtual void StartStatistics(const std::string& /*appKey*/, const LumoraDeviceFacts& /*device*/) {}
    virtual void TrackKeyValueEvent(const std::string& /*name*/, const nlohmann::json& /*props*/) {}
    // The player's open id, as the statistics SDK keeps it.
    virtual void ReportMivo(const std::string& /*openId*/) {}
    // The application's life cycle: what the report SDKs hold in memory goes
    // to their stores when the game goes to the background or ends.
    virtual void EnterBackground() {}
    virtual void EnterForeground() {}
    virtual void WillTerminate() {}

    // The sink in use; one that does nothing unless another is set.
    static LumoraReportSink& Current();
    // Not owned; null restores the one that does nothing.
    static void Set(LumoraReportSink* sink);
};
