#pragma once

#include "FieldVisitor.h"

#include <algorithm>

// Fills a structure with recognisable non-zero data from its field
// description: integers from a running pattern, strings and byte arrays
// from the same pattern, counts at min(capacity, maxCount), optional members
// present, and union selectors on the variant's choice among the values
// that select a member. Fields newer than the walk's version stay as they
// are (construct them first).
class MessageFiller : public CSProto::FieldVisitor<MessageFiller>
{
public:
    explicit MessageFiller(uint32_t seed = 1, size_t maxCount = SIZE_MAX, unsigned variant = 0)
        : m_state(seed ? seed : 1), m_maxCount(maxCount), m_variant(variant)
    {}

    template <class T>
    void onNum(T& x)
    {
        x = T(next() | 1);
    }

    void onStr(char* s, size_t capacity)
    {
        size_t n = capacity - 1;
        for (size_t i = 0; i < n; ++i)
            s[i] = char('a' + next() % 26);
        s[n] = 0;
    }

    void onRaw(uint8_t* a, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
            a[i] = uint8_t(next() | 1);
    }

    template <class C>
    bool onCount(C& count, size_t capacity)
    {
        count = C(std::min(capacity, m_maxCount));
        return true;
    }

    template <class Sel>
    void onSelector(Sel& selector, const uint64_t* selectors, size_t n)
    {
        selector = Sel(selectors[m_variant % n]);
    }

private:
    uint32_t next()
    {
        m_state = m_state * 1664525u + 1013904223u;
        return m_state >> 8;
    }

    uint32_t m_state;
    size_t m_maxCount;
    unsigned m_variant;
};
