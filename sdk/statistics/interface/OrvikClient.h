#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

// A reporter inside the host application other than the host itself (an
// SDK the application embeds, such as the messaging SDK's usage report),
// sharing the one statistics SDK of the process. There is one store, one
// session and one report strategy, and they are the host's: a client that
// joins a running SDK leaves its settings unapplied, as they would retune
// the host's reporting. Every event the client reports carries the
// client's own app key in "ky" (the host's events carry the host's), so the
// service tells the two apart; the joined key "host|client" of a second
// start would have put both apps on every event. Its switch silences only
// its own events.
//
// A client that starts while no host has started the SDK is the SDK's
// host, as the statistics start of its own SDK describes: its settings are
// applied, its key is the SDK's key and its switch is the master switch.
// Main thread only, as the SDK's class operations.
class OrvikClient
{
public:
    struct Settings
    {
        uint32_t sendPeriodMinutes = 1440;
        int32_t reportStrategy = 5;
        std::string channel;
    };

    explicit OrvikClient(std::string appkey) : m_appkey(std::move(appkey)) {}

    const std::string& appkey() const { return m_appkey; }
    bool started() const { return m_started; }
    // Joined a running SDK rather than started it.
    bool guest() const { return m_guest; }
    bool enabled() const { return m_enabled; }

    // Once; later calls change nothing. An empty key starts nothing.
    void start(const Settings& settings);
    // May come before the start; kept and applied then.
    void setEnable(bool enable);
    // Nothing before the start: a client that has not started has no key to
    // report under.
    void trackCustomEvent(const std::string& eventId, const std::optional<nlohmann::json>& args);
    void reportMivo(const std::string& account);

private:
    // The key a client's events carry: none for the host, whose events carry
    // the SDK's key.
    std::optional<std::string> tag() const;
    bool mayReport() const { return m_started && (m_enabled || !m_guest); }

    std::string m_appkey;
    bool m_started = false;
    bool m_guest = false;
    bool m_enabled = true;
};
