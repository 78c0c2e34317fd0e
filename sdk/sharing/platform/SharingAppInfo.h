#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The application's information dictionary as the sharing SDKs read it (the
// phone's `objectForInfoDictionaryKey:` of the main bundle): the JSON object
// in "Settings/app-info.json" of the bundle, with the phone's key names
// ("CFBundleDisplayName", "CFBundleIconFiles", "CFBundleURLTypes" ...).
// Read once and kept; a missing or damaged file is an absent dictionary.
namespace SharingAppInfo {

// Whether the file was read and holds a JSON object.
bool HasInfoDictionary();
// The value under the key, or a null value when there is none.
nlohmann::json objectForInfoDictionaryKey(const std::string& key);
// A text value; empty when absent or not text.
std::string StringForKey(const std::string& key);

// The folder of the bundle's resources (the phone's `bundlePath`).
std::string bundlePath();

// Every "CFBundleURLSchemes" entry of every "CFBundleURLTypes" item.
std::vector<std::string> URLSchemes();

// Reads another file instead of the bundle's (tests); empty goes back to the
// bundle's. The next read loads it again.
void UseInfoFile(const std::string& path);

} // namespace SharingAppInfo
