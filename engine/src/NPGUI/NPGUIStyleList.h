#pragma once

#include <vector>

#include "NPBinHelper.h"
#include "NPConfig.h"
#include "NPFontDraw.h"
#include "NPFontInfo.h"
#include "NPGUIUnit.h"
#include "NPXmlHelper.h"

// The per-language style lists of the text controls (drawing styles, fonts,
// font units) in their XML and binary forms. Every list keeps at least one
// entry: the current-language accessors fall back to entry 0.
namespace NPGUIStyleList {
// The three style value types in their file forms.
inline void ReadXml(TiXmlElement* e, NPFontDraw& v)
{
    NPXmlHelper::ImportValue(e, "", static_cast<NPFontDrawForm&>(v));
}
inline void ReadXml(TiXmlElement* e, NPFontInfo& v)
{
    NPXmlHelper::ImportValue(e, "", static_cast<NPFontInfoForm&>(v));
}
inline void ReadXml(TiXmlElement* e, NPGUIUnit& v)
{
    NPGUIUnitForm f{v.k, v.b};
    NPXmlHelper::ImportValue(e, "", f);
    v = NPGUIUnit(f.k, f.b);
}
inline void WriteXml(TiXmlNode* node, const char* name, const NPFontDraw& v)
{
    NPXmlHelper::ExportValue(node, name, static_cast<const NPFontDrawForm&>(v));
}
inline void WriteXml(TiXmlNode* node, const char* name, const NPFontInfo& v)
{
    NPXmlHelper::ExportValue(node, name, static_cast<const NPFontInfoForm&>(v));
}
inline void WriteXml(TiXmlNode* node, const char* name, const NPGUIUnit& v)
{
    NPXmlHelper::ExportValue(node, name, NPGUIUnitForm{v.k, v.b});
}
inline bool ReadBin(NPStream& s, NPFontDraw& v)
{
    return NPBinHelper::ImportValue(s, static_cast<NPFontDrawForm&>(v));
}
inline bool ReadBin(NPStream& s, NPFontInfo& v)
{
    return NPBinHelper::ImportValue(s, static_cast<NPFontInfoForm&>(v));
}
inline bool ReadBin(NPStream& s, NPGUIUnit& v)
{
    NPGUIUnitForm f;
    if (!NPBinHelper::ImportValue(s, f))
        return false;
    v = NPGUIUnit(f.k, f.b);
    return true;
}
inline void WriteBin(NPStream& s, const NPFontDraw& v)
{
    NPBinHelper::ExportValue(s, static_cast<const NPFontDrawForm&>(v));
}
inline void WriteBin(NPStream& s, const NPFontInfo& v)
{
    NPBinHelper::ExportValue(s, static_cast<const NPFontInfoForm&>(v));
}
inline void WriteBin(NPStream& s, const NPGUIUnit& v)
{
    NPBinHelper::ExportValue(s, NPGUIUnitForm{v.k, v.b});
}

// A single-valued element: read into the default and stored at entry 0,
// so an absent element resets entry 0.
template <class T>
void ReadSingleXml(TiXmlElement* node, const char* name, const T& fallback, std::vector<T>& list)
{
    T value = fallback;
    if (TiXmlElement* e = NPXmlHelper::ImportValue(node, name))
        ReadXml(e, value);
    list[0] = value;
}

// A list element: one entry per child element, whatever the child's name.
// A list element without children keeps one default entry: the accessors
// need entry 0.
template <class T>
void ReadListXml(TiXmlElement* node, const char* name, const T& fallback, std::vector<T>& list)
{
    TiXmlElement* root = NPXmlHelper::ImportValue(node, name);
    if (root == nullptr)
        return;
    std::vector<T> read;
    for (TiXmlElement* e = root->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
        T value = fallback;
        ReadXml(e, value);
        read.push_back(value);
    }
    if (read.empty())
        read.push_back(fallback);
    list = std::move(read);
}

template <class T>
void WriteListXml(TiXmlElement* node, const char* listName, const char* itemName, const std::vector<T>& list)
{
    TiXmlElement* root = NPXmlHelper::ExportValue(node, listName);
    for (const T& v : list)
        WriteXml(root, itemName, v);
}

// A count, then that many values. Each value is read before it is stored,
// so a count larger than the stream ends at the stream's end; a count of 0
// keeps one default entry, as in the XML form.
template <class T>
bool ReadListBin(NPStream& stream, const T& fallback, std::vector<T>& list)
{
    uint32_t count = 0;
    if (!NPBinHelper::ImportValue(stream, count))
        return false;
    std::vector<T> read;
    for (uint32_t i = 0; i < count; ++i) {
        T value = fallback;
        if (!ReadBin(stream, value))
            return false;
        read.push_back(value);
    }
    if (read.empty())
        read.push_back(fallback);
    list = std::move(read);
    return true;
}

template <class T>
void WriteListBin(NPStream& stream, const std::vector<T>& list)
{
    NPBinHelper::ExportValue(stream, static_cast<uint32_t>(list.size()));
    for (const T& v : list)
        WriteBin(stream, v);
}

template <class T>
const T& Current(const std::vector<T>& list)
{
    const size_t lang = NPConfig::mGlobalLang;
    return lang < list.size() ? list[lang] : list[0];
}
} // namespace NPGUIStyleList
