/*
 * Generates the members that turn a plain struct or union into a message, and defines the
 * one-integer body. pack and unpack build a visitor on the given buffer and let it walk the type's
 * fields(), which is why one field list serves both directions. fields() is not const, so pack
 * casts the const away; the packer's number, string and raw handlers only read what they get.
 * construct clears the raw bytes, padding included, so message types must stay plain data without
 * virtual functions or owning members. A union does not record its active member, so its callers
 * pass the selector.
 */
#pragma once

#include "MessagePacker.h"

#include <cstring>
#include <type_traits>

// The members every generated message structure gets from its one field
// description: its current version, construct (all zero), pack and unpack.
#define CSPROTO_STRUCT(Ver)                                                                                            \
    static constexpr unsigned kVersion = Ver;                                                                          \
    void construct()                                                                                                   \
    {                                                                                                                  \
        std::memset(static_cast<void*>(this), 0, sizeof(*this));                                                       \
    }                                                                                                                  \
    int pack(::halvard_skarn_np::SkarnWriteBuf& buf, unsigned version) const                                           \
    {                                                                                                                  \
        ::CSProto::MessagePacker packer(buf);                                                                          \
        using Self = std::remove_const_t<std::remove_pointer_t<decltype(this)>>;                                       \
        return packer.run(*const_cast<Self*>(this), version);                                                          \
    }                                                                                                                  \
    int unpack(::halvard_skarn_np::SkarnReadBuf& buf, unsigned version)                                                \
    {                                                                                                                  \
        ::CSProto::MessageUnpacker unpacker(buf);                                                                      \
        return unpacker.run(*this, version);                                                                           \
    }

// The same for a union: pack and unpack take the selector first; kSelectors
// lists the selector values that choose a member (any other chooses nothing).
#define CSPROTO_UNION(Ver)                                                                                             \
    static constexpr unsigned kVersion = Ver;                                                                          \
    void construct()                                                                                                   \
    {                                                                                                                  \
        std::memset(static_cast<void*>(this), 0, sizeof(*this));                                                       \
    }                                                                                                                  \
    int pack(uint64_t selector, ::halvard_skarn_np::SkarnWriteBuf& buf, unsigned version) const                        \
    {                                                                                                                  \
        ::CSProto::MessagePacker packer(buf);                                                                          \
        using Self = std::remove_const_t<std::remove_pointer_t<decltype(this)>>;                                       \
        return packer.runUnion(*const_cast<Self*>(this), selector, version);                                           \
    }                                                                                                                  \
    int unpack(uint64_t selector, ::halvard_skarn_np::SkarnReadBuf& buf, unsigned version)                             \
    {                                                                                                                  \
        ::CSProto::MessageUnpacker unpacker(buf);                                                                      \
        return unpacker.runUnion(*this, selector, version);                                                            \
    }

namespace CSProto {

// A body that is one integer. Id only keeps the types of different commands
// apart; the wire form is the integer alone.
template <class T, int Id>
struct IntBody
{
    // The width of T is the whole wire size, because the number handlers choose the read or write
    // call by sizeof: IntBody<uint8_t, 188> takes 1 byte and IntBody<uint64_t, 168> takes 8.
    // Changing T in an alias therefore changes the protocol for that command, and both ends have
    // to change together.
    T value;
    // The layout has no versioned field, so it is the same at every protocol version. If a command
    // itself starts later, that is recorded in its catalogue row and not here. The Id of an alias
    // and the id of its row are written separately, as with 147 for ArborShareRes, so renumbering
    // a command means changing both.
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(value);
    }
};

} // namespace CSProto
