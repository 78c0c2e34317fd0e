#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Walks the value fields of one TLV field in wire order, either writing them
// to a buffer or reading them from the value bytes. Each field class lists
// its fields once; the same list serves both directions.
//
// Reading stays within the value's length: a fixed field or a count that
// does not fit, or a run longer than what is left after its count, marks the
// walk failed and every later field is left as it is. Writing fails only for
// a text or run too long for its count.
class FenwickTlvFields
{
public:
    static FenwickTlvFields Writer(std::vector<uint8_t>& out);
    static FenwickTlvFields Reader(const uint8_t* value, int32_t length);

    bool writing() const { return m_out != nullptr; }
    bool failed() const { return m_failed; }
    // Reading: the value's length and the bytes of it not read yet.
    int32_t length() const { return m_length; }
    int32_t left() const { return m_left; }

    void u8(const char* name, uint8_t& value);
    void u16(const char* name, uint16_t& value);
    void u32(const char* name, uint32_t& value);
    // A u8 count that may not exceed max: written cut to max, read above max fails.
    void count8(const char* name, uint8_t& value, uint8_t max);
    // u16 / u8 byte count, then the bytes.
    void text16(const char* name, std::string& value);
    void text8(const char* name, std::string& value);
    void bytes16(const char* name, std::vector<uint8_t>& value);
    // Exactly size bytes, no count (written zero-filled or cut to size).
    void fixedBytes(const char* name, std::vector<uint8_t>& value, size_t size);
    // All bytes of the value that are left.
    void restBytes(const char* name, std::vector<uint8_t>& value);
    void restText(const char* name, std::string& value);
    // Reserved bytes: skipped when read, written as zeros.
    void reserved(uint16_t count);
    // A u16 the wire carries and nobody keeps.
    void unkeptU16();

private:
    FenwickTlvFields() = default;

    bool Take(size_t size, const uint8_t** bytes);
    void Number(const char* name, uint8_t& value) { u8(name, value); }
    void Number(const char* name, uint16_t& value) { u16(name, value); }
    template <typename T>
    void Fixed(const char* name, T& value, void (*put)(std::vector<uint8_t>&, T),
               int32_t (*get)(const uint8_t**, int32_t*, T*));
    template <typename Count, typename Container>
    void Counted(const char* name, Container& value);
    template <typename Container>
    void Rest(const char* name, Container& value);

    std::vector<uint8_t>* m_out = nullptr;
    const uint8_t* m_cursor = nullptr;
    int32_t m_length = 0;
    int32_t m_left = 0;
    bool m_failed = false;
};
