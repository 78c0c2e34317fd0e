#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

// The analytics SDK's user defaults: a small JSON file in the user folder
// ("Library/Preferences/analytics.defaults.json", 0600 in a 0700 folder: it
// holds the device's ids), replaced atomically on every change.
class AnaUserDefaults
{
public:
    static std::optional<double> getDouble(const std::string& key);
    static bool setDouble(const std::string& key, double value);
    static std::optional<std::string> getString(const std::string& key);

    // Several changes in one replacement of the file: removals first, then
    // the values set.
    struct Edit
    {
        std::vector<std::string> removed;
        std::map<std::string, double> numbers;
        std::map<std::string, std::string> texts;
    };
    static bool apply(const Edit& edit);

    static std::string path();
};
