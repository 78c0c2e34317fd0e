#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// Where the usage report's statistics calls go until the messaging-app work
// connects them to the statistics SDK (`OrvikConfig` and `Orvik`): each call
// is recorded as its operation name and arguments, and nothing is sent.
namespace OrvikRecorder {

struct Call
{
    std::string operation;
    nlohmann::json args;
};

void setStatEnable(bool enable);
void setSendPeriod(int minutes);
void setReportStrategy(int strategy);
void setChannel(const std::string& channel);
void startWithAppkey(const std::string& appKey);
void trackCustomEvent(const std::string& eventId, const nlohmann::json& args);
void reportMivo(const std::string& account);

const std::vector<Call>& Calls();
void Reset();

} // namespace OrvikRecorder
