#pragma once

#include "FieldVisitor.h"

namespace CSProto {

// Writes a structure's fields into a write buffer. Derived is the final
// visitor, so that variants (such as test peers that send faulty packets)
// can replace single actions.
template <class Derived>
class BasicPacker : public FieldVisitor<Derived>
{
public:
    explicit BasicPacker(SkarnWriteBuf& buf) : m_buf(buf) {}

    template <class T>
    CSPROTO_INLINE void onNum(T x)
    {
        int rc;
        if constexpr (sizeof(T) == 1)
            rc = m_buf.writeUInt8(uint8_t(x));
        else if constexpr (sizeof(T) == 2)
            rc = m_buf.writeUInt16(uint16_t(x));
        else if constexpr (sizeof(T) == 4)
            rc = m_buf.writeUInt32(uint32_t(x));
        else
            rc = m_buf.writeUInt64(uint64_t(x));
        this->fail(rc);
    }

    // A string that fills its buffer loses its last character: the buffer's
    // last byte is always sent as the terminator.
    void onStr(const char* s, size_t capacity)
    {
        uint32_t n = uint32_t(strnlen(s, capacity - 1));
        if (m_buf.getLeftSize() < 4 + n + 1) {
            this->fail(ErrShortWrite);
            return;
        }
        m_buf.writeUInt32(n + 1);
        m_buf.writeBytes(s, n);
        m_buf.writeUInt8(0);
    }

    void onRaw(const uint8_t* a, uint32_t count) { this->fail(m_buf.writeBytes(a, count)); }

    template <class C>
    bool onCount(C& count, size_t capacity)
    {
        return this->checkCount(count, capacity);
    }

protected:
    SkarnWriteBuf& m_buf;
};

class MessagePacker : public BasicPacker<MessagePacker>
{
public:
    using BasicPacker::BasicPacker;
};

// Reads a structure's fields from a read buffer, never past the bytes
// received and never past a field's capacity.
class MessageUnpacker : public FieldVisitor<MessageUnpacker>
{
public:
    explicit MessageUnpacker(SkarnReadBuf& buf) : m_buf(buf) {}

    template <class T>
    CSPROTO_INLINE void onNum(T& x)
    {
        int rc;
        if constexpr (sizeof(T) == 1) {
            uint8_t v = 0;
            rc = m_buf.readUInt8(v);
            x = T(v);
        } else if constexpr (sizeof(T) == 2) {
            uint16_t v = 0;
            rc = m_buf.readUInt16(v);
            x = T(v);
        } else if constexpr (sizeof(T) == 4) {
            uint32_t v = 0;
            rc = m_buf.readUInt32(v);
            x = T(v);
        } else {
            uint64_t v = 0;
            rc = m_buf.readUInt64(v);
            x = T(v);
        }
        fail(rc);
    }

    // The bytes are checked where they lie before they are copied, so the
    // host buffer always stays terminated, whatever arrives.
    void onStr(char* s, size_t capacity)
    {
        uint32_t n = 0;
        int rc = m_buf.readUInt32(n);
        if (rc != 0)
            return fail(rc);
        if (n > m_buf.getLeftSize())
            return fail(ErrShortRead);
        if (n > capacity)
            return fail(ErrStrTooLong);
        if (n == 0)
            return fail(ErrStrEmpty);
        const uint8_t* src = m_buf.peek(n);
        const void* nul = std::memchr(src, 0, n);
        if (nul != src + n - 1)
            return fail(ErrStrUnterminated);
        std::memcpy(s, src, n);
        m_buf.skip(n);
    }

    void onRaw(uint8_t* a, uint32_t count) { fail(m_buf.readBytes(a, count)); }

    template <class C>
    bool onCount(C& count, size_t capacity)
    {
        return checkCount(count, capacity);
    }

    // A field newer than the version read is zero.
    void onAbsent(void* field, size_t size) { std::memset(field, 0, size); }

private:
    SkarnReadBuf& m_buf;
};

} // namespace CSProto
