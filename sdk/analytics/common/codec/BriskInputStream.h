#pragma once

#include "BriskDecodeException.h"
#include "BriskStructBase.h"
#include "BriskTypes.h"
#include "BufferReader.h"
#include "DataHead.h"

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace analyticsplover {

// Reads tagged fields from a borrowed byte range. Fields must be read in
// ascending tag order: the search only moves forward, skipping fields that
// were not asked for. Malformed input throws BriskDecodeException; a reader
// that has thrown is discarded by its caller.
//
// Counts taken from the bytes (map entries, list elements, byte-array and
// string lengths) are refused with the buffer-overflow error when the bytes
// left cannot hold them, before any container is sized.
class BriskInputStream
{
public:
    BriskInputStream() = default;
    BriskInputStream(const char* data, size_t length) : m_reader(data, length) {}

    void setBuffer(const char* data, size_t length)
    {
        m_reader.setBuffer(data, length);
        m_depth = 0;
    }

    // Moves to the field with the tag; false when it is absent (a higher tag,
    // the end of the struct, or the end of the bytes came first).
    bool skipToTag(uint8_t tag);
    void skipField(uint8_t type);
    void skipToStructEnd();

    void read(int8_t& value, uint8_t tag, bool required);
    void read(char& value, uint8_t tag, bool required);
    void read(bool& value, uint8_t tag, bool required);
    void read(int16_t& value, uint8_t tag, bool required);
    void read(int32_t& value, uint8_t tag, bool required);
    void read(int64_t& value, uint8_t tag, bool required);
    void read(float& value, uint8_t tag, bool required);
    void read(std::string& value, uint8_t tag, bool required);
    void read(std::vector<char>& bytes, uint8_t tag, bool required);
    void read(std::vector<signed char>& bytes, uint8_t tag, bool required);
    void read(std::vector<unsigned char>& bytes, uint8_t tag, bool required);

    template <typename K, typename V>
    void read(std::map<K, V>& map, uint8_t tag, bool required)
    {
        if (!findField(tag, required, false))
            return;
        DataHead head = readHead();
        if (head.type != kBriskMap)
            throw BriskDecodeException::Format("read 'map' type mismatch, tag: %d, get type: %d.", tag, head.type);
        int32_t count = 0;
        read(count, 0, true);
        if (count < 0)
            throw BriskDecodeException::Format("invalid map, tag: %d, size: %d", tag, count);
        // Each entry holds at least two heads.
        m_reader.require(2 * static_cast<size_t>(count));
        DepthGuard guard(*this);
        map.clear();
        for (int32_t i = 0; i < count; ++i) {
            K key{};
            V value{};
            read(key, 0, true);
            read(value, 1, true);
            map.emplace(std::move(key), std::move(value)); // a repeated key keeps its first value
        }
    }

    template <typename T>
    void read(std::vector<T>& list, uint8_t tag, bool required)
    {
        if (!findField(tag, required, false))
            return;
        DataHead head = readHead();
        if (head.type != kBriskList)
            throw BriskDecodeException::Format("read 'vector' type mismatch, tag: %d, get type: %d.", tag, head.type);
        int32_t count = readListCount(tag);
        DepthGuard guard(*this);
        list.clear();
        list.resize(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
            read(list[static_cast<size_t>(i)], 0, true);
    }

    template <typename T, typename = std::enable_if_t<std::is_base_of<BriskStructBase, T>::value>>
    void read(T& value, uint8_t tag, bool required)
    {
        if (!findField(tag, required, false))
            return;
        DataHead head = readHead();
        if (head.type != kBriskStructBegin)
            throw BriskDecodeException::Format("read 'struct' type mismatch, tag: %d, get type: %d.", tag, head.type);
        DepthGuard guard(*this);
        value.readFrom(*this);
        skipToStructEnd();
    }

    const BufferReader& reader() const { return m_reader; }

private:
    // Counts one level of struct, map or list nesting while it is open.
    class DepthGuard
    {
    public:
        explicit DepthGuard(BriskInputStream& stream);
        ~DepthGuard() { --m_stream.m_depth; }
        DepthGuard(const DepthGuard&) = delete;
        DepthGuard& operator=(const DepthGuard&) = delete;

    private:
        BriskInputStream& m_stream;
    };

    // skipToTag plus the missing-field rule: false for an absent optional
    // field, the "require field not exist" error for an absent required one.
    bool findField(uint8_t tag, bool required, bool fullStop);
    DataHead readHead();
    int64_t readInteger(uint8_t tag, uint8_t widest, const char* name);
    int32_t readListCount(uint8_t tag);
    void readBytes(std::vector<char>& bytes, uint8_t tag);

    BufferReader m_reader;
    int m_depth = 0;
};

// Reads a struct that is the whole content of a buffer: its fields back to
// back, no struct heads. Codec errors propagate.
template <typename T>
T readTopLevel(const std::vector<char>& bytes)
{
    BriskInputStream is(bytes.data(), bytes.size());
    T value;
    value.readFrom(is);
    return value;
}

} // namespace analyticsplover
