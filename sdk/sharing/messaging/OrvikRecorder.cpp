/*
 * Records the calls made to its functions, in order, as name and argument pairs in one
 * process-wide list, and does nothing else with them. Calls exposes that list by reference, so its
 * contents change with later calls and Reset empties it.
 */
#include "OrvikRecorder.h"

namespace OrvikRecorder {

namespace {

std::vector<Call>& Record()
{
    static std::vector<Call> calls;
    return calls;
}

} // namespace

void setStatEnable(bool enable)
{
    Record().push_back({"setStatEnable", enable});
}

void setSendPeriod(int minutes)
{
    Record().push_back({"setSendPeriod", minutes});
}

void setReportStrategy(int strategy)
{
    Record().push_back({"setReportStrategy", strategy});
}

void setChannel(const std::string& channel)
{
    Record().push_back({"setChannel", channel});
}

void startWithAppkey(const std::string& appKey)
{
    Record().push_back({"startWithAppkey", appKey});
}

void trackCustomEvent(const std::string& eventId, const nlohmann::json& args)
{
    // Two arguments share one entry as a JSON array, event id first.
    Record().push_back({"trackCustomEvent", nlohmann::json::array({eventId, args})});
}

void reportMivo(const std::string& account)
{
    Record().push_back({"reportMivo", account});
}

const std::vector<Call>& Calls()
{
    return Record();
}

void Reset()
{
    Record().clear();
}

} // namespace OrvikRecorder
