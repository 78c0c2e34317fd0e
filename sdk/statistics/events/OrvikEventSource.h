#pragma once

#include "Env.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// What an event's JSON text reads from outside the event, at the time the
// text is made (stored or sent), not when the event was created.
class OrvikEventSource
{
public:
    virtual ~OrvikEventSource() = default;
    virtual const Env& env() const = 0;
    virtual std::string macAddress() const = 0;
    virtual std::optional<std::string> appkey() const = 0;
    virtual std::optional<std::string> mivo() const = 0;
    virtual std::string channel() const = 0;
    // "WIFI", "CellNetwork" or none.
    virtual std::optional<std::string> networkType() const = 0;
    // userType of the user record; 0 without one. May read the store.
    virtual int32_t userType() const = 0;
    // The "cfg" object: versions of the stored online configurations.
    virtual nlohmann::json configVersions() const = 0;
};
