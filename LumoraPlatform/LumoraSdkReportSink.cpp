#include "LumoraSdkReportSink.h"

#include "AnalyticsInterface.h"
#include "DeploySettings.h"
#include "Orvik.h"

namespace {
// The analytics SDK's user id for the game's reports.
constexpr const char* kAnalyticsUin = "qua";
} // namespace

bool LumoraSdkReportSink::Enabled()
{
    DeploySettings::EnsureLoaded();
    return DeploySettings::GetInt(SEND_SETTING, 0) != 0;
}

void LumoraSdkReportSink::EnableAnalytics(bool on)
{
    if (!Enabled())
        return;
    AnalyticsInterface::enableAnalytics(kAnalyticsUin, std::string());
    AnalyticsInterface::enableSpeedTrack(on);
    AnalyticsInterface::enableEventRecord(on);
    AnalyticsInterface::enableCrashReport(on);
}

void LumoraSdkReportSink::UserAction(const std::string& name, const AnaEventParams& params, bool direct)
{
    if (!Enabled())
        return;
    if (direct)
        AnalyticsInterface::onDirectUserAction(name, true, 0, 0, params);
    else
        AnalyticsInterface::onUserAction(name, true, 0, 0, params);
}

void LumoraSdkReportSink::StartStatistics(const std::string& appKey)
{
    if (!Enabled())
        return;
    Orvik::startWithAppkey(appKey);
}

void LumoraSdkReportSink::TrackKeyValueEvent(const std::string& name, const nlohmann::json& props)
{
    if (!Enabled())
        return;
    Orvik::trackCustomKeyValueEvent(name, props);
}

void LumoraSdkReportSink::ReportMivo(const std::string& openId)
{
    if (!Enabled())
        return;
    Orvik::reportMivo(openId);
}

void LumoraSdkReportSink::ShutDown()
{
    Orvik::destroyInstance();
}
