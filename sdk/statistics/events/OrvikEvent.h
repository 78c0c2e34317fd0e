#pragma once

#include "OrvikAppMonitorStat.h"
#include "OrvikEventSource.h"
#include "OrvikStoreEvent.h"

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// Event types as the report carries them in "et".
constexpr int32_t kOrvikEventPageView = 1;
constexpr int32_t kOrvikEventSessionEnv = 2;
constexpr int32_t kOrvikEventError = 3;
constexpr int32_t kOrvikEventCustom = 1000;
constexpr int32_t kOrvikEventAddition = 1001;
constexpr int32_t kOrvikEventMonitorStat = 1002;

// The base of all statistics events: the common entries of the JSON text;
// each type adds its own in encode.
class OrvikEvent : public OrvikStorableEvent
{
public:
    // ts: creation time, seconds since 1970. The source is read when the
    // text is made.
    OrvikEvent(uint32_t ts, std::shared_ptr<const OrvikEventSource> source);

    virtual int32_t getType() const { return 0; }
    virtual void encode(nlohmann::json& object) const;

    std::string toJsonString() const override;
    uint32_t ts() const override { return m_ts; }
    uint32_t sid() const { return m_sid; }
    void setSid(uint32_t sid) { m_sid = sid; }
    // The app key of the reporter that made the event, when it is not the
    // host's: it is the event's "ky" in place of the SDK's key.
    void setAppkey(std::optional<std::string> appkey) { m_appkey = std::move(appkey); }

protected:
    const OrvikEventSource& source() const { return *m_source; }

private:
    uint32_t m_ts;
    uint32_t m_sid = 0;
    std::optional<std::string> m_appkey;
    std::shared_ptr<const OrvikEventSource> m_source;
};

class OrvikPageView : public OrvikEvent
{
public:
    using OrvikEvent::OrvikEvent;
    int32_t getType() const override { return kOrvikEventPageView; }
    void encode(nlohmann::json& object) const override;

    uint32_t duration = 0; // seconds
    std::optional<std::string> refer;
    std::string page;
};

class OrvikSessionEnv : public OrvikEvent
{
public:
    using OrvikEvent::OrvikEvent;
    int32_t getType() const override { return kOrvikEventSessionEnv; }
    void encode(nlohmann::json& object) const override;
};

class OrvikErrorEvent : public OrvikEvent
{
public:
    using OrvikEvent::OrvikEvent;
    int32_t getType() const override { return kOrvikEventError; }
    void encode(nlohmann::json& object) const override;

    uint32_t attr = 0; // 0 error text, 1 exception or crash report
    std::string error;
};

class OrvikCustomEvent : public OrvikEvent
{
public:
    using OrvikEvent::OrvikEvent;
    int32_t getType() const override { return kOrvikEventCustom; }
    void encode(nlohmann::json& object) const override;

    uint32_t duration = 0;              // seconds
    std::optional<nlohmann::json> args; // array
    std::optional<nlohmann::json> kvs;  // object
    std::string eventID;
};

class OrvikAdditionEvent : public OrvikEvent
{
public:
    using OrvikEvent::OrvikEvent;
    int32_t getType() const override { return kOrvikEventAddition; }
    void encode(nlohmann::json& object) const override;
};

class OrvikMonitorStatEvent : public OrvikEvent
{
public:
    using OrvikEvent::OrvikEvent;
    int32_t getType() const override { return kOrvikEventMonitorStat; }
    void encode(nlohmann::json& object) const override;

    // Encoding turns a sampling of 0 into 1 in the record itself.
    std::shared_ptr<OrvikAppMonitorStat> stat;
};
