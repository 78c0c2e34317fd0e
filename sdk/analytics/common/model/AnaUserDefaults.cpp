/*
 * Keeps numbers and strings in one JSON object on disk, with nothing cached in memory. Every read
 * parses the file anew, and every change goes through apply(), which loads the whole object, edits
 * it and writes it back. One process-wide mutex spans each of these rounds, so threads of this
 * process cannot overwrite each other's edits.
 */
#include "AnaUserDefaults.h"

#include "AtomicFile.h"
#include "LinuxPaths.h"
#include "PrivateFile.h"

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

// A failed read, malformed JSON or a root that is no object all give an empty object, so callers
// can search or edit the result without checks.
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

// Takes no lock here: apply() locks the same non-recursive mutex.
bool AnaUserDefaults::setDouble(const std::string& key, double value)
{
    Edit edit;
    edit.numbers[key] = value;
    return apply(edit);
}

std::optional<std::string> AnaUserDefaults::getString(const std::string& key)
{
    std::lock_guard<std::mutex> guard(Lock());
    nlohmann::json root = Load(path());
    auto it = root.find(key);
    if (it == root.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

bool AnaUserDefaults::apply(const Edit& edit)
{
    std::lock_guard<std::mutex> guard(Lock());
    std::string file = path();
    nlohmann::json root = Load(file);
    for (const std::string& key : edit.removed)
        root.erase(key);
    for (const auto& [key, value] : edit.numbers)
        root[key] = value;
    // Texts go last, so a key given in both maps ends up as text.
    for (const auto& [key, value] : edit.texts)
        root[key] = value;
    std::string folder = file.substr(0, file.rfind('/'));
    if (!PrivateFile::MakeFolder(folder))
        return false;
    // The replace handler turns invalid UTF-8 into U+FFFD, where dump() would otherwise throw.
    return AtomicFile::Write(file, root.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                             PrivateFile::kFileMode);
}
