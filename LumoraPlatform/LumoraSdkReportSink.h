#pragma once

#include "LumoraReportSink.h"

// The game's reports, handed to the analytics SDK and the statistics SDK
// while the deployment setting SEND_SETTING is non-zero; with it 0 (the
// bundle's value while its report addresses are placeholders) nothing is
// sent.
class LumoraSdkReportSink : public LumoraReportSink
{
public:
    static constexpr const char* SEND_SETTING = "reports.send";
    static bool Enabled();

    void EnableAnalytics(bool on) override;
    void UserAction(const std::string& name, const AnaEventParams& params, bool direct) override;
    void StartStatistics(const std::string& appKey) override;
    void TrackKeyValueEvent(const std::string& name, const nlohmann::json& props) override;
    void ReportMivo(const std::string& openId) override;

    // Waits for the statistics SDK's queued work and ends it, before the
    // process's static objects that its threads use go away.
    static void ShutDown();
};
