#pragma once

#include "LumoraReportSink.h"

#include <string>
#include <vector>

// Usage reports kept instead of sent, one line per call:
// "enable 1", "action NAME direct|queued", "start KEY",
// "track NAME PROPS-AS-JSON", "mivo OPENID", "background", "foreground",
// "terminate"; the device facts of the start are kept.
class RecordingReportSink : public LumoraReportSink
{
public:
    void EnableAnalytics(bool on) override { calls.push_back(std::string("enable ") + (on ? "1" : "0")); }
    void UserAction(const std::string& name, const AnaEventParams& params, bool direct) override
    {
        calls.push_back("action " + name + (direct ? " direct" : " queued"));
        lastParams = params;
    }
    void StartStatistics(const std::string& appKey, const LumoraDeviceFacts& device) override
    {
        calls.push_back("start " + appKey);
        startedWith = device;
    }
    void TrackKeyValueEvent(const std::string& name, const nlohmann::json& props) override
    {
        calls.push_back("track " + name + " " + props.dump());
    }
    void ReportMivo(const std::string& openId) override { calls.push_back("mivo " + openId); }
    void EnterBackground() override { calls.push_back("background"); }
    void EnterForeground() override { calls.push_back("foreground"); }
    void WillTerminate() override { calls.push_back("terminate"); }

    std::vector<std::string> calls;
    AnaEventParams lastParams;
    LumoraDeviceFacts startedWith;
};
