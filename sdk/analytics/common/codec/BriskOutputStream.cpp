/*
 * Encodes values into the byte layout that BriskInputStream reads, appending to m_writer. Each
 * write emits a head with type and tag, then the payload. Integer overloads hand a value that fits
 * down to the next narrower one, and strings and byte arrays add a length before their raw bytes.
 */
#include "BriskOutputStream.h"

#include "BriskDecodeException.h"
#include "DataHead.h"

#include <cstring>

namespace analyticsplover {

namespace {

template <typename U>
void PutBigEndian(BufferWriter& writer, U value)
{
    uint8_t bytes[sizeof(U)];
    // Most significant byte first: for a uint16_t of 300 the shifts are 8 and 0, giving 01 2C.
    for (size_t i = 0; i < sizeof(U); ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * (sizeof(U) - 1 - i)));
    writer.writeBuf(bytes, sizeof(U));
}

} // namespace

void BriskOutputStream::writeHead(uint8_t type, uint8_t tag)
{
    DataHead::writeTo(m_writer, type, tag);
}

void BriskOutputStream::write(int8_t value, uint8_t tag)
{
    if (value == 0) {
        writeHead(kBriskZero, tag);
        return;
    }
    writeHead(kBriskInt8, tag);
    m_writer.writeBuf(&value, 1);
}

void BriskOutputStream::write(int16_t value, uint8_t tag)
{
    // Delegating before any head is written keeps it to one head per value. An int64_t of 5 passes
    // through every narrower overload and ends as an Int8 head plus one byte.
    if (value >= -128 && value <= 127) {
        write(static_cast<int8_t>(value), tag);
        return;
    }
    writeHead(kBriskInt16, tag);
    PutBigEndian(m_writer, static_cast<uint16_t>(value));
}

void BriskOutputStream::write(int32_t value, uint8_t tag)
{
    if (value >= -32768 && value <= 32767) {
        write(static_cast<int16_t>(value), tag);
        return;
    }
    writeHead(kBriskInt32, tag);
    PutBigEndian(m_writer, static_cast<uint32_t>(value));
}

void BriskOutputStream::write(int64_t value, uint8_t tag)
{
    if (value >= INT32_MIN && value <= INT32_MAX) {
        write(static_cast<int32_t>(value), tag);
        return;
    }
    writeHead(kBriskInt64, tag);
    PutBigEndian(m_writer, static_cast<uint64_t>(value));
}

void BriskOutputStream::write(float value, uint8_t tag)
{
    uint32_t bits = 0;
    // Stores the bit pattern unchanged; floats are not shortened, not even 0.0.
    std::memcpy(&bits, &value, sizeof(bits));
    writeHead(kBriskFloat, tag);
    PutBigEndian(m_writer, bits);
}

void BriskOutputStream::write(const std::string& value, uint8_t tag)
{
    // 255 is the largest size the one-byte length can hold; from 256 on, a four-byte length is
    // used.
    if (value.size() < 256) {
        writeHead(kBriskShortString, tag);
        uint8_t length = static_cast<uint8_t>(value.size());
        m_writer.writeBuf(&length, 1);
    } else if (value.size() <= kBriskMaxStringLength) {
        writeHead(kBriskLongString, tag);
        PutBigEndian(m_writer, static_cast<uint32_t>(value.size()));
    } else {
        throw BriskDecodeException::Format("invalid string size, tag: %d, size: %u", tag,
                                           static_cast<unsigned>(value.size()));
    }
    m_writer.writeBuf(value.data(), value.size());
}

void BriskOutputStream::writeBytes(const void* bytes, size_t count, uint8_t tag)
{
    writeHead(kBriskByteArray, tag);
    writeHead(kBriskInt8, 0);
    // The count is itself a field and shrinks like other integers: 3 bytes give an Int8 count,
    // none a Zero head. The data then follows without heads, as readBytes expects.
    write(static_cast<int32_t>(count), 0);
    m_writer.writeBuf(bytes, count);
}

void BriskOutputStream::write(const std::vector<char>& bytes, uint8_t tag)
{
    writeBytes(bytes.data(), bytes.size(), tag);
}

void BriskOutputStream::write(const std::vector<signed char>& bytes, uint8_t tag)
{
    writeBytes(bytes.data(), bytes.size(), tag);
}

void BriskOutputStream::write(const std::vector<unsigned char>& bytes, uint8_t tag)
{
    writeBytes(bytes.data(), bytes.size(), tag);
}

} // namespace analyticsplover
