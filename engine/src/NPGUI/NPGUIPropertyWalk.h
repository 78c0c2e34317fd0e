#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <tinyxml.h>

#include "NPBinHelper.h"
#include "NPFontDraw.h"
#include "NPFontInfo.h"
#include "NPGUIActorKeyData.h"
#include "NPGUIActorRef.h"
#include "NPGUIFrameRef.h"
#include "NPGUIProperty.h"
#include "NPGUIStyleList.h"
#include "NPGUIUnit.h"
#include "NPGUIValueIO.h"
#include "NPOwned.h"
#include "NPStream.h"
#include "NPXmlHelper.h"

// The visitors over property lists (NPGUIProperty.h) and the file forms of
// each kind of value. A walk covers one object's own list: a control's
// class, or one record of a list. Which entries a walk takes is its form
// (XML read or write, binary, clone, editor) and its part:
//
//   Linked  the entries a template-linked control keeps (kLinked)
//   Own     the others, which a linked control takes from its template
//   Whole   both, linked ones first
namespace NPGUIProp {
enum class Part
{
    Linked,
    Own,
    Whole,
};

// ---------------------------------------------------------------- members

template <class O, class C, class T>
const T& Get(const O& object, T C::*member)
{
    return object.*member;
}

template <class O, class G, class S>
ValueOf<Accessor<G, S>> Get(const O& object, const Accessor<G, S>& access)
{
    if constexpr (std::is_member_object_pointer<G>::value)
        return object.*access.get;
    else
        return (object.*access.get)();
}

template <class O, class G, class S, class T>
void Set(O& object, const Accessor<G, S>& access, const T& value)
{
    if constexpr (std::is_member_object_pointer<S>::value)
        object.*access.set = value;
    else
        (object.*access.set)(value);
}

// Runs `read(value)` on the property in place, or, for an accessor, on a
// copy that goes to the setter when `read` says so.
template <class O, class C, class T, class Read>
bool ReadInto(O& object, T C::*member, Read read)
{
    return read(object.*member);
}

template <class O, class G, class S, class Read>
bool ReadInto(O& object, const Accessor<G, S>& access, Read read)
{
    ValueOf<Accessor<G, S>> value = Get(object, access);
    const bool keep = read(value);
    if (keep)
        Set(object, access, value);
    return keep;
}

// ---------------------------------------------------------------- undo

// What a walk changed, to be put back: a binary read that fails part way
// leaves the control as it was, and the identity of a linked control
// outlives the copy of its template.
class Undo
{
public:
    template <class O, class C, class T>
    void Keep(O& object, T C::*member)
    {
        T& value = object.*member;
        m_steps.push_back(KeepValue(value));
    }
    template <class O, class G, class S>
    void Keep(O& object, const Accessor<G, S>& access)
    {
        m_steps.push_back([&object, access, old = Get(object, access)] { Set(object, access, old); });
    }
    // Newest first.
    void Restore()
    {
        for (auto step = m_steps.rbegin(); step != m_steps.rend(); ++step)
            (*step)();
        m_steps.clear();
    }

private:
    template <class T>
    static std::function<void()> KeepValue(T& value)
    {
        return [&value, old = value] { value = old; };
    }
    // Actors are owned: a read only appends them, so the list is cut back.
    static std::function<void()> KeepValue(std::vector<NPOwned<NPGUIActorRef>>& actors)
    {
        return [&actors, size = actors.size()] {
            actors.erase(actors.begin() + static_cast<std::ptrdiff_t>(size), actors.end());
        };
    }

    std::vector<std::function<void()>> m_steps;
};

// ---------------------------------------------------------------- walks

// The entry forms of every visitor; a visitor supplies Entry (and, where
// it differs, XmlStep and OnlyWhile).
template <class Visitor, class O>
class Walk
{
public:
    template <class M>
    void operator()(Key key, M member, uint32_t flags = kAll)
    {
        Self().Entry(key, member, Forms(flags), static_cast<const FallbackOf<M>*>(nullptr));
    }
    template <class M>
    void operator()(Key key, M member, uint32_t flags, const FallbackOf<M>& fallback)
    {
        Self().Entry(key, member, Forms(flags), &fallback);
    }
    template <class Step>
    void XmlStep(Step)
    {}
    template <class M, class Body>
    void OnlyWhile(Key key, M flag, uint32_t flags, Body body)
    {
        (*this)(key, flag, flags);
        body();
    }

protected:
    Walk(O& object, uint32_t form, Part part) : m_object(object), m_form(form), m_part(part) {}

    bool Wants(uint32_t flags) const
    {
        if ((flags & m_form) == 0)
            return false;
        if (m_part == Part::Linked)
            return (flags & kLinked) != 0;
        if (m_part == Part::Own)
            return (flags & kLinked) == 0;
        return true;
    }
    Visitor& Self() { return static_cast<Visitor&>(*this); }

    O& m_object;
    uint32_t m_form;
    Part m_part;
};

// ---------------------------------------------------------------- value forms

template <class T>
struct IsStyleList : std::false_type
{
};
template <>
struct IsStyleList<std::vector<NPFontDraw>> : std::true_type
{
};
template <>
struct IsStyleList<std::vector<NPFontInfo>> : std::true_type
{
};
template <>
struct IsStyleList<std::vector<NPGUIUnit>> : std::true_type
{
};

template <class R>
void ReadRecordXml(R& record, TiXmlElement* element);
template <class R>
void WriteRecordXml(const R& record, TiXmlElement* element);
template <class R>
bool ReadRecordBin(R& record, NPStream& stream);
template <class R>
void WriteRecordBin(const R& record, NPStream& stream);

// XML attributes: plain values only; no other kind is ever an attribute.
template <class T>
auto ReadAttr(TiXmlElement* node, const Key& key, T& value, int) -> decltype(NPXmlHelper::ImportAttri(node, key.name, value))
{
    return NPXmlHelper::ImportAttri(node, key.name, value);
}
template <class T>
bool ReadAttr(TiXmlElement*, const Key&, T&, long)
{
    return false;
}
template <class T>
auto WriteAttr(TiXmlElement* node, const Key& key, const T& value, int)
    -> decltype(NPXmlHelper::ExportAttri(node, key.name, value))
{
    NPXmlHelper::ExportAttri(node, key.name, value);
}
template <class T>
void WriteAttr(TiXmlElement*, const Key&, const T&, long)
{}

// XML: one value through NPGUIValueIO.
template <class T>
bool ReadXml(TiXmlElement* node, const Key& key, T& value)
{
    return NPGUIValueIO::ImportXml(node, key.name, value);
}
// Frame lists: the array form, appended, then the older single frame,
// appended white when it names one.
bool ReadXml(TiXmlElement* node, const Key& key, std::vector<NPGUIFrameRefWrap>& frames);
// Every child of the container is one actor, appended.
bool ReadXml(TiXmlElement* node, const Key& key, std::vector<NPOwned<NPGUIActorRef>>& actors);
// Records: every child of the container is one record, appended; without
// the container the list stays.
template <class R>
bool ReadXml(TiXmlElement* node, const Key& key, std::vector<R>& records)
{
    TiXmlElement* list = NPXmlHelper::ImportValue(node, key.name);
    if (list == nullptr)
        return false;
    for (TiXmlElement* e = list->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
        R record;
        ReadRecordXml(record, e);
        records.push_back(std::move(record));
    }
    return true;
}

template <class T>
void WriteXml(TiXmlElement* node, const Key& key, const T& value)
{
    NPGUIValueIO::ExportXml(node, key.name, value);
}
// Nothing for an empty list.
void WriteXml(TiXmlElement* node, const Key& key, const std::vector<NPGUIFrameRefWrap>& frames);
void WriteXml(TiXmlElement* node, const Key& key, const std::vector<NPOwned<NPGUIActorRef>>& actors);
// The container, also for an empty list.
template <class R>
void WriteXml(TiXmlElement* node, const Key& key, const std::vector<R>& records)
{
    TiXmlElement* list = NPXmlHelper::ExportValue(node, key.name);
    for (const R& record : records)
        WriteRecordXml(record, NPXmlHelper::ExportValue(list, key.item));
}

// Style lists: the single item (absent: entry 0 becomes the fallback), then
// the list, which replaces the entries when it is there.
template <class T>
bool ReadStyleXml(TiXmlElement* node, const Key& key, std::vector<T>& list, const T& fallback)
{
    NPGUIStyleList::ReadSingleXml(node, key.item, fallback, list);
    NPGUIStyleList::ReadListXml(node, key.name, fallback, list);
    return true;
}
template <class T>
void WriteStyleXml(TiXmlElement* node, const Key& key, const std::vector<T>& list)
{
    NPGUIStyleList::WriteListXml(node, key.name, key.item, list);
}

// Binary. Lists are a count and their items, appended.
template <class T>
bool ReadBin(NPStream& stream, T& value)
{
    return NPGUIValueIO::ImportBin(stream, value);
}
bool ReadBin(NPStream& stream, std::vector<NPGUIFrameRefWrap>& frames);
bool ReadBin(NPStream& stream, std::vector<NPOwned<NPGUIActorRef>>& actors);
template <class R>
bool ReadBin(NPStream& stream, std::vector<R>& records)
{
    return NPBinHelper::ImportArrayWith(stream, records, R(),
                                        [](NPStream& s, R& record) { return ReadRecordBin(record, s); });
}

template <class T>
void WriteBin(NPStream& stream, const T& value)
{
    NPGUIValueIO::ExportBin(stream, value);
}
void WriteBin(NPStream& stream, const std::vector<NPGUIFrameRefWrap>& frames);
void WriteBin(NPStream& stream, const std::vector<NPOwned<NPGUIActorRef>>& actors);
template <class R>
void WriteBin(NPStream& stream, const std::vector<R>& records)
{
    NPBinHelper::ExportValue(stream, static_cast<uint32_t>(records.size()));
    for (const R& record : records)
        WriteRecordBin(record, stream);
}

// A count of 0 keeps one entry, the fallback.
template <class T>
bool ReadStyleBin(NPStream& stream, std::vector<T>& list, const T& fallback)
{
    return NPGUIStyleList::ReadListBin(stream, fallback, list);
}
template <class T>
void WriteStyleBin(NPStream& stream, const std::vector<T>& list)
{
    NPGUIStyleList::WriteListBin(stream, list);
}

// Cloning copies; owned actors are made anew from the source's references.
template <class T>
void CloneValue(T& to, const T& from)
{
    to = from;
}
void CloneValue(std::vector<NPOwned<NPGUIActorRef>>& to, const std::vector<NPOwned<NPGUIActorRef>>& from);

// ---------------------------------------------------------------- visitors

// Reads the XML form: an absent entry keeps its value or, with a fallback,
// takes the fallback. The editor's companion (form kEditor) has no
// fallbacks and no attributes.
template <class O>
class XmlReader : public Walk<XmlReader<O>, O>
{
    using Base = Walk<XmlReader<O>, O>;

public:
    XmlReader(O& object, TiXmlElement* node, Part part, uint32_t form = kXmlRead)
        : Base(object, form, part), m_node(node)
    {}

    template <class M, class F>
    void Entry(const Key& key, M member, uint32_t flags, const F* fallback)
    {
        if (!this->Wants(flags))
            return;
        TiXmlElement* node = m_node;
        const bool file = this->m_form == kXmlRead;
        const bool attribute = file && (flags & kAttr) != 0;
        ReadInto(this->m_object, member, [&](ValueOf<M>& value) {
            if constexpr (IsStyleList<ValueOf<M>>::value) {
                return ReadStyleXml(node, key, value, fallback != nullptr ? *fallback : F());
            } else {
                bool given = false;
                if constexpr (std::is_same<F, ValueOf<M>>::value)
                    if (file && fallback != nullptr) {
                        value = *fallback;
                        given = true;
                    }
                const bool read = attribute ? ReadAttr(node, key, value, 0) : ReadXml(node, key, value);
                return read || given;
            }
        });
    }
    template <class C>
    void XmlStep(void (C::*step)(TiXmlElement*))
    {
        if (this->m_part != Part::Linked && this->m_form == kXmlRead)
            (this->m_object.*step)(m_node);
    }
    // The switch reads as false when absent; the body only when it is set.
    template <class M, class Body>
    void OnlyWhile(const Key& key, M flag, uint32_t flags, Body body)
    {
        if (this->m_form != kXmlRead) {
            Base::OnlyWhile(key, flag, flags, body);
            return;
        }
        (*this)(key, flag, flags, false);
        if (this->Wants(Forms(flags)) && Get(this->m_object, flag))
            body();
    }

private:
    TiXmlElement* m_node;
};

// Reads the layout editor's companion: the kEditor entries.
template <class O>
XmlReader<O> EditorReader(O& object, TiXmlElement* editor)
{
    return XmlReader<O>(object, editor, Part::Whole, kEditor);
}

// Writes the XML form: the entries of one part, those marked kXmlLead
// first.
template <class O>
class XmlWriter : public Walk<XmlWriter<O>, const O>
{
    using Base = Walk<XmlWriter<O>, const O>;

public:
    XmlWriter(const O& object, TiXmlElement* node, Part part) : Base(object, kXmlWrite, part), m_node(node) {}

    template <class List>
    void Run(List list)
    {
        m_lead = true;
        list(*this);
        m_lead = false;
        list(*this);
    }
    template <class M, class F>
    void Entry(const Key& key, M member, uint32_t flags, const F*)
    {
        if (!this->Wants(flags) || ((flags & kXmlLead) != 0) != m_lead)
            return;
        const ValueOf<M>& value = Get(this->m_object, member);
        if ((flags & kAttr) != 0)
            WriteAttr(m_node, key, value, 0);
        else if constexpr (IsStyleList<ValueOf<M>>::value)
            WriteStyleXml(m_node, key, value);
        else
            WriteXml(m_node, key, value);
    }
    // Nothing while the switch is off.
    template <class M, class Body>
    void OnlyWhile(const Key& key, M flag, uint32_t flags, Body body)
    {
        if (!Get(this->m_object, flag))
            return;
        (*this)(key, flag, flags);
        body();
    }

private:
    TiXmlElement* m_node;
    bool m_lead = false;
};

// Reads the binary form; the first failure ends the walk, and every value
// it changed is kept in `undo` first.
template <class O>
class BinReader : public Walk<BinReader<O>, O>
{
    using Base = Walk<BinReader<O>, O>;

public:
    BinReader(O& object, NPStream& stream, Part part, Undo& undo)
        : Base(object, kBin, part), m_stream(stream), m_undo(undo)
    {}

    bool Ok() const { return m_ok; }
    template <class M, class F>
    void Entry(const Key&, M member, uint32_t flags, const F* fallback)
    {
        if (!m_ok || !this->Wants(flags))
            return;
        m_undo.Keep(this->m_object, member);
        NPStream& stream = m_stream;
        bool ok = true;
        ReadInto(this->m_object, member, [&](ValueOf<M>& value) {
            if constexpr (IsStyleList<ValueOf<M>>::value)
                ok = ReadStyleBin(stream, value, fallback != nullptr ? *fallback : F());
            else
                ok = ReadBin(stream, value);
            return ok;
        });
        m_ok = ok;
    }

private:
    NPStream& m_stream;
    Undo& m_undo;
    bool m_ok = true;
};

template <class O>
class BinWriter : public Walk<BinWriter<O>, const O>
{
    using Base = Walk<BinWriter<O>, const O>;

public:
    BinWriter(const O& object, NPStream& stream, Part part) : Base(object, kBin, part), m_stream(stream) {}

    template <class M, class F>
    void Entry(const Key&, M member, uint32_t flags, const F*)
    {
        if (!this->Wants(flags))
            return;
        if constexpr (IsStyleList<ValueOf<M>>::value)
            WriteStyleBin(m_stream, Get(this->m_object, member));
        else
            WriteBin(m_stream, Get(this->m_object, member));
    }

private:
    NPStream& m_stream;
};

// Copies the kClone entries of `source`.
template <class O>
class Cloner : public Walk<Cloner<O>, O>
{
    using Base = Walk<Cloner<O>, O>;

public:
    Cloner(O& object, const O& source) : Base(object, kClone, Part::Whole), m_source(source) {}

    template <class C, class T, class F>
    void Entry(const Key&, T C::*member, uint32_t flags, const F*)
    {
        if (this->Wants(flags))
            CloneValue(this->m_object.*member, m_source.*member);
    }
    template <class G, class S, class F>
    void Entry(const Key&, const Accessor<G, S>& access, uint32_t flags, const F*)
    {
        if (this->Wants(flags))
            Set(this->m_object, access, Get(m_source, access));
    }

private:
    const O& m_source;
};

// Keeps the values of the entries a walk names in `undo`.
template <class O>
class Keeper : public Walk<Keeper<O>, O>
{
    using Base = Walk<Keeper<O>, O>;

public:
    Keeper(O& object, uint32_t form, Part part, Undo& undo) : Base(object, form, part), m_undo(undo) {}

    template <class M, class F>
    void Entry(const Key&, M member, uint32_t flags, const F*)
    {
        if (this->Wants(flags))
            m_undo.Keep(this->m_object, member);
    }

private:
    Undo& m_undo;
};

// ---------------------------------------------------------------- records

template <class R>
void ReadRecordXml(R& record, TiXmlElement* element)
{
    XmlReader<R> reader(record, element, Part::Whole);
    R::Properties(reader);
}

template <class R>
void WriteRecordXml(const R& record, TiXmlElement* element)
{
    XmlWriter<R> writer(record, element, Part::Whole);
    writer.Run([](auto& v) { R::Properties(v); });
}

template <class R>
bool ReadRecordBin(R& record, NPStream& stream)
{
    Undo undo;
    BinReader<R> reader(record, stream, Part::Whole, undo);
    R::Properties(reader);
    return reader.Ok();
}

template <class R>
void WriteRecordBin(const R& record, NPStream& stream)
{
    BinWriter<R> writer(record, stream, Part::Whole);
    R::Properties(writer);
}

// ---------------------------------------------------------------- one class's list

// The part a control's file form holds: a linked control's linked entries
// only.
template <class O>
Part PartOf(const O& control)
{
    return control.m_bTemplateLink ? Part::Linked : Part::Whole;
}

template <class O>
void ReadXmlForm(O& object, TiXmlElement* node, Part part)
{
    XmlReader<O> reader(object, node, part);
    O::Properties(reader);
}

// The linked entries, then (for a control not linked) the others: each
// part with its kXmlLead entries first.
template <class O>
void WriteXmlForm(const O& object, TiXmlElement* node, bool linked)
{
    auto list = [](auto& v) { O::Properties(v); };
    XmlWriter<O>(object, node, Part::Linked).Run(list);
    if (!linked)
        XmlWriter<O>(object, node, Part::Own).Run(list);
}

template <class O>
void ReadEditorForm(O& object, TiXmlElement* editor)
{
    XmlReader<O> reader = EditorReader(object, editor);
    O::Properties(reader);
}

// False at the first value the stream does not hold; what was read is
// kept in `undo`.
template <class O>
bool ReadBinForm(O& object, NPStream& stream, Part part, Undo& undo)
{
    BinReader<O> reader(object, stream, part, undo);
    O::Properties(reader);
    return reader.Ok();
}

template <class O>
void WriteBinForm(const O& object, NPStream& stream, Part part)
{
    BinWriter<O> writer(object, stream, part);
    O::Properties(writer);
}

template <class O>
void CloneForm(O& object, const O& source)
{
    Cloner<O> cloner(object, source);
    O::Properties(cloner);
}

// Keeps in `undo` the values of the part's entries that a form changes.
template <class O>
void KeepForm(O& object, uint32_t form, Part part, Undo& undo)
{
    Keeper<O> keeper(object, form, part, undo);
    O::Properties(keeper);
}
} // namespace NPGUIProp
