#pragma once

#include "BriskInputStream.h"
#include "BriskOutputStream.h"

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace analyticsquillet {

// Named attributes of an RPC packet: attribute name -> struct type name ->
// the coded struct (written as a field with tag 0: 0x0A, fields, 0x0B).
class UniAttribute
{
public:
    using AttributeMap = std::map<std::string, std::map<std::string, std::vector<char>>>;

    // Stores the struct under (name, its type name), replacing what was there.
    template <typename T>
    void put(const std::string& name, const T& value)
    {
        m_os.reset();
        m_os.write(value, 0);
        m_data[name][T::className()] = m_os.bytes();
    }

    // Fills the struct from the bytes under (name, its type name). Throws
    // std::runtime_error when there are none, BriskDecodeException when they
    // do not decode.
    template <typename T>
    void get(const std::string& name, T& value) const
    {
        const std::vector<char>& bytes = find(name, T::className());
        analyticsplover::BriskInputStream is(bytes.data(), bytes.size());
        is.read(value, 0, true);
    }

    template <typename T>
    T get(const std::string& name) const
    {
        T value;
        get(name, value);
        return value;
    }

    const AttributeMap& attributes() const { return m_data; }

protected:
    const std::vector<char>& find(const std::string& name, const std::string& typeName) const;

    AttributeMap m_data;
    analyticsplover::BriskOutputStream m_os;
};

} // namespace analyticsquillet
