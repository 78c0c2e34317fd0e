/*
 * Hands reports to the analytics SDK and the statistics SDK after asking ReportSwitch, so with the
 * switch off a report returns before it touches either. EnableAnalytics and StartStatistics also
 * note which SDK they started. The life-cycle methods test those notes instead of the switch, and
 * so leave alone an SDK that this sink did not start.
 */
#include "LumoraSdkReportSink.h"

#include "AnalyticsInterface.h"
#include "ReportSwitch.h"
#include "Orvik.h"

namespace {
// The analytics SDK's user id for the game's reports.
constexpr const char* kAnalyticsUin = "qua";
} // namespace

bool LumoraSdkReportSink::Enabled()
{
    return ReportSwitch::On();
}

void LumoraSdkReportSink::EnableAnalytics(bool on)
{
    if (!Enabled())
        return;
    AnalyticsInterface::enableAnalytics(kAnalyticsUin, std::string());
    // Set even when `on` is false: the SDK has its user id by then, and `on` governs just the
    // three modules below.
    m_analyticsOn = true;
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

void LumoraSdkReportSink::StartStatistics(const std::string& appKey, const LumoraDeviceFacts& device)
{
    if (!Enabled())
        return;
    OrvikHostFacts facts;
    facts.deviceId = device.deviceId;
    facts.appVersion = device.appVersion;
    facts.language = device.language;
    facts.screenWidth = device.screenWidth;
    facts.screenHeight = device.screenHeight;
    // The facts go in before the start, so they are already set when the SDK begins its work.
    Orvik::setHostFacts(facts);
    Orvik::startWithAppkey(appKey);
    m_statisticsOn = true;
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

void LumoraSdkReportSink::EnterBackground()
{
    // On the caller's thread: the process may be stopped as soon as this
    // returns.
    if (m_analyticsOn)
        AnalyticsInterface::onAppEnterBackGround();
    if (m_statisticsOn) {
        Orvik::getInstance().onWillApplicationResignActive();
        Orvik::getInstance().onWillApplicationEnterBackground();
    }
}

void LumoraSdkReportSink::EnterForeground()
{
    if (m_analyticsOn)
        AnalyticsInterface::onAppResuemed();
    // The reverse of EnterBackground, where resigning active comes before entering the background;
    // here entering the foreground comes before becoming active.
    if (m_statisticsOn) {
        Orvik::getInstance().onWillApplicationEnterForeground();
        Orvik::getInstance().onDidApplicationBecomeActive();
    }
}

void LumoraSdkReportSink::WillTerminate()
{
    // The statistics SDK commits each event as it is stored; ShutDown
    // waits for the ones on their way.
    if (m_analyticsOn)
        AnalyticsInterface::onAppEnterBackGround();
}

void LumoraSdkReportSink::ShutDown()
{
    // Runs whether or not statistics were started, as a static method has no m_statisticsOn to
    // test.
    Orvik::destroyInstance();
}
