#pragma once

#include "Debug.h"

#include <cstdint>
#include <cstring>

// Big-endian byte buffers of the game-server protocol. Every primitive checks
// the room left before it touches a byte and moves the position only when it
// succeeds, so no input can push the position past the length.
// Primitives run once per field; they are forced inline into the walks.
#define SKARN_INLINE inline __attribute__((always_inline))

namespace halvard_skarn_np {

// Failure codes shared by the buffers and every generated pack/unpack.
enum SkarnError : int
{
    ErrShortWrite = -1,      // a write, reserve or patch needs more room than there is
    ErrShortRead = -2,       // a read needs more bytes than are left
    ErrStrTooLong = -3,      // a received string is longer than its char buffer
    ErrStrEmpty = -4,        // a received string length is 0 (even "" carries its NUL)
    ErrStrUnterminated = -5, // a received string does not end in its only NUL
    ErrNegativeCount = -6,   // a signed count field is negative
    ErrCountOverflow = -7,   // a count exceeds its array's capacity
    ErrNullArg = -8,         // writeBytes/readBytes without a pointer
    ErrBadPkgLen = -9,       // a packet's total length cannot hold its header, or exceeds 16 bits
    ErrNullBuffer = -19,     // a raw-bytes entry point without a buffer
};

namespace detail {

// The invariant of both buffers; no input can break it, so a violation is a
// programming error.
inline void CheckPosition(uint32_t position, uint32_t length)
{
    if (position > length)
        Debug::Assert(false, "position <= length");
}

template <class T>
inline void StoreBig(uint8_t* out, T value)
{
    for (int i = int(sizeof(T)) - 1; i >= 0; --i) {
        out[i] = uint8_t(value);
        value = T(value >> 8);
    }
}

template <class T>
inline T LoadBig(const uint8_t* in)
{
    T value = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        value = T((value << 8) | in[i]);
    return value;
}

} // namespace detail

class SkarnWriteBuf
{
public:
    // Wraps the caller's bytes; they stay the caller's.
    SkarnWriteBuf(void* buffer, uint32_t length);
    // Allocates and owns a buffer of the given capacity.
    explicit SkarnWriteBuf(uint32_t length);
    ~SkarnWriteBuf();
    SkarnWriteBuf(const SkarnWriteBuf&) = delete;
    SkarnWriteBuf& operator=(const SkarnWriteBuf&) = delete;

    int writeUInt8(uint8_t value) { return put(value); }
    int writeUInt16(uint16_t value) { return put(value); }
    int writeUInt32(uint32_t value) { return put(value); }
    int writeUInt64(uint64_t value) { return put(value); }
    int writeBytes(const void* src, uint32_t count)
    {
        if (!src)
            return ErrNullArg;
        if (!hasRoom(count))
            return ErrShortWrite;
        if (count)
            std::memcpy(m_buffer + m_position, src, count);
        m_position += count;
        return 0;
    }
    // Skips count bytes that a later patch fills.
    int reserve(uint32_t count)
    {
        if (!hasRoom(count))
            return ErrShortWrite;
        m_position += count;
        return 0;
    }

    // Patches at an absolute position without moving the position.
    int writeUInt8(uint8_t value, uint32_t pos);
    int writeUInt16(uint16_t value, uint32_t pos);
    int writeUInt32(uint32_t value, uint32_t pos);

    uint8_t* buffer() const { return m_buffer; }
    uint32_t position() const { return m_position; }
    uint32_t length() const { return m_length; }
    uint32_t getLeftSize() const { return m_length - m_position; }

private:
    SKARN_INLINE bool hasRoom(uint32_t count) const
    {
        detail::CheckPosition(m_position, m_length);
        return m_position <= m_length && count <= m_length - m_position;
    }
    bool hasRoomAt(uint32_t pos, uint32_t count) const
    {
        detail::CheckPosition(m_position, m_length);
        return pos <= m_length && count <= m_length - pos;
    }
    template <class T>
    SKARN_INLINE int put(T value)
    {
        if (!hasRoom(sizeof(T)))
            return ErrShortWrite;
        detail::StoreBig(m_buffer + m_position, value);
        m_position += sizeof(T);
        return 0;
    }

    uint8_t* m_buffer;
    uint32_t m_position;
    uint32_t m_length;
    bool m_ownsBuffer;
};

class SkarnReadBuf
{
public:
    SkarnReadBuf(const void* buffer, uint32_t length);

    int readUInt8(uint8_t& value) { return get(value); }
    int readUInt16(uint16_t& value) { return get(value); }
    int readUInt32(uint32_t& value) { return get(value); }
    int readUInt64(uint64_t& value) { return get(value); }
    int readBytes(void* dst, uint32_t count)
    {
        if (!dst)
            return ErrNullArg;
        if (getLeftSize() < count)
            return ErrShortRead;
        if (count)
            std::memcpy(dst, m_buffer + m_position, count);
        m_position += count;
        return 0;
    }

    // The next count bytes without consuming them; null when fewer are left.
    const uint8_t* peek(uint32_t count) const { return count <= getLeftSize() ? m_buffer + m_position : nullptr; }
    // Consumes count bytes (at most what is left) after a peek.
    void skip(uint32_t count)
    {
        uint32_t left = getLeftSize();
        m_position += count <= left ? count : left;
    }

    const uint8_t* buffer() const { return m_buffer; }
    uint32_t position() const { return m_position; }
    uint32_t length() const { return m_length; }
    SKARN_INLINE uint32_t getLeftSize() const
    {
        detail::CheckPosition(m_position, m_length);
        return m_position <= m_length ? m_length - m_position : 0;
    }

private:
    template <class T>
    SKARN_INLINE int get(T& value)
    {
        if (getLeftSize() < sizeof(T))
            return ErrShortRead;
        value = detail::LoadBig<T>(m_buffer + m_position);
        m_position += sizeof(T);
        return 0;
    }

    const uint8_t* m_buffer;
    uint32_t m_position;
    uint32_t m_length;
};

} // namespace halvard_skarn_np
