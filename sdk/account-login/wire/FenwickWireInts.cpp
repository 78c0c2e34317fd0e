/*
 * Moves 8, 16 and 32-bit unsigned integers between host values and big-endian bytes. Two templates
 * do the shifting, and the width of the value type decides how many bytes are read or appended.
 */
#include "FenwickWireInts.h"

namespace {

template <typename T>
int32_t GetBigEndian(const uint8_t** cursor, int32_t* left, T* value)
{
    constexpr int32_t kSize = static_cast<int32_t>(sizeof(T));
    // Checked before any byte is touched, so a failed read leaves cursor, count and value
    // unchanged.
    if (left && *left < kSize)
        return -1;
    T result = 0;
    for (int32_t i = 0; i < kSize; ++i)
        result = static_cast<T>((result << 8) | (*cursor)[i]);
    *value = result;
    *cursor += kSize;
    if (left)
        *left -= kSize;
    return 0;
}

template <typename T>
void PutBigEndian(std::vector<uint8_t>& buffer, T value)
{
    // The shift starts at the top byte: a 16-bit 0x1234 goes out with shifts 8 and 0, as 0x12 then
    // 0x34.
    for (int shift = static_cast<int>(sizeof(T) * 8) - 8; shift >= 0; shift -= 8)
        buffer.push_back(static_cast<uint8_t>(value >> shift));
}

} // namespace

int32_t GetChar(const uint8_t** cursor, int32_t* left, uint8_t* value)
{
    return GetBigEndian(cursor, left, value);
}

int32_t GetWord(const uint8_t** cursor, int32_t* left, uint16_t* value)
{
    return GetBigEndian(cursor, left, value);
}

int32_t GetDWord(const uint8_t** cursor, int32_t* left, uint32_t* value)
{
    return GetBigEndian(cursor, left, value);
}

void FenwickPutChar(std::vector<uint8_t>& buffer, uint8_t value)
{
    buffer.push_back(value);
}

void FenwickPutWord(std::vector<uint8_t>& buffer, uint16_t value)
{
    PutBigEndian(buffer, value);
}

void FenwickPutDWord(std::vector<uint8_t>& buffer, uint32_t value)
{
    PutBigEndian(buffer, value);
}
