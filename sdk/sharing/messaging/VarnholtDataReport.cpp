/*
 * Sends usage reports as GET requests and hands statistics events to one shared OrvikClient. The
 * report functions meet in send, which checks the deployment switch and the address, connects a
 * request and parks it in InFlight while it loads. The statistics functions share an optional
 * client that exists from start4MivoConnect until Reset; events and accounts that arrive earlier
 * are dropped. The enable switch is remembered apart from the client, so it can be set first and
 * is applied at the start.
 */
#include "VarnholtDataReport.h"

#include "ConfigManager.h"
#include "DeploySettings.h"
#include "OrvikClient.h"
#include "ReportSwitch.h"
#include "VarnholtLog.h"
#include "VarnholtRequest.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A report is sent and forgotten: nobody reads its reply, so the requests
// are kept here until their exchange ends.
std::vector<std::unique_ptr<VarnholtRequest>>& InFlight()
{
    static std::vector<std::unique_ptr<VarnholtRequest>> requests;
    return requests;
}

// The list is swept lazily, at the next send or PendingReports, so an ended request stays in
// memory until one of them runs.
void DropFinished()
{
    auto& requests = InFlight();
    requests.erase(std::remove_if(requests.begin(), requests.end(), [](const auto& r) { return !r->loading(); }),
                   requests.end());
}

std::string ReportURL()
{
    DeploySettings::EnsureLoaded();
    return DeploySettings::GetString("varnholt.reportScheme", "https") + "://" +
           DeploySettings::GetString("varnholt.reportHost") + VarnholtDataReport::kReportPath;
}

// The usage statistics' reporter in the statistics SDK; made by the start,
// keyed by the statistics key prefix and the app id.
std::optional<OrvikClient>& Statistics()
{
    static std::optional<OrvikClient> client;
    return client;
}

// What the configuration last said of the statistics; it may answer before
// they start.
std::optional<bool>& LastSwitch()
{
    static std::optional<bool> enable;
    return enable;
}

} // namespace

// True does not mean that a report left: it is also the answer for a non-zero switch and for
// whatever send holds back.
bool VarnholtDataReport::reportData(int reportSwitch, const std::string& action, const std::string& appid,
                                    const std::optional<std::string>& ver)
{
    if (reportSwitch != 0)
        return true;
    return reportBonuliData(action, appid, ver);
}

bool VarnholtDataReport::reportDataWithTime(int reportSwitch, const std::string& action, const std::string& appid,
                                            double timeInterval, const std::optional<std::string>& ver)
{
    if (reportSwitch != 0)
        return true;
    return reportBonuliDataWithTime(action, appid, timeInterval, ver);
}

bool VarnholtDataReport::reportBonuliData(const std::string& action, const std::string& appid,
                                          const std::optional<std::string>& ver)
{
    return send(action, appid, std::nullopt, ver);
}

bool VarnholtDataReport::reportBonuliDataWithTime(const std::string& action, const std::string& appid,
                                                  double timeInterval, const std::optional<std::string>& ver)
{
    return send(action, appid, timeInterval, ver);
}

// Each path returns true, so a held-back or failed report looks to the caller like a sent one.
bool VarnholtDataReport::send(const std::string& action, const std::string& appid, const std::optional<double>& seconds,
                              const std::optional<std::string>& ver)
{
    // Tested before ReportURL, so with reports off neither the address nor a request is built.
    if (!ReportSwitch::On())
        return true;
    const std::string url = ReportURL();
    if (!ReportSwitch::AllowsUrl(url)) {
        VarnholtLog::Write("the usage report is not sent: reports leave only over https");
        return true;
    }
    VarnholtParams params;
    // The list ends at the first missing value, so no app id means no
    // parameter at all.
    if (!appid.empty()) {
        params.set("strValue", appid);
        params.set("nValue", action);
        // A missing version and an empty one are treated alike: both become qverDefault.
        params.set("qver", ver && !ver->empty() ? *ver : std::string(qverDefault));
        if (seconds) {
            // Whole seconds, truncated.
            const double whole = std::isfinite(*seconds) ? std::trunc(*seconds) : 0.0;
            // 12.9 becomes "12" and -3.7 becomes "-3". Infinity and NaN become "0", because
            // converting them to an integer is undefined.
            params.set("elt", std::to_string(static_cast<long long>(whole)));
        }
        params.set("tag", std::string("0"));
    }
    DropFinished();
    auto request = VarnholtRequest::getRequestWithParams(std::move(params), "GET", nullptr, url);
    request->connect();
    // The request must outlive this function while its exchange runs, so ownership moves to the
    // list. One that has already ended in connect is destroyed here instead.
    if (request->loading())
        InFlight().push_back(std::move(request));
    return true;
}

// Adds the configuration's own switch to the test; start4MivoConnect called directly looks at the
// deployment switch alone.
void VarnholtDataReport::orvikStart(const std::string& appid)
{
    if (ReportSwitch::On() && ConfigManager::GetInstance().isDataReportEnable())
        start4MivoConnect(appid);
}

void VarnholtDataReport::start4MivoConnect(const std::string& appid)
{
    // A second start changes nothing, even with another app id: the first client keeps its key
    // until Reset.
    if (!ReportSwitch::On() || Statistics())
        return;
    DeploySettings::EnsureLoaded();
    OrvikClient& client = Statistics().emplace(DeploySettings::GetString("varnholt.statKeyPrefix") + appid);
    // Replays a switch that was set before the client existed, ahead of start, so that the client
    // starts with it applied.
    if (LastSwitch())
        client.setEnable(*LastSwitch());
    OrvikClient::Settings settings;
    settings.sendPeriodMinutes = kStatSendPeriodMinutes;
    settings.reportStrategy = kStatReportStrategy;
    settings.channel = kStatChannel;
    client.start(settings);
}

// The value is stored even with no client, which is how it survives until start4MivoConnect.
void VarnholtDataReport::orvikSetEnable(bool enable)
{
    LastSwitch() = enable;
    if (Statistics())
        Statistics()->setEnable(enable);
}

std::optional<bool> VarnholtDataReport::statisticsSwitch()
{
    return LastSwitch();
}

void VarnholtDataReport::orvikReportApi(const std::string& apiName)
{
    ConfigManager& config = ConfigManager::GetInstance();
    // Called before the flag is read, and also when the event is then dropped.
    config.updateConfig();
    if (ReportSwitch::On() && config.isDataReportEnable() && Statistics())
        Statistics()->trackCustomEvent(kApiEvent, nlohmann::json::array({apiName}));
}

// An account given before the start is not kept for later, unlike the enable switch.
void VarnholtDataReport::orvikSetAccount(const std::string& account)
{
    if (ReportSwitch::On() && ConfigManager::GetInstance().isDataReportEnable() && Statistics())
        Statistics()->reportMivo(account);
}

// The pointer leads into the shared optional, so it must not be kept across Reset.
const OrvikClient* VarnholtDataReport::statisticsClient()
{
    return Statistics() ? &*Statistics() : nullptr;
}

size_t VarnholtDataReport::PendingReports()
{
    DropFinished();
    return InFlight().size();
}

void VarnholtDataReport::Reset()
{
    InFlight().clear();
    Statistics().reset();
    LastSwitch().reset();
}
