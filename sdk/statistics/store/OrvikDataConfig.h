#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

// Configuration types of the config table.
constexpr uint32_t kOrvikConfigSdk = 1;
constexpr uint32_t kOrvikConfigApp = 2;

// One online configuration as a report reply carries it and the config table
// keeps it.
struct OrvikDataConfig
{
    uint32_t version = 0;
    std::string content; // the configuration object as JSON text
    uint32_t type = 0;
    std::string md5;

    // Sets "v" of the object to the version; nothing without an object.
    void encodeWithNoContent(nlohmann::json* object) const;
    // Reads "c" (object), "v" (number) and "m" (text); false, record
    // unchanged, when one is missing or of another kind.
    bool decode(const nlohmann::json* object);
};
