#pragma once

#include "client_cus_utility.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

// Writes an update reply from the one description of its fields
// (tagCusPkg::fields), big-endian, texts with their NUL counted; with a
// fault set it damages the reply on the way, as a broken server would.
class CusReplyWriter
{
public:
    enum class Fault
    {
        None,
        LengthOffByOne,    // the length field says one byte more than sent
        LengthBelowHead,   // the length field says 10
        OversizedText,     // the first text is one byte longer than its capacity
        CountAboveCapacity, // the package count says 11, nothing follows
        NegativeCount,     // the package count says -1, nothing follows
        CutShort,          // the last three bytes are missing, the length field agrees
        NotAReply,         // the direction field says 0 (a request)
    };

    explicit CusReplyWriter(Fault fault = Fault::None) : m_fault(fault) {}

    // The whole reply of `pkg` (its dwPkgLen is ignored and written right).
    std::string Write(tagCusPkg& pkg)
    {
        m_out.clear();
        m_textsWritten = 0;
        const uint16_t direction = pkg.wDirection;
        if (m_fault == Fault::NotAReply)
            pkg.wDirection = CUS_DIRECTION_REQUEST;
        pkg.fields(*this);
        pkg.wDirection = direction;
        if (m_fault == Fault::CutShort && m_out.size() > 24)
            m_out.resize(m_out.size() - 3);
        uint32_t length = uint32_t(m_out.size());
        if (m_fault == Fault::LengthOffByOne)
            length += 1;
        else if (m_fault == Fault::LengthBelowHead)
            length = 10;
        for (int i = 0; i < 4; ++i)
            m_out[size_t(i)] = char(length >> (8 * (3 - i)));
        return m_out;
    }

    template <class T>
    void num(T& value)
    {
        static_assert(std::is_integral<T>::value, "num() takes integers");
        const uint64_t bits = static_cast<uint64_t>(value);
        for (size_t i = 0; i < sizeof(T); ++i)
            m_out += char(bits >> (8 * (sizeof(T) - 1 - i)));
    }

    template <size_t N>
    void str(char (&text)[N])
    {
        std::string bytes(text, strnlen(text, N - 1));
        bytes += '\0';
        if (m_fault == Fault::OversizedText && m_textsWritten == 0)
            bytes = std::string(N, 'x') + '\0';
        ++m_textsWritten;
        uint32_t length = uint32_t(bytes.size());
        num(length);
        m_out += bytes;
    }

    template <class C>
    bool count(C& value, int)
    {
        C written = value;
        if (m_fault == Fault::CountAboveCapacity)
            written = C(CUS_MAX_PACKAGES + 1);
        else if (m_fault == Fault::NegativeCount)
            written = C(-1);
        num(written);
        return written == value;
    }

    bool group(uint8_t& flag)
    {
        num(flag);
        return flag == 1;
    }

private:
    Fault m_fault;
    std::string m_out;
    int m_textsWritten = 0;
};
