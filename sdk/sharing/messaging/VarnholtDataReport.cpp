#include "VarnholtDataReport.h"

#include "ConfigManager.h"
#include "DeploySettings.h"
#include "OrvikRecorder.h"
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

void DropFinished()
{
    auto& requests = InFlight();
    requests.erase(std::remove_if(requests.begin(), requests.end(), [](const auto& r) { return !r->loading(); }),
                   requests.end());
}

std::string ReportURL()
{
    DeploySettings::EnsureLoaded();
    return DeploySettings::GetString("varnholt.reportScheme", "http") + "://" +
           DeploySettings::GetString("varnholt.reportHost") + VarnholtDataReport::kReportPath;
}

} // namespace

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

bool VarnholtDataReport::send(const std::string& action, const std::string& appid, const std::optional<double>& seconds,
                              const std::optional<std::string>& ver)
{
    VarnholtParams params;
    // The list ends at the first missing value, so no app id means no
    // parameter at all.
    if (!appid.empty()) {
        params.set("strValue", appid);
        params.set("nValue", action);
        params.set("qver", ver && !ver->empty() ? *ver : std::string(qverDefault));
        if (seconds) {
            // Whole seconds, truncated.
            const double whole = std::isfinite(*seconds) ? std::trunc(*seconds) : 0.0;
            params.set("elt", std::to_string(static_cast<long long>(whole)));
        }
        params.set("tag", std::string("0"));
    }
    DropFinished();
    auto request = VarnholtRequest::getRequestWithParams(std::move(params), "GET", nullptr, ReportURL());
    request->connect();
    if (request->loading())
        InFlight().push_back(std::move(request));
    return true;
}

void VarnholtDataReport::orvikStart(const std::string& appid)
{
    if (ConfigManager::GetInstance().isDataReportEnable())
        start4MivoConnect(appid);
}

void VarnholtDataReport::start4MivoConnect(const std::string& appid)
{
    OrvikRecorder::setSendPeriod(kStatSendPeriodMinutes);
    OrvikRecorder::setReportStrategy(kStatReportStrategy);
    OrvikRecorder::setChannel(kStatChannel);
    DeploySettings::EnsureLoaded();
    OrvikRecorder::startWithAppkey(DeploySettings::GetString("varnholt.statKeyPrefix") + appid);
}

void VarnholtDataReport::orvikSetEnable(bool enable)
{
    OrvikRecorder::setStatEnable(enable);
}

void VarnholtDataReport::orvikReportApi(const std::string& apiName)
{
    ConfigManager& config = ConfigManager::GetInstance();
    config.updateConfig();
    if (config.isDataReportEnable())
        OrvikRecorder::trackCustomEvent(kApiEvent, nlohmann::json::array({apiName}));
}

void VarnholtDataReport::orvikSetAccount(const std::string& account)
{
    if (ConfigManager::GetInstance().isDataReportEnable())
        OrvikRecorder::reportMivo(account);
}

size_t VarnholtDataReport::PendingReports()
{
    DropFinished();
    return InFlight().size();
}

void VarnholtDataReport::Reset()
{
    InFlight().clear();
}
