#pragma once

#include <optional>
#include <string>

// The analytics SDK's user defaults: a small JSON file in the user folder
// ("Library/Preferences/analytics.defaults.json"), replaced atomically on
// every change.
class AnaUserDefaults
{
public:
    static std::optional<double> getDouble(const std::string& key);
    static bool setDouble(const std::string& key, double value);

private:
    static std::string path();
};
