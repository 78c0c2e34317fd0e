/*
 * Changes environment variables through Set and Unset, each of which first records the old state
 * for the destructor to replay.
 */
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

// Sets or removes environment variables for the scope and puts the old
// values back, the last change first.
class ScopedEnv
{
public:
    ScopedEnv() = default;
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    void Set(const char* name, const std::string& value)
    {
        Save(name);
        setenv(name, value.c_str(), 1);
    }
    void Unset(const char* name)
    {
        Save(name);
        unsetenv(name);
    }
    ~ScopedEnv()
    {
        // With A unset, Set A to 1 and then to 2 saves "unset" and "1"; replaying backwards ends
        // at unset, forwards would leave 1.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->had)
                setenv(it->name.c_str(), it->value.c_str(), 1);
            else
                unsetenv(it->name.c_str());
        }
    }

private:
    struct Saved
    {
        std::string name, value;
        // Tells a variable that was set but empty from one that was absent.
        bool had;
    };
    void Save(const char* name)
    {
        const char* before = std::getenv(name);
        m_saved.push_back({name, before ? before : "", before != nullptr});
    }
    std::vector<Saved> m_saved;
};
