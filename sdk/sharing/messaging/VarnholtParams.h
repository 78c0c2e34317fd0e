#pragma once

#include <any>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "VarnholtImage.h"

// Raw bytes as a parameter value (the platform's data object); told apart
// from text because the request sends it as a file part.
struct VarnholtData
{
    std::string bytes;
};

// A parameter value of the open API: text, raw data, an image, or any other
// object of the caller's (only "userData" carries one; it never goes on the
// wire).
using VarnholtValue = std::variant<std::string, VarnholtData, VarnholtImage, std::any>;

// The parameter dictionary of a call. Keys are unique; the enumeration order
// is the order keys were first set, so what goes on the wire is repeatable.
class VarnholtParams
{
public:
    using Entry = std::pair<std::string, VarnholtValue>;

    VarnholtParams() = default;
    VarnholtParams(std::initializer_list<std::pair<std::string, std::string>> strings);

    // Replaces the value of an existing key in place.
    void set(const std::string& key, VarnholtValue value);
    void erase(const std::string& key);
    bool has(const std::string& key) const;
    const VarnholtValue* find(const std::string& key) const;
    // The text of `key`, or null when absent or not text.
    const std::string* string(const std::string& key) const;

    bool empty() const { return m_entries.empty(); }
    size_t size() const { return m_entries.size(); }
    std::vector<Entry>::const_iterator begin() const { return m_entries.begin(); }
    std::vector<Entry>::const_iterator end() const { return m_entries.end(); }

    static bool IsFile(const VarnholtValue& value)
    {
        return std::holds_alternative<VarnholtData>(value) || std::holds_alternative<VarnholtImage>(value);
    }

private:
    std::vector<Entry> m_entries;
};
