/*
 * Starts the process's one statistics SDK, or joins it as a guest if it already runs, and passes
 * this client's events on with the key that start() settled.
 */
#include "OrvikClient.h"

#include "Orvik.h"
#include "OrvikConfig.h"

void OrvikClient::start(const Settings& settings)
{
    if (m_started || m_appkey.empty())
        return;
    m_started = true;
    // Asked before startWithAppkey() below, or the client would take its own start for a host's.
    m_guest = Orvik::isStarted();
    if (m_guest)
        return;
    OrvikConfig& config = OrvikConfig::getInstance();
    OrvikConfigValues values = config.get();
    values.sendPeriodMinutes = settings.sendPeriodMinutes;
    values.reportStrategy = settings.reportStrategy;
    values.channel = settings.channel;
    if (!m_enabled)
        values.statEnable = false;
    config.set(values);
    Orvik::startWithAppkey(m_appkey);
}

void OrvikClient::setEnable(bool enable)
{
    m_enabled = enable;
    // A guest's switch stays in m_enabled, which mayReport() checks; the shared setting is the
    // host's.
    if (m_started && !m_guest)
        OrvikConfig::getInstance().setStatEnable(enable);
}

std::optional<std::string> OrvikClient::tag() const
{
    return m_guest ? std::optional<std::string>(m_appkey) : std::nullopt;
}

void OrvikClient::trackCustomEvent(const std::string& eventId, const std::optional<nlohmann::json>& args)
{
    if (mayReport())
        Orvik::trackCustomEventAs(tag(), eventId, args);
}

void OrvikClient::reportMivo(const std::string& account)
{
    if (mayReport())
        Orvik::reportMivoAs(tag(), account);
}
