#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

// The words of a control's property list. Each control class describes its
// own properties once, in file order, in
//
//   template <class V> static void Properties(V& v)
//
// with one entry per property:
//
//   v(key, member)                      in every form
//   v(key, member, flags)               in the forms the flags name
//   v(key, member, flags, fallback)     an XML file without the key reads
//                                       as the fallback (an entry without
//                                       one keeps its value); for a style
//                                       list, the value of a new entry
//   v.XmlStep(&Class::Function)         a rule of older XML files, run where
//                                       it stands while XML is read
//   v.OnlyWhile(key, flag, flags, body) the entries of `body` are in the XML
//                                       only while the bool `flag` is set
//
// The member is a pointer to a data member or an NPGUIProp::Access pair. The
// key is the name in the layout files; a list (style lists, lists of
// records, the fire actors) names its container and its items. The readers
// and writers of XML and binary files, cloning, and the undoing of a failed
// read are visitors over these lists (NPGUIPropertyWalk.h); a class's base
// classes walk their lists first.
namespace NPGUIProp {
enum Flags : uint32_t
{
    kXmlRead = 1u << 0,
    kXmlWrite = 1u << 1,
    kBin = 1u << 2,
    kClone = 1u << 3,
    // Read from the layout editor's companion file (an element, also where
    // the layout file has an attribute).
    kEditor = 1u << 4,
    kXml = kXmlRead | kXmlWrite,
    kFiles = kXml | kBin,
    kAll = kFiles | kClone,
    // Read, written and kept by a control linked to a template; the others
    // come from the template. A class lists these before its other entries.
    kLinked = 1u << 5,
    // An attribute of the control's element rather than a child element.
    kAttr = 1u << 6,
    // Written to XML before the other entries of its part, although the
    // binary record has it later.
    kXmlLead = 1u << 7,
};

// Flags that name no form mean every form but the editor's.
constexpr uint32_t Forms(uint32_t flags)
{
    return (flags & (kAll | kEditor)) != 0 ? flags : flags | kAll;
}

// A property's name in the files: one key, or a list's container and
// items.
struct Key
{
    Key(const char* name) : name(name) {} // NOLINT: every entry passes a plain key
    Key(const char* list, const char* item) : name(list), item(item) {}
    const char* name;
    const char* item = nullptr;
};

// A property reached through a getter and a setter, each a member function
// or a data member: written from what the getter gives, read into the
// setter.
template <class Get, class Set>
struct Accessor
{
    Get get;
    Set set;
};

template <class Get, class Set>
constexpr Accessor<Get, Set> Access(Get get, Set set)
{
    return {get, set};
}

// The type of a property's value: the member's type, or the getter's.
template <class M>
struct ValueOfMember;
template <class C, class T>
struct ValueOfMember<T C::*>
{
    using type = T;
};
template <class Get, class Set>
struct ValueOfMember<Accessor<Get, Set>>
{
    template <class C, class T>
    static T Of(T C::*);
    template <class C, class T>
    static std::decay_t<T> Of(T (C::*)() const);
    using type = decltype(Of(std::declval<Get>()));
};
template <class M>
using ValueOf = typename ValueOfMember<M>::type;

// What a fallback holds: a list's item, another value itself.
template <class T>
struct FallbackOfValue
{
    using type = T;
};
template <class T>
struct FallbackOfValue<std::vector<T>>
{
    using type = T;
};
template <class M>
using FallbackOf = typename FallbackOfValue<ValueOf<M>>::type;

class Undo;
} // namespace NPGUIProp
