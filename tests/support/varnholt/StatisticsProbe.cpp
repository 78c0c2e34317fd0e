/*
 * Starts the statistics SDK afresh for a test and reads back what it stored. Reset tears down the
 * SDK's singletons, deletes the database and switches smart reporting off; the readers then take
 * events straight from the store. Because events are queued before they are stored, the readers
 * wait for a started SDK to go idle first.
 */
#include "StatisticsProbe.h"

#include "Orvik.h"
#include "OrvikDispatcher.h"
#include "OrvikHelper.h"
#include "OrvikStore.h"
#include "VarnholtDataReport.h"

#include <unistd.h>

namespace StatisticsProbe {

void Reset()
{
    VarnholtDataReport::Reset();
    Orvik::destroyInstance();
    OrvikDispatcher::destroyInstance();
    // The path is asked for while the store still exists, and the files are unlinked once it is
    // destroyed. The suffixes are SQLite's side files: a leftover journal or log could bring old
    // data into the new database.
    const std::string file = OrvikStore::getInstance().dbFilePath();
    OrvikStore::destroyInstance();
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        unlink((file + suffix).c_str());
    OrvikHelper::destroyInstance();
    OrvikConfig::getInstance().reset();
    OrvikConfigValues config = OrvikConfig::getInstance().get();
    config.smartReporting = false;
    OrvikConfig::getInstance().set(config);
}

void ClearEvents()
{
    // Without the wait, an event still queued would be stored after the delete and show up in the
    // next test step.
    if (Orvik::isStarted())
        Orvik::getInstance().waitUntilIdle();
    OrvikStore::getInstance().updateDatabase("delete from events");
}

std::vector<nlohmann::json> Events()
{
    if (Orvik::isStarted())
        Orvik::getInstance().waitUntilIdle();
    OrvikStore& store = OrvikStore::getInstance();
    OrvikStoreSettings settings = store.settings();
    settings.maxLoadEventCount = 10000;
    store.setSettings(settings);
    std::vector<OrvikStoreEvent> rows;
    store.loadCachedEvents(rows);
    std::vector<nlohmann::json> events;
    // With exceptions off, a row that does not parse becomes a discarded value, so the result
    // keeps one entry per row.
    for (const auto& row : rows)
        events.push_back(nlohmann::json::parse(row.content, nullptr, false));
    return events;
}

std::vector<std::string> ReportedApis()
{
    std::vector<std::string> names;
    for (const nlohmann::json& event : Events())
        if (event.value("ei", "") == VarnholtDataReport::kApiEvent && event.contains("ar") && event["ar"].is_array() &&
            !event["ar"].empty() && event["ar"][0].is_string())
            names.push_back(event["ar"][0].get<std::string>());
    return names;
}

} // namespace StatisticsProbe
