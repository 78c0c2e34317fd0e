// Deployment settings: DeploySettings::LoadFile over a file, then every
// kind of look-up, by the keys the bundle's file has and by one key the
// input names.
//
// Input: a dotted key up to the first line feed, then the file.
#include "DeploySettings.h"
#include "FuzzSupport.h"

#include <string>

namespace {

const char* const kBundleKeys[] = {
    "accountLogin.builtinHostA",
    "accountLogin.builtinHostPort",
    "accountLogin.defaultServerPort",
    "accountLogin.pwdSigFallbackKey",
    "analytics.requestKey",
    "http.connectTimeoutSeconds",
    "accountLogin",
    "",
    ".",
};

void LookUp(const std::string& key)
{
    DeploySettings::Has(key);
    DeploySettings::GetString(key, "fallback");
    DeploySettings::GetInt(key, -1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const size_t feed = bytes.find('\n');
    const std::string key = feed == std::string::npos ? std::string() : bytes.substr(0, feed);
    const std::string file = feed == std::string::npos ? bytes : bytes.substr(feed + 1);

    DeploySettings::Clear();
    DeploySettings::LoadFile(
        fuzz::WriteTempFile("deploy.json", reinterpret_cast<const uint8_t*>(file.data()), file.size()));
    for (const char* known : kBundleKeys)
        LookUp(known);
    LookUp(key);
    DeploySettings::Clear();
    return 0;
}
