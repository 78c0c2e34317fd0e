#pragma once

#include <memory>
#include <optional>
#include <string>

class OrvikClient;

// The SDK's usage reporting: small GET reports to the report endpoint
// ("<varnholt.reportScheme>://<varnholt.reportHost>/report/report") and the
// statistics SDK, switched by the SDK configuration. Nothing of it is sent
// while the deployment's reports are off, and reports go only where
// ReportSwitch allows (https). The statistics go to the process's one
// statistics SDK as an OrvikClient keyed "<varnholt.statKeyPrefix><app id>":
// inside the game, which started that SDK first, they are its events tagged
// with this key. Main thread only.
class VarnholtDataReport
{
public:
    static constexpr const char* qverDefault = "ios.SDK.1.5";
    static constexpr const char* kReportPath = "/report/report";
    static constexpr int kStatSendPeriodMinutes = 1440;
    static constexpr int kStatReportStrategy = 5;
    static constexpr const char* kStatChannel = "MivoConnect";
    static constexpr const char* kApiEvent = "requireApi";

    // Action codes.
    static constexpr const char* kActionHeadImageOpened = "10653";
    static constexpr const char* kActionHeadImageClosedWithNick = "10659";
    static constexpr const char* kActionHeadImageClosedWithoutNick = "10661";
    static constexpr const char* kActionShareStory = "10784";
    static constexpr const char* kActionAuthorize = "10786";
    static constexpr const char* kActionIncrAuthorize = "10788";

    // A non-zero switch sends nothing and answers true.
    static bool reportData(int reportSwitch, const std::string& action, const std::string& appid,
                           const std::optional<std::string>& ver);
    static bool reportDataWithTime(int reportSwitch, const std::string& action, const std::string& appid,
                                   double timeInterval, const std::optional<std::string>& ver);

    // An empty app id sends the report without any parameter.
    static bool reportBonuliData(const std::string& action, const std::string& appid,
                                 const std::optional<std::string>& ver);
    static bool reportBonuliDataWithTime(const std::string& action, const std::string& appid, double timeInterval,
                                         const std::optional<std::string>& ver);

    static void orvikStart(const std::string& appid);
    static void start4MivoConnect(const std::string& appid);
    static void orvikSetEnable(bool enable);
    static void orvikReportApi(const std::string& apiName);
    static void orvikSetAccount(const std::string& account);
    // The statistics reporter, once started; null before.
    static const OrvikClient* statisticsClient();
    // What orvikSetEnable last said; none since the start of the process (or
    // Reset).
    static std::optional<bool> statisticsSwitch();

    // Reports still on their way (tests).
    static size_t PendingReports();
    // Drops the reports on their way and forgets the statistics reporter
    // (tests).
    static void Reset();

private:
    static bool send(const std::string& action, const std::string& appid, const std::optional<double>& seconds,
                     const std::optional<std::string>& ver);
};
