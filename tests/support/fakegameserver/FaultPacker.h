#pragma once

#include "MessagePacker.h"

#include <unordered_map>

// Packs a structure like the codec does, but places one fault in it, found
// from the same field description: the first count of a counted array or
// optional member is sent one above its capacity, or the first string is
// sent without its terminating NUL. The rest of the structure is written as
// usual, so a receiver fails on exactly that field.
class FaultPacker : public CSProto::BasicPacker<FaultPacker>
{
public:
    enum class Fault
    {
        OverCapacityCount, // the receiver fails with ErrCountOverflow
        BadString,         // the receiver fails with ErrStrUnterminated
    };

    FaultPacker(CSProto::SkarnWriteBuf& buf, Fault fault) : BasicPacker(buf), m_fault(fault) {}

    // True once the fault was written; a structure without a count (or a
    // string) is sent unchanged.
    bool applied() const { return m_applied; }

    template <class T>
    void onNum(T& x)
    {
        m_positions[&x] = m_buf.position();
        BasicPacker::onNum(x);
    }

    template <class C>
    bool onCount(C& count, size_t capacity)
    {
        if (!BasicPacker::onCount(count, capacity))
            return false;
        if (m_fault != Fault::OverCapacityCount || m_applied)
            return true;
        auto it = m_positions.find(&count);
        if (it == m_positions.end())
            return true;
        uint64_t over = uint64_t(capacity) + 1;
        int rc;
        if constexpr (sizeof(C) == 1)
            rc = m_buf.writeUInt8(uint8_t(over), it->second);
        else if constexpr (sizeof(C) == 2)
            rc = m_buf.writeUInt16(uint16_t(over), it->second);
        else
            rc = m_buf.writeUInt32(uint32_t(over), it->second);
        fail(rc);
        m_applied = rc == 0;
        return rc == 0;
    }

    void onStr(const char* s, size_t capacity)
    {
        if (m_fault != Fault::BadString || m_applied) {
            BasicPacker::onStr(s, capacity);
            return;
        }
        // The bytes of the string, with a letter where its NUL belongs.
        uint32_t n = uint32_t(strnlen(s, capacity - 1));
        if (m_buf.getLeftSize() < 4 + n + 1) {
            fail(CSProto::ErrShortWrite);
            return;
        }
        m_buf.writeUInt32(n + 1);
        m_buf.writeBytes(s, n);
        m_buf.writeUInt8('X');
        m_applied = true;
    }

private:
    Fault m_fault;
    bool m_applied = false;
    std::unordered_map<const void*, uint32_t> m_positions;
};
