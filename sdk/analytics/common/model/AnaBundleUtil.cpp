/*
 * Looks up string values in a JSON file that is read on the first lookup and then kept in memory.
 * The getters differ only in the key they hand to value(), which does the loading and the search
 * under one lock. useInfoFile() clears the loaded flag, so the next lookup reads again.
 */
#include "AnaBundleUtil.h"

#include "AtomicFile.h"
#include "LinuxPaths.h"

#include <mutex>
#include <nlohmann/json.hpp>

namespace {

constexpr const char* kInfoFile = "Settings/app-info.json";
constexpr size_t kMaxInfoFileSize = 64 * 1024;

struct Info
{
    std::mutex lock;
    std::string path; // empty: the bundle's file
    bool loaded = false;
    nlohmann::json root;
};

Info& State()
{
    static Info info;
    return info;
}

} // namespace

void AnaBundleUtil::useInfoFile(const std::string& path)
{
    std::lock_guard<std::mutex> guard(State().lock);
    State().path = path;
    State().loaded = false;
}

std::optional<std::string> AnaBundleUtil::value(const char* key)
{
    Info& info = State();
    std::lock_guard<std::mutex> guard(info.lock);
    if (!info.loaded) {
        // Set before the read, so a missing or malformed file counts as an empty object and is not
        // tried again on each lookup.
        info.loaded = true;
        info.root = nlohmann::json::object();
        std::string path = info.path.empty() ? LinuxPaths::Join(LinuxPaths::BundleDir(), kInfoFile) : info.path;
        std::string text;
        if (AtomicFile::Read(path, text, kMaxInfoFileSize)) {
            // With exceptions off, bad JSON yields a discarded value, which is_object() rejects.
            nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
            if (parsed.is_object())
                info.root = std::move(parsed);
        }
    }
    auto it = info.root.find(key);
    // A number or other non-string value is treated like a missing key.
    if (it == info.root.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

std::optional<std::string> AnaBundleUtil::getBundleId()
{
    return value("bundleIdentifier");
}
std::optional<std::string> AnaBundleUtil::getBundleName()
{
    return value("bundleName");
}
std::optional<std::string> AnaBundleUtil::getBundleVersion()
{
    return value("bundleVersion");
}
std::optional<std::string> AnaBundleUtil::getBundleExe()
{
    return value("executable");
}
std::optional<std::string> AnaBundleUtil::getQuarlCIBuildUUID()
{
    return value("com.varnholt.quarl.uuid");
}
