/*
 * Keeps one JSON settings tree for the whole process and answers dotted-path lookups in it. A load
 * parses and checks the text in a local value and moves it into the shared store only when each
 * check has passed. Readers and Set first call EnsureLoaded, which tries the bundle's file when
 * nothing has been loaded yet, and then walk the tree under the store's lock.
 */
#include "DeploySettings.h"

#include "AtomicFile.h"
#include "LinuxPaths.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

namespace DeploySettings {

namespace {

// Shared by the functions below; the fields are read and written only while the lock is held.
struct Store
{
    // Recursive because EnsureLoaded holds it while LoadFile locks it again on the same thread.
    std::recursive_mutex lock;
    // Only false sends a read to the disk.
    bool loaded = false;
    nlohmann::json root = nlohmann::json::object();
    std::string error; // why the last load failed; "" after a good one
};

// Walks a document and finds the first object that names one key twice:
// the JSON reader would keep only the last value, so a settings file with a
// repeated key says two things and is refused.
class DuplicateKeyCheck : public nlohmann::json_sax<nlohmann::json>
{
public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override
    {
        // A fresh set for each object: {"a":{"x":1},"b":{"x":2}} uses x in two objects and passes.
        m_keys.emplace_back();
        m_path.emplace_back();
        return true;
    }
    bool key(string_t& name) override
    {
        m_path.back() = name;
        if (!m_keys.back().insert(name).second) {
            // Returning false stops the parse at the first repeat. For {"a":[{"b":1,"b":2}]} the
            // path parts are a, [] and b, which gives "a.[].b".
            duplicate = Path();
            return false;
        }
        return true;
    }
    bool end_object() override
    {
        m_keys.pop_back();
        m_path.pop_back();
        return true;
    }
    bool start_array(std::size_t) override
    {
        // Arrays hold no keys; an empty set keeps the stacks in step.
        m_keys.emplace_back();
        m_path.emplace_back("[]");
        return true;
    }
    bool end_array() override { return end_object(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    std::string duplicate; // the dotted path of the repeated key

private:
    std::string Path() const
    {
        std::string path;
        for (const std::string& part : m_path)
            path += (path.empty() ? "" : ".") + part;
        return path;
    }
    std::vector<std::set<std::string>> m_keys;
    std::vector<std::string> m_path;
};

Store& State()
{
    static Store store;
    return store;
}

// The caller must hold the lock for as long as it uses the result, which points into the tree.
// Each part is looked up in the object found so far, so a path that runs through a list or a plain
// value gives null, and a member with a dot in its own name cannot be reached.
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
    std::string error;
    nlohmann::json parsed;
    // Cleared so that a stale error from an earlier call is not reported when the read fails
    // without setting errno.
    errno = 0;
    if (!AtomicFile::Read(path, text, 1u << 20)) {
        error = "cannot read " + path + (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string());
    } else {
        // With exceptions switched off, malformed text comes back as a discarded value instead of
        // a throw.
        parsed = nlohmann::json::parse(text, nullptr, false);
        if (parsed.is_discarded() || !parsed.is_object()) {
            error = path + " is not a JSON object";
        } else {
            // The text is parsed a second time because the finished tree no longer shows a repeat.
            DuplicateKeyCheck check;
            nlohmann::json::sax_parse(text, &check);
            if (!check.duplicate.empty())
                error = path + " names the key \"" + check.duplicate + "\" twice";
        }
    }
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    State().error = error;
    if (!error.empty())
        return false;
    State().root = std::move(parsed);
    State().loaded = true;
    return true;
}

std::string LoadError()
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    return State().error;
}

void EnsureLoaded()
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    if (State().loaded)
        return;
    // Set before the load, so a missing or bad file is tried once and not again on every read.
    State().loaded = true;
    LoadFile(LinuxPaths::Join(LinuxPaths::BundleDir(), "Settings/deploy.json"));
}

void Clear()
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    State().error.clear();
    State().root = nlohmann::json::object();
    // Counts as loaded, so later reads see an empty tree and leave the bundle's file alone.
    State().loaded = true;
}

void Reset()
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    State().error.clear();
    State().root = nlohmann::json::object();
    State().loaded = false;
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
    // Nothing is converted: the string "80" and the number 80.0 both give the fallback.
    return (node && node->is_number_integer()) ? node->get<long long>() : fallback;
}

void Set(const std::string& key, const nlohmann::json& value)
{
    // Loading comes first; otherwise the next read would load the file over the value set here.
    EnsureLoaded();
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    nlohmann::json* node = &State().root;
    size_t start = 0;
    for (;;) {
        size_t dot = key.find('.', start);
        std::string part = key.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        // A new member starts as null and becomes an object here; a plain value in the way is
        // replaced. Setting "a.b" to 1 in {"a":5} leaves {"a":{"b":1}}.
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
