/*
 * Keeps the parameters in a vector searched from the front; set is the one place that adds
 * entries, which keeps keys unique.
 */
#include "VarnholtParams.h"

#include <algorithm>

VarnholtParams::VarnholtParams(std::initializer_list<std::pair<std::string, std::string>> strings)
{
    // Going through set means a repeated key keeps its first position but takes its last value.
    for (const auto& entry : strings)
        set(entry.first, entry.second);
}

void VarnholtParams::set(const std::string& key, VarnholtValue value)
{
    for (Entry& entry : m_entries) {
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    }
    m_entries.emplace_back(key, std::move(value));
}

// The remaining entries keep their order; an erased key that is set again goes to the end.
void VarnholtParams::erase(const std::string& key)
{
    m_entries.erase(
        std::remove_if(m_entries.begin(), m_entries.end(), [&key](const Entry& entry) { return entry.first == key; }),
        m_entries.end());
}

bool VarnholtParams::has(const std::string& key) const
{
    return find(key) != nullptr;
}

// The pointer refers into the vector, so a later set or erase can invalidate it.
const VarnholtValue* VarnholtParams::find(const std::string& key) const
{
    for (const Entry& entry : m_entries)
        if (entry.first == key)
            return &entry.second;
    return nullptr;
}

const std::string* VarnholtParams::string(const std::string& key) const
{
    const VarnholtValue* value = find(key);
    return value ? std::get_if<std::string>(value) : nullptr;
}
