#pragma once

#include <cstdint>
#include <memory>

// Big-endian byte buffers of the game-server protocol. Every primitive checks
// the room left before it touches a byte and moves the position only when it
// succeeds, so no input can push the position past the length.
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

    int writeUInt8(uint8_t value);
    int writeUInt16(uint16_t value);
    int writeUInt32(uint32_t value);
    int writeUInt64(uint64_t value);
    int writeBytes(const void* src, uint32_t count);
    // Skips count bytes that a later patch fills.
    int reserve(uint32_t count);

    // Patches at an absolute position without moving the position.
    int writeUInt8(uint8_t value, uint32_t pos);
    int writeUInt16(uint16_t value, uint32_t pos);
    int writeUInt32(uint32_t value, uint32_t pos);

    uint8_t* buffer() const { return m_buffer; }
    uint32_t position() const { return m_position; }
    uint32_t length() const { return m_length; }
    uint32_t getLeftSize() const { return m_length - m_position; }

private:
    bool hasRoom(uint32_t count) const;
    bool hasRoomAt(uint32_t pos, uint32_t count) const;

    uint8_t* m_buffer;
    uint32_t m_position;
    uint32_t m_length;
    bool m_ownsBuffer;
};

class SkarnReadBuf
{
public:
    SkarnReadBuf(const void* buffer, uint32_t length);

    int readUInt8(uint8_t& value);
    int readUInt16(uint16_t& value);
    int readUInt32(uint32_t& value);
    int readUInt64(uint64_t& value);
    int readBytes(void* dst, uint32_t count);

    // The next count bytes without consuming them; null when fewer are left.
    const uint8_t* peek(uint32_t count) const;
    // Consumes count bytes after a successful peek.
    void skip(uint32_t count);

    const uint8_t* buffer() const { return m_buffer; }
    uint32_t position() const { return m_position; }
    uint32_t length() const { return m_length; }
    uint32_t getLeftSize() const;

private:
    const uint8_t* m_buffer;
    uint32_t m_position;
    uint32_t m_length;
};

} // namespace halvard_skarn_np
