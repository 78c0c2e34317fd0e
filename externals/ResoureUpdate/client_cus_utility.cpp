#include "client_cus_utility.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <type_traits>

namespace {

// Reads the reply's fields big-endian from a bounded buffer; the first
// field that does not fit (bytes missing, a text or count past its
// capacity) stops the walk and leaves the reader failed.
class CusReader
{
public:
    CusReader(const unsigned char* data, size_t size) : m_data(data), m_size(size) {}

    bool Failed() const { return m_failed; }

    template <class T>
    void num(T& value)
    {
        static_assert(std::is_integral<T>::value, "num() takes integers");
        if (!Take(sizeof(T)))
            return;
        uint64_t bits = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            bits = (bits << 8) | m_data[m_at - sizeof(T) + i];
        value = static_cast<T>(bits);
    }

    template <size_t N>
    void str(char (&text)[N])
    {
        uint32_t length = 0;
        num(length);
        // The NUL must fit: a text of exactly N bytes has to end in it.
        if (m_failed || length > N || !Take(length)) {
            m_failed = true;
            return;
        }
        std::memcpy(text, m_data + m_at - length, length);
        if (length < N) {
            text[length] = '\0';
        } else if (text[N - 1] != '\0') {
            text[N - 1] = '\0';
            m_failed = true;
        }
    }

    template <class C>
    bool count(C& value, int capacity)
    {
        num(value);
        if (m_failed || value < 0 || value > capacity) {
            m_failed = true;
            return false;
        }
        return true;
    }

    bool group(uint8_t& flag)
    {
        num(flag);
        return !m_failed && flag == 1;
    }

private:
    bool Take(size_t bytes)
    {
        if (m_failed || bytes > m_size - m_at) {
            m_failed = true;
            return false;
        }
        m_at += bytes;
        return true;
    }

    const unsigned char* m_data;
    size_t m_size;
    size_t m_at = 0;
    bool m_failed = false;
};

void PutBig(unsigned char* at, uint64_t value, size_t bytes)
{
    for (size_t i = 0; i < bytes; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * (bytes - 1 - i)));
}

// One decimal part of a version: digits only, at most CUS_VERSION_PART_MAX.
bool ParsePart(const char* begin, const char* end, uint32_t& value)
{
    if (begin == end)
        return false;
    value = 0;
    for (const char* p = begin; p != end; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        value = value * 10 + uint32_t(*p - '0');
        if (value > CUS_VERSION_PART_MAX)
            return false;
    }
    return true;
}

} // namespace

int client_cus_version_aton(const char* text, uint64_t* out)
{
    if (text == nullptr)
        return CUS_VERSION_TOO_FEW;
    const size_t length = strnlen(text, CUS_VERSION_PARSE_LIMIT);
    if (length == 0) {
        if (out != nullptr)
            *out = 0;
        return CUS_VERSION_OK;
    }
    const char* end = text + length;
    uint64_t version = 0;
    int parts = 0;
    const char* begin = text;
    for (;;) {
        const char* dot = static_cast<const char*>(std::memchr(begin, '.', size_t(end - begin)));
        const char* partEnd = dot != nullptr ? dot : end;
        if (parts == 4)
            return CUS_VERSION_TOO_MANY;
        uint32_t value = 0;
        if (!ParsePart(begin, partEnd, value))
            return CUS_VERSION_BAD_PART;
        // Added at its shift: a part above 65535 carries into the next.
        version += uint64_t(value) << (16 * (3 - parts));
        ++parts;
        if (dot == nullptr)
            break;
        begin = dot + 1;
    }
    if (parts < 4)
        return CUS_VERSION_TOO_FEW;
    if (out != nullptr)
        *out = version;
    return CUS_VERSION_OK;
}

int cus_version_ntoa(uint64_t version, char* out, size_t size)
{
    if (out == nullptr || size < CUS_VERSION_TEXT_SIZE)
        return -1;
    std::snprintf(out, size, "%u.%u.%u.%u", unsigned(version >> 48) & 0xFFFFu, unsigned(version >> 32) & 0xFFFFu,
                  unsigned(version >> 16) & 0xFFFFu, unsigned(version) & 0xFFFFu);
    return 0;
}

int client_cus_make_reqmsg(const char* version, uint32_t value, unsigned char* out, size_t capacity)
{
    uint64_t number = 0;
    if (version == nullptr || out == nullptr || client_cus_version_aton(version, &number) != CUS_VERSION_OK)
        return -1;
    const size_t textLength = std::strlen(version);
    // Head 28, then 1, value, n, the text with its NUL and the 4-byte tail.
    const size_t total = textLength + 45;
    if (total > capacity)
        return -1;
    static const unsigned char kTail[4] = {0x00, 0x02, 0x01, 0x02};
    unsigned char* p = out;
    PutBig(p + 0, total, 4);
    PutBig(p + 4, CUS_MAGIC, 2);
    PutBig(p + 6, CUS_PROTO_VERSION, 2);
    PutBig(p + 8, CUS_DIRECTION_REQUEST, 2);
    PutBig(p + 10, 0, 4); // the sequence id, written when the request is sent
    PutBig(p + 14, 0, 4);
    PutBig(p + 18, number, 8);
    PutBig(p + 26, textLength + 17, 2);
    PutBig(p + 28, 1, 4);
    PutBig(p + 32, value, 4);
    PutBig(p + 36, textLength + 1, 4);
    std::memcpy(p + 40, version, textLength + 1);
    std::memcpy(p + 41 + textLength, kTail, sizeof(kTail));
    return int(total);
}

int client_cus_process_msg(tagCusPkg* pkg, const unsigned char* data, size_t count)
{
    if (pkg == nullptr || data == nullptr || count < 4)
        return CUS_ERR_LENGTH;
    uint32_t length = 0;
    CusReader lengthReader(data, count);
    lengthReader.num(length);
    if (length != count)
        return CUS_ERR_LENGTH;

    // Parsed aside and stored whole, so that a damaged reply leaves the
    // record as it was.
    auto parsed = std::make_unique<tagCusPkg>(*pkg);
    CusReader reader(data, count);
    parsed->head(reader);
    if (reader.Failed())
        return CUS_ERR_MALFORMED;
    if (parsed->wResult != 0) {
        CusReader headOnly(data, count);
        pkg->head(headOnly);
        return pkg->wResult;
    }
    parsed->body(reader);
    if (reader.Failed())
        return CUS_ERR_MALFORMED;
    *pkg = *parsed;
    return 0;
}
