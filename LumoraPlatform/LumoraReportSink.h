#pragma once

#include "NSEventRecord.h"

#include <nlohmann/json.hpp>

#include <string>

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
    virtual void StartStatistics(const std::string& /*appKey*/) {}
    virtual void TrackKeyValueEvent(const std::string& /*name*/, const nlohmann::json& /*props*/) {}
    // The player's open id, as the statistics SDK keeps it.
    virtual void ReportMivo(const std::string& /*openId*/) {}

    // The sink in use; one that does nothing unless another is set.
    static LumoraReportSink& Current();
    // Not owned; null restores the one that does nothing.
    static void Set(LumoraReportSink* sink);
};
