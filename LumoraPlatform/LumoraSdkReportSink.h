#pragma once

#include "LumoraReportSink.h"

// The game's reports, handed to the analytics SDK and the statistics SDK
// while the deployment's reports are on (ReportSwitch); with them off (the
// bundle's value while its report addresses are placeholders) nothing is
// sent.
class LumoraSdkReportSink : public LumoraReportSink
{
public:
    static bool Enabled();

    void EnableAnalytics(bool on) override;
    void UserAction(const std::string& name, const AnaEventParams& params, bool direct) override;
    void StartStatistics(const std::string& appKey, const LumoraDeviceFacts& device) override;
    void TrackKeyValueEvent(const std::string& name, const nlohmann::json& props) override;
    void ReportMivo(const std::string& openId) override;
    // The analytics SDK writes its in-memory records to its store (and
    // records the exit) when the game goes to the background or ends; the
    // statistics SDK checks its session on both sides of a pause.
    void EnterBackground() override;
    void EnterForeground() override;
    void WillTerminate() override;

    // Waits for the statistics SDK's queued work and ends it, before the
    // process's static objects that its threads use go away.
    static void ShutDown();

private:
    // What this sink started; the life cycle reaches only those.
    bool m_analyticsOn = false;
    bool m_statisticsOn = false;
};
