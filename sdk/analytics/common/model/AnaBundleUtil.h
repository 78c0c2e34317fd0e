#pragma once

#include <optional>
#include <string>

// The application's information: our app-info file "Settings/app-info.json"
// in the bundle stands in for the phone's bundle dictionary. Each getter
// returns the value, or nothing when the file or the key is missing.
class AnaBundleUtil
{
public:
    static std::optional<std::string> getBundleId();
    static std::optional<std::string> getBundleName();
    static std::optional<std::string> getBundleVersion();
    static std::optional<std::string> getBundleExe();
    // The build identifier that the build system writes into the bundle.
    static std::optional<std::string> getQuarlCIBuildUUID();

    // Reads another app-info file instead of the bundle's (tests); an empty
    // path goes back to the bundle's on the next call.
    static void useInfoFile(const std::string& path);

private:
    static std::optional<std::string> value(const char* key);
};
