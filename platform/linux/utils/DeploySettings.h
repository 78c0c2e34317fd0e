#pragma once

#include <string>

#include <nlohmann/json.hpp>

// The deployment settings: server addresses, built-in keys and test accounts
// that the game and its SDKs must not carry as literals. They are read from
// "Settings/deploy.json" in the bundle; a test may load another file or set
// single values. Keys are dotted paths into the JSON document, e.g.
// "accountLogin.fallbackKey".
namespace DeploySettings {

// Loads the bundle's file (once; later calls keep what is loaded).
void EnsureLoaded();
// False, keeping the values loaded before, when the file cannot be read, is
// no JSON object or names a key twice in one object; LoadError says which.
bool LoadFile(const std::string& path);
// Why the last load failed ("" when it did not).
std::string LoadError();
void Clear();
// Forgets what was loaded or set: the next read loads the bundle's file
// again, as at the start of a process (tests start each case so).
void Reset();

bool Has(const std::string& key);
std::string GetString(const std::string& key, const std::string& fallback = "");
long long GetInt(const std::string& key, long long fallback = 0);
// Any value (a table, a list); null when absent.
nlohmann::json GetJson(const std::string& key);

// Overrides one value (tests).
void Set(const std::string& key, const nlohmann::json& value);

} // namespace DeploySettings
