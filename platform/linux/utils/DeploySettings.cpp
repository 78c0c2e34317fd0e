#include "DeploySettings.h"

#include "AtomicFile.h"
#include "LinuxPaths.h"

#include <mutex>

namespace DeploySettings {

namespace {

struct Store
{
    std::recursive_mutex lock;
    bool loaded = false;
    nlohmann::json root = nlohmann::json::object();
};

Store& State()
{
    static Store store;
    return store;
}

const nlohmann::json* Find(const nlohmann::json& root, const std::string& key)
{
    const nlohmann::json* node = &root;
    size_t start = 0;
    while (start <= key.size()) {
        size_t dot = key.find('.', start);
        std::string part = key.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (!node->is_object())
            return nullptr;
        auto it = node->find(part);
        if (it == node->end())
            return nullptr;
        node = &*it;
        if (dot == std::string::npos)
            return node;
        start = dot + 1;
    }
    return nullptr;
}

} // namespace

bool LoadFile(const std::string& path)
{
    std::string text;
    if (!AtomicFile::Read(path, text, 1u << 20))
        return false;
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return false;
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    State().root = std::move(parsed);
    State().loaded = true;
    return true;
}

void EnsureLoaded()
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    if (State().loaded)
        return;
    State().loaded = true;
    LoadFile(LinuxPaths::Join(LinuxPaths::BundleDir(), "Settings/deploy.json"));
}

void Clear()
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    State().root = nlohmann::json::object();
    State().loaded = true;
}

bool Has(const std::string& key)
{
    EnsureLoaded();
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    return Find(State().root, key) != nullptr;
}

std::string GetString(const std::string& key, const std::string& fallback)
{
    EnsureLoaded();
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    const nlohmann::json* node = Find(State().root, key);
    return (node && node->is_string()) ? node->get<std::string>() : fallback;
}

nlohmann::json GetJson(const std::string& key)
{
    EnsureLoaded();
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    const nlohmann::json* node = Find(State().root, key);
    return node ? *node : nlohmann::json();
}

long long GetInt(const std::string& key, long long fallback)
{
    EnsureLoaded();
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    const nlohmann::json* node = Find(State().root, key);
    return (node && node->is_number_integer()) ? node->get<long long>() : fallback;
}

void Set(const std::string& key, const nlohmann::json& value)
{
    EnsureLoaded();
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    nlohmann::json* node = &State().root;
    size_t start = 0;
    for (;;) {
        size_t dot = key.find('.', start);
        std::string part = key.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (!node->is_object())
            *node = nlohmann::json::object();
        if (dot == std::string::npos) {
            (*node)[part] = value;
            return;
        }
        node = &(*node)[part];
        start = dot + 1;
    }
}

} // namespace DeploySettings
