#pragma once

#include <memory>
#include <optional>
#include <string>

// The SDK's usage reporting: small GET reports to the report endpoint
// ("<varnholt.reportScheme>://<varnholt.reportHost>/report/report") and the
// statistics SDK, switched by the SDK configuration. Main thread only.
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

    // Reports still on their way (tests).
    static size_t PendingReports();
    // Drops the reports on their way (tests).
    static void Reset();

private:
    static bool send(const std::string& action, const std::string& appid, const std::optional<double>& seconds,
                     const std::optional<std::string>& ver);
};
