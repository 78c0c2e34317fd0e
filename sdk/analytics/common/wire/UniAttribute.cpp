/*
 * Finds the coded bytes of an attribute by its name and then by its struct type name, and throws
 * when either step has no match.
 */
#include "UniAttribute.h"

namespace analyticsquillet {

const std::vector<char>& UniAttribute::find(const std::string& name, const std::string& typeName) const
{
    auto outer = m_data.find(name);
    if (outer == m_data.end())
        throw std::runtime_error("UniAttribute not found key:" + name + ",type:" + typeName);
    const auto& inner = outer->second;
    // An exact match wins. The map is sorted, so the wildcard test below sees only the smallest
    // type name.
    auto found = inner.find(typeName);
    // A type name holding '?' is a wildcard the peer may have used.
    if (found == inner.end() && !inner.empty() && inner.begin()->first.find('?') != std::string::npos)
        found = inner.begin();
    if (found == inner.end()) {
        std::string text = "UniAttribute type match fail,key:" + name + ",type:" + typeName + ",";
        if (!inner.empty())
            text += "may be:" + inner.begin()->first;
        throw std::runtime_error(text);
    }
    // The reference points into m_data, so it must not be used after the attribute is removed.
    return found->second;
}

} // namespace analyticsquillet
