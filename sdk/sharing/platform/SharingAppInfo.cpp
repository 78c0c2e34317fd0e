/*
 * Answers questions about the app from a JSON information file. The lookups go through Dictionary,
 * which reads the file on first use and keeps the result for the process, and UseInfoFile drops
 * that result so another file can take its place. Missing or malformed data comes back as null or
 * empty values, not as an error.
 */
#include "SharingAppInfo.h"

#include "AtomicFile.h"
#include "LinuxPaths.h"

#include <optional>

namespace {

// An information dictionary is a few kilobytes; anything far larger is not one.
constexpr size_t kMaxInfoBytes = 1u << 20;

struct State
{
    std::string overridePath;
    // Empty means not read yet, while a null value inside means the file gave no object; a failure
    // is thus kept too and not retried at each lookup.
    std::optional<nlohmann::json> loaded;
};

State& Current()
{
    static State state;
    return state;
}

const nlohmann::json& Dictionary()
{
    State& state = Current();
    if (!state.loaded) {
        const std::string path = state.overridePath.empty()
                                     ? LinuxPaths::Join(LinuxPaths::BundleDir(), "Settings/app-info.json")
                                     : state.overridePath;
        std::string bytes;
        nlohmann::json parsed;
        if (AtomicFile::Read(path, bytes, kMaxInfoBytes))
            parsed = nlohmann::json::parse(bytes, nullptr, false);
        // A failed read leaves null here, and a syntax error gives a discarded value because
        // exceptions are off. Both, like a top-level array, end as null.
        if (!parsed.is_object())
            parsed = nlohmann::json();
        state.loaded = std::move(parsed);
    }
    return *state.loaded;
}

} // namespace

bool SharingAppInfo::HasInfoDictionary()
{
    return Dictionary().is_object();
}

nlohmann::json SharingAppInfo::objectForInfoDictionaryKey(const std::string& key)
{
    const nlohmann::json& dict = Dictionary();
    if (!dict.is_object())
        return nlohmann::json();
    auto it = dict.find(key);
    // Returns a copy, which stays valid after UseInfoFile drops the dictionary.
    return it == dict.end() ? nlohmann::json() : *it;
}

std::string SharingAppInfo::StringForKey(const std::string& key)
{
    const nlohmann::json value = objectForInfoDictionaryKey(key);
    // Values are not converted: the number 7 gives an empty string.
    return value.is_string() ? value.get<std::string>() : std::string();
}

std::string SharingAppInfo::bundlePath()
{
    return LinuxPaths::BundleDir();
}

std::vector<std::string> SharingAppInfo::URLSchemes()
{
    std::vector<std::string> schemes;
    const nlohmann::json types = objectForInfoDictionaryKey("CFBundleURLTypes");
    if (!types.is_array())
        return schemes;
    // Malformed entries are skipped one by one. Two entries listing "a", "b" and "c" give all
    // three in file order, and duplicates are kept.
    for (const auto& type : types) {
        if (!type.is_object())
            continue;
        auto list = type.find("CFBundleURLSchemes");
        if (list == type.end() || !list->is_array())
            continue;
        for (const auto& scheme : *list)
            if (scheme.is_string())
                schemes.push_back(scheme.get<std::string>());
    }
    return schemes;
}

void SharingAppInfo::UseInfoFile(const std::string& path)
{
    State& state = Current();
    state.overridePath = path;
    // Ends the life of what Dictionary returned by reference, so such a reference must not be held
    // across this call. An empty path selects the bundle's file again.
    state.loaded.reset();
}
