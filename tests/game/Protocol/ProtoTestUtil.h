#pragma once

#include "GsPack.h"
#include "MessageFiller.h"

#include <memory>
#include <vector>

// Helpers of the protocol tests: bodies on the heap (the union is large),
// packing into a roomy buffer, and raw big-endian byte building.
namespace prototest {

inline std::unique_ptr<CSProto::GsBody> NewBody(uint64_t cmd)
{
    auto body = std::make_unique<CSProto::GsBody>();
    std::memset(static_cast<void*>(body.get()), 0, sizeof(CSProto::GsBody));
    body->construct(cmd);
    return body;
}

// Packs any structure (or a body when cmd is given) and returns its bytes.
template <class S>
std::vector<uint8_t> Pack(const S& s, unsigned version, int* rc = nullptr)
{
    std::vector<uint8_t> out(1 << 18);
    CSProto::SkarnWriteBuf buf(out.data(), uint32_t(out.size()));
    int r = s.pack(buf, version);
    if (rc)
        *rc = r;
    out.resize(buf.position());
    return out;
}

inline std::vector<uint8_t> PackBody(const CSProto::GsBody& body, uint64_t cmd, unsigned version, int* rc = nullptr)
{
    std::vector<uint8_t> out(1 << 18);
    CSProto::SkarnWriteBuf buf(out.data(), uint32_t(out.size()));
    int r = body.pack(cmd, buf, version);
    if (rc)
        *rc = r;
    out.resize(buf.position());
    return out;
}

template <class S>
int Unpack(S& s, const std::vector<uint8_t>& bytes, unsigned version, uint32_t* used = nullptr)
{
    CSProto::SkarnReadBuf buf(bytes.data(), uint32_t(bytes.size()));
    int rc = s.unpack(buf, version);
    if (used)
        *used = buf.position();
    return rc;
}

// Builds raw wire bytes field by field.
class Bytes
{
public:
    Bytes& u8(uint8_t v) { return put(v, 1); }
    Bytes& u16(uint16_t v) { return put(v, 2); }
    Bytes& u32(uint32_t v) { return put(v, 4); }
    Bytes& u64(uint64_t v) { return put(v, 8); }
    Bytes& raw(const void* p, size_t n)
    {
        auto b = static_cast<const uint8_t*>(p);
        m_bytes.insert(m_bytes.end(), b, b + n);
        return *this;
    }
    // A string as the codec sends it: length with the NUL, then the bytes.
    Bytes& str(const char* s)
    {
        size_t n = std::strlen(s) + 1;
        u32(uint32_t(n));
        return raw(s, n);
    }
    Bytes& zeros(size_t n)
    {
        m_bytes.insert(m_bytes.end(), n, 0);
        return *this;
    }
    const std::vector<uint8_t>& get() const { return m_bytes; }
    operator const std::vector<uint8_t>&() const { return m_bytes; }

private:
    Bytes& put(uint64_t v, int width)
    {
        for (int i = width - 1; i >= 0; --i)
            m_bytes.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    std::vector<uint8_t> m_bytes;
};

} // namespace prototest
