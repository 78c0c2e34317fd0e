#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

// The statistics SDK as the messaging SDK's tests see it: started afresh
// with an empty store, its events kept in that store (smart reporting off,
// so nothing is sent on Wi-Fi either) and read back as JSON.
namespace StatisticsProbe {

// Forgets the statistics SDK (instance, store file, settings) and the
// messaging SDK's reporter in it, and turns smart reporting off.
void Reset();

// Drops the events stored so far; the SDK goes on as it was.
void ClearEvents();

// Every event stored so far, once the SDK's queued work is done.
std::vector<nlohmann::json> Events();

// The argument of every "requireApi" event, in order.
std::vector<std::string> ReportedApis();

} // namespace StatisticsProbe
