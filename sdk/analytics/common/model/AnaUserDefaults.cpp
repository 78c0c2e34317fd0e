#include "AnaUserDefaults.h"

#include "AtomicFile.h"
#include "LinuxPaths.h"

#include <mutex>
#include <nlohmann/json.hpp>

namespace {

constexpr const char* kDefaultsFile = "Library/Preferences/analytics.defaults.json";
constexpr size_t kMaxDefaultsSize = 256 * 1024;

std::mutex& Lock()
{
    static std::mutex lock;
    return lock;
}

nlohmann::json Load(const std::string& path)
{
    std::string text;
    if (!AtomicFile::Read(path, text, kMaxDefaultsSize))
        return nlohmann::json::object();
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    return parsed.is_object() ? parsed : nlohmann::json::object();
}

} // namespace

std::string AnaUserDefaults::path()
{
    return LinuxPaths::Join(LinuxPaths::UserDir(), kDefaultsFile);
}

std::optional<double> AnaUserDefaults::getDouble(const std::string& key)
{
    std::lock_guard<std::mutex> guard(Lock());
    nlohmann::json root = Load(path());
    auto it = root.find(key);
    if (it == root.end() || !it->is_number())
        return std::nullopt;
    return it->get<double>();
}

bool AnaUserDefaults::setDouble(const std::string& key, double value)
{
    std::lock_guard<std::mutex> guard(Lock());
    std::string file = path();
    nlohmann::json root = Load(file);
    root[key] = value;
    std::string folder = file.substr(0, file.rfind('/'));
    if (!LinuxPaths::MakeDirs(folder))
        return false;
    return AtomicFile::Write(file, root.dump());
}
