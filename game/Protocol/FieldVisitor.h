#pragma once

#include "SkarnBuf.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

// The per-field steps are tiny; inlining them keeps a structure's walk one
// straight function.
#define CSPROTO_INLINE inline __attribute__((always_inline))

// Every message structure of namespace CSProto describes its fields once, in
// wire order, in a member template `fields(V& v)`:
//
//   v.num(x)             an 8-, 16-, 32- or 64-bit integer (sign from its type)
//   v.str(sz)            a char[N] string: u32 length with the NUL, then the bytes
//   v.fixed(a)           a fixed array of K integers or structures; byte arrays raw
//   v.list(a, count)     a counted array; count is an earlier field of the structure
//   v.bytes(ab, count)   a counted byte array, raw
//   v.opt(m, count)      an optional member: a counted array of capacity 1
//   v.sub(st)            a nested structure
//   v.pick(sel, un)      a union member chosen by an earlier selector field
//   v.since(n).<any>     the next field exists only from version n
//
// Visitors (packer, unpacker, the tests' fillers and the fake server's fault
// packers) derive from FieldVisitor, which owns the rules shared by all of
// them: version clamping, count checks and the first failure stopping the
// walk. A derived visitor supplies the per-kind actions.
namespace CSProto {

using namespace halvard_skarn_np;

// The protocol's current version; every packet is written at it.
constexpr unsigned kProtoVersion = 9;

// A version of 0 or above the structure's own current version means "current".
constexpr unsigned ClampVersion(unsigned version, unsigned current)
{
    return (version == 0 || version > current) ? current : version;
}

template <class T>
struct IsCharArray : std::false_type
{
};
template <size_t N>
struct IsCharArray<char[N]> : std::true_type
{
};

template <class Derived>
class FieldVisitor
{
public:
    int result() const { return m_rc; }
    unsigned version() const { return m_version; }

    // Walks a whole structure at the given version (0 = its current one).
    template <class S>
    int run(S& s, unsigned version)
    {
        m_version = ClampVersion(version, S::kVersion);
        s.fields(self());
        return m_rc;
    }

    // A body that does not exist at the walk's version: nothing on the wire.
    template <class S>
    int absentBody(S& s)
    {
        self().onAbsent(&s, sizeof(s));
        return m_rc;
    }

    // Walks a union member chosen by selector at the given version.
    template <class U>
    int runUnion(U& u, uint64_t selector, unsigned version)
    {
        m_version = ClampVersion(version, U::kVersion);
        u.fields(self(), selector);
        return m_rc;
    }

    Derived& since(unsigned v)
    {
        m_since = v;
        return self();
    }

    template <class T>
    CSPROTO_INLINE void num(T& x)
    {
        static_assert(std::is_integral<T>::value, "num() takes integers");
        if (skip(x))
            return;
        self().onNum(x);
    }

    template <size_t N>
    void str(char (&s)[N])
    {
        if (skip(s))
            return;
        self().onStr(s, N);
    }

    template <class T, size_t K>
    void fixed(T (&a)[K])
    {
        if (skip(a))
            return;
        elements(a, K);
    }

    template <class T, size_t K, class C>
    void list(T (&a)[K], C& count)
    {
        if (skip(a))
            return;
        if (!self().onCount(count, K))
            return;
        elements(a, size_t(count));
    }

    template <size_t K, class C>
    void bytes(uint8_t (&a)[K], C& count)
    {
        if (skip(a))
            return;
        if (!self().onCount(count, K))
            return;
        self().onRaw(a, uint32_t(count));
    }

    template <class T, class C>
    void opt(T& m, C& count)
    {
        if (skip(m))
            return;
        if (!self().onCount(count, 1))
            return;
        if (count == 1)
            element(m);
    }

    template <class S>
    void sub(S& s)
    {
        if (skip(s))
            return;
        element(s);
    }

    template <class Sel, class U>
    void pick(Sel& selector, U& u)
    {
        if (skip(u))
            return;
        self().onSelector(selector, U::kSelectors, sizeof(U::kSelectors) / sizeof(U::kSelectors[0]));
        unsigned saved = m_version;
        m_version = ClampVersion(saved, U::kVersion);
        u.fields(self(), uint64_t(selector));
        m_version = saved;
    }

    // Records the first failure; later fields are then left alone.
    void fail(int code)
    {
        if (m_rc == 0)
            m_rc = code;
    }

    // Count check shared by packing and unpacking: negative signed counts and
    // counts above the capacity stop the walk before any element is touched.
    template <class C>
    bool checkCount(C count, size_t capacity)
    {
        if (std::is_signed<C>::value && count < 0) {
            fail(ErrNegativeCount);
            return false;
        }
        if (uint64_t(count) > capacity) {
            fail(ErrCountOverflow);
            return false;
        }
        return true;
    }

protected:
    Derived& self() { return static_cast<Derived&>(*this); }

    // True when the field is not on the wire: an earlier failure, or a field
    // newer than the walk's version (which the derived visitor may clear).
    template <class T>
    CSPROTO_INLINE bool skip(T& field)
    {
        // One test on the common path: no failure and no version mark.
        if (__builtin_expect((m_rc | int(m_since)) == 0, 1))
            return false;
        if (m_rc != 0)
            return true;
        unsigned since = m_since;
        m_since = 0;
        if (since > m_version) {
            self().onAbsent(&field, sizeof(field));
            return true;
        }
        return false;
    }

    template <class T>
    void elements(T* a, size_t count)
    {
        if constexpr (std::is_same<T, uint8_t>::value || std::is_same<T, int8_t>::value) {
            self().onRaw(reinterpret_cast<uint8_t*>(a), uint32_t(count));
        } else {
            for (size_t i = 0; i < count && m_rc == 0; ++i)
                element(a[i]);
        }
    }

    template <class T>
    void element(T& x)
    {
        if constexpr (std::is_integral<T>::value) {
            self().onNum(x);
        } else if constexpr (IsCharArray<T>::value) {
            self().onStr(x, sizeof(T));
        } else {
            unsigned saved = m_version;
            m_version = ClampVersion(saved, T::kVersion);
            x.fields(self());
            m_version = saved;
        }
    }

public:
    // Defaults a derived visitor may override.
    void onAbsent(void*, size_t) {}
    template <class Sel>
    void onSelector(Sel&, const uint64_t*, size_t)
    {}

protected:
    int m_rc = 0;
    unsigned m_version = kProtoVersion;
    unsigned m_since = 0;
};

} // namespace CSProto
