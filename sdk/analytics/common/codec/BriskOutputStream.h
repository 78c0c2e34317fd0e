/*
 * Declares the encoder and defines its container and struct templates. These write a head and then
 * call write again for their contents, so nested maps, lists and structs unfold by overload
 * resolution down to the scalar overloads. All output gathers in one BufferWriter, in call order.
 */
#pragma once

#include "BriskStructBase.h"
#include "BriskTypes.h"
#include "BufferWriter.h"

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace analyticsplover {

// Writes values as tagged fields. Integers shrink to the narrowest width that
// holds them (0 becomes a bare Zero head); every number is big-endian.
class BriskOutputStream
{
public:
    void write(int8_t value, uint8_t tag);
    void write(char value, uint8_t tag) { write(static_cast<int8_t>(value), tag); }
    void write(bool value, uint8_t tag) { write(static_cast<int8_t>(value ? 1 : 0), tag); }
    void write(int16_t value, uint8_t tag);
    void write(int32_t value, uint8_t tag);
    void write(int64_t value, uint8_t tag);
    void write(float value, uint8_t tag);
    // Throws BriskDecodeException and writes nothing for strings over 100 MiB.
    void write(const std::string& value, uint8_t tag);
    // The three byte-vector overloads win over the list template, so bytes are stored as one block
    // instead of one field per element.
    void write(const std::vector<char>& bytes, uint8_t tag);
    void write(const std::vector<signed char>& bytes, uint8_t tag);
    void write(const std::vector<unsigned char>& bytes, uint8_t tag);

    template <typename K, typename V>
    void write(const std::map<K, V>& map, uint8_t tag)
    {
        writeHead(kBriskMap, tag);
        write(static_cast<int32_t>(map.size()), 0);
        // Key and value take tags 0 and 1, the tags the map reader asks for.
        for (const auto& entry : map) { // std::map enumerates in ascending key order
            write(entry.first, 0);
            write(entry.second, 1);
        }
    }

    // Elements all carry tag 0; their position alone gives the order.
    template <typename T>
    void write(const std::vector<T>& list, uint8_t tag)
    {
        writeHead(kBriskList, tag);
        write(static_cast<int32_t>(list.size()), 0);
        for (const auto& element : list)
            write(element, 0);
    }

    template <typename T, typename = std::enable_if_t<std::is_base_of<BriskStructBase, T>::value>>
    void write(const T& value, uint8_t tag)
    {
        writeHead(kBriskStructBegin, tag);
        // writeTo has to emit fields in ascending tag order, since the reader cannot go back.
        value.writeTo(*this);
        // Readers recognise the end by its type, so the tag is a filler.
        writeHead(kBriskStructEnd, 0);
    }

    void writeHead(uint8_t type, uint8_t tag);

    BufferWriter& buffer() { return m_writer; }
    const char* data() const { return m_writer.data(); }
    size_t length() const { return m_writer.length(); }
    std::vector<char> bytes() const { return std::vector<char>(data(), data() + length()); }
    void reset() { m_writer.reset(); }

private:
    void writeBytes(const void* bytes, size_t count, uint8_t tag);

    BufferWriter m_writer;
};

} // namespace analyticsplover
