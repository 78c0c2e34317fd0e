#pragma once

#include "FieldVisitor.h"
#include "FuzzSupport.h"
#include "MsgCatalogue.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

// A message body as the bytes a harness fills it from, field by field: each
// number from as many bytes (big-endian), each text from a length byte and
// its bytes, each byte array from its bytes, each count and union selector
// from a byte (the count modulo its capacity plus one, the selector's
// index modulo their number). BodyFiller reads a body so; BodyWriter
// writes the bytes that fill a given body, for the seeds: the two sides of
// one form.
namespace fuzz {

// The requests a client sends, in the catalogue's order: a harness's
// selector byte picks one of them.
inline const std::vector<uint16_t>& RequestCommands()
{
    static const std::vector<uint16_t> requests = [] {
        std::vector<uint16_t> out;
        for (const CSProto::MsgInfo* info = CSProto::MsgCatalogue::Begin(); info != CSProto::MsgCatalogue::End();
             ++info)
            if (info->eDirection == CSProto::MsgDirection::Request)
                out.push_back(info->wCmd);
        return out;
    }();
    return requests;
}

class BodyFiller : public CSProto::FieldVisitor<BodyFiller>
{
public:
    explicit BodyFiller(Input& in) : m_in(in) {}

    template <class T>
    void onNum(T& x)
    {
        using U = std::make_unsigned_t<T>;
        U value = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            value = U(U(value << 8) | U(m_in.Byte()));
        x = T(value);
    }
    void onStr(char* s, size_t capacity)
    {
        const std::string text = m_in.Take(std::min<size_t>(m_in.Byte(), capacity - 1));
        std::memcpy(s, text.data(), text.size());
        s[text.size()] = '\0';
    }
    void onRaw(uint8_t* a, uint32_t count)
    {
        const std::string bytes = m_in.Take(count);
        std::memcpy(a, bytes.data(), bytes.size());
    }
    template <class C>
    bool onCount(C& count, size_t capacity)
    {
        count = C(m_in.Byte() % (capacity + 1));
        return true;
    }
    template <class Sel>
    void onSelector(Sel& selector, const uint64_t* selectors, size_t n)
    {
        selector = Sel(selectors[m_in.Byte() % n]);
    }

private:
    Input& m_in;
};

class BodyWriter : public CSProto::FieldVisitor<BodyWriter>
{
public:
    explicit BodyWriter(std::vector<uint8_t>& out) : m_out(out) {}

    template <class T>
    void onNum(T& x)
    {
        using U = std::make_unsigned_t<T>;
        const U value = U(x);
        for (size_t i = sizeof(T); i-- > 0;)
            m_out.push_back(uint8_t(value >> (8 * i)));
    }
    void onStr(char* s, size_t capacity)
    {
        const size_t length = std::min<size_t>({strnlen(s, capacity), capacity - 1, 255});
        m_out.push_back(uint8_t(length));
        m_out.insert(m_out.end(), s, s + length);
    }
    void onRaw(uint8_t* a, uint32_t count) { m_out.insert(m_out.end(), a, a + count); }
    template <class C>
    bool onCount(C& count, size_t capacity)
    {
        count = C(std::min<uint64_t>(uint64_t(count), std::min<size_t>(capacity, 255)));
        m_out.push_back(uint8_t(count));
        return true;
    }
    template <class Sel>
    void onSelector(Sel& selector, const uint64_t* selectors, size_t n)
    {
        const size_t at = size_t(std::find(selectors, selectors + n, uint64_t(selector)) - selectors);
        m_out.push_back(uint8_t(at < n ? at : 0));
    }

private:
    std::vector<uint8_t>& m_out;
};

} // namespace fuzz
