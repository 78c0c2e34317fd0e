/*
 * Moves the fields of one TLV value between members and bytes, in the direction chosen by the
 * factory function that made the object. The public methods lead to a few shared helpers: Fixed
 * for numbers, Counted for runs behind a count, and Rest for whatever remains. When reading, the
 * bytes are consumed through Take or the wire getters, which advance m_cursor and m_left together.
 * A failure is kept in m_failed, so a field list can run to its end and be checked once.
 */
#include "FenwickTlvFields.h"

#include "FenwickLog.h"
#include "FenwickWireInts.h"

#include <algorithm>
#include <limits>

// The writer keeps a pointer to out, so the buffer must outlive it. A set m_out is also what marks
// the object as a writer.
FenwickTlvFields FenwickTlvFields::Writer(std::vector<uint8_t>& out)
{
    FenwickTlvFields fields;
    fields.m_out = &out;
    return fields;
}

// The bytes are not copied; value must stay valid while the reader is in use.
FenwickTlvFields FenwickTlvFields::Reader(const uint8_t* value, int32_t length)
{
    FenwickTlvFields fields;
    fields.m_cursor = value;
    fields.m_length = length;
    fields.m_left = length;
    return fields;
}

bool FenwickTlvFields::Take(size_t size, const uint8_t** bytes)
{
    // An earlier failure also refuses a request that would fit, so no field is read from a wrong
    // position.
    if (m_failed || size > static_cast<size_t>(m_left)) {
        m_failed = true;
        return false;
    }
    *bytes = m_cursor;
    m_cursor += size;
    m_left -= static_cast<int32_t>(size);
    return true;
}

// The put and get functions fix the width on the wire. In reading, nothing is fetched once the
// walk has failed.
template <typename T>
void FenwickTlvFields::Fixed(const char* name, T& value, void (*put)(std::vector<uint8_t>&, T),
                             int32_t (*get)(const uint8_t**, int32_t*, T*))
{
    if (writing()) {
        FENWICK_LOG(3, "%s = %u", name, unsigned(value));
        put(*m_out, value);
    } else if (!m_failed && get(&m_cursor, &m_left, &value) != 0) {
        m_failed = true;
    }
}

void FenwickTlvFields::u8(const char* name, uint8_t& value)
{
    Fixed(name, value, FenwickPutChar, GetChar);
}

void FenwickTlvFields::u16(const char* name, uint16_t& value)
{
    Fixed(name, value, FenwickPutWord, GetWord);
}

void FenwickTlvFields::u32(const char* name, uint32_t& value)
{
    Fixed(name, value, FenwickPutDWord, GetDWord);
}

void FenwickTlvFields::count8(const char* name, uint8_t& value, uint8_t max)
{
    // Cuts the member itself, so a loop over the count that follows writes just as many entries.
    // With a max of 4, a 9 is written as 4, while a 9 that is read fails.
    if (writing())
        value = std::min(value, max);
    u8(name, value);
    if (!writing() && value > max)
        m_failed = true;
}

// Count sets both the width of the count and its limit: a text of 300 bytes fails with a u8 count
// and passes with a u16. Number picks u8 or u16 by the type of count.
template <typename Count, typename Container>
void FenwickTlvFields::Counted(const char* name, Container& value)
{
    if (writing()) {
        if (value.size() > std::numeric_limits<Count>::max()) {
            m_failed = true;
            return;
        }
        FENWICK_LOG(3, "%s len=%d", name, int(value.size()));
        Count count = static_cast<Count>(value.size());
        Number(name, count);
        m_out->insert(m_out->end(), value.begin(), value.end());
        return;
    }
    Count count = 0;
    Number(name, count);
    const uint8_t* bytes = nullptr;
    if (!m_failed && Take(count, &bytes)) {
        value.assign(bytes, bytes + count);
        FENWICK_LOG(3, "%s len=%d", name, int(count));
    }
}

void FenwickTlvFields::text16(const char* name, std::string& value)
{
    Counted<uint16_t>(name, value);
}

void FenwickTlvFields::text8(const char* name, std::string& value)
{
    Counted<uint8_t>(name, value);
}

void FenwickTlvFields::bytes16(const char* name, std::vector<uint8_t>& value)
{
    Counted<uint16_t>(name, value);
}

void FenwickTlvFields::fixedBytes(const char* name, std::vector<uint8_t>& value, size_t size)
{
    if (writing()) {
        FENWICK_LOG(3, "%s len=%d", name, int(size));
        // With size 16, a 20-byte value loses its last 4 bytes and a 10-byte value gains 6 zeros,
        // so the fields behind it keep their places.
        std::vector<uint8_t> exact(value.begin(),
                                   value.begin() + static_cast<std::ptrdiff_t>(std::min(size, value.size())));
        exact.resize(size, 0);
        m_out->insert(m_out->end(), exact.begin(), exact.end());
        return;
    }
    const uint8_t* bytes = nullptr;
    if (Take(size, &bytes))
        value.assign(bytes, bytes + size);
}

// No count is written, so the end of the value is the only end mark. Such a field has to be the
// last in its list.
template <typename Container>
void FenwickTlvFields::Rest(const char* name, Container& value)
{
    if (writing()) {
        FENWICK_LOG(3, "%s len=%d", name, int(value.size()));
        m_out->insert(m_out->end(), value.begin(), value.end());
        return;
    }
    const uint8_t* bytes = nullptr;
    // Take has moved m_cursor to the end of the run, which makes it the end of the range to copy.
    if (Take(static_cast<size_t>(m_left), &bytes))
        value.assign(bytes, m_cursor);
}

void FenwickTlvFields::restBytes(const char* name, std::vector<uint8_t>& value)
{
    Rest(name, value);
}

void FenwickTlvFields::restText(const char* name, std::string& value)
{
    Rest(name, value);
}

void FenwickTlvFields::reserved(uint16_t count)
{
    if (writing()) {
        m_out->insert(m_out->end(), count, 0);
        return;
    }
    const uint8_t* bytes = nullptr;
    Take(count, &bytes);
}

void FenwickTlvFields::unkeptU16()
{
    // Starts at zero, so a zero is what gets written; in reading, the number is dropped.
    uint16_t ignored = 0;
    u16("unkept", ignored);
}
