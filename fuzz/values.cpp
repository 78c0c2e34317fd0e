// Stored value forms: the tagged binary imports of NPBinHelper over an
// NPBinaryStream, and the element, attribute and array imports of
// NPXmlHelper over a parsed XML document.
//
// Input: one mode byte. Even: binary; the next 16 bytes are the kinds to
// read in turn (each byte modulo the number of kinds), the rest is the
// stream. Odd: the rest is an XML document, every element of which is read
// as every kind, by its own name from its parent.
#include "FuzzSupport.h"
#include "NPBinHelper.h"
#include "NPBinaryStream.h"
#include "NPXmlHelper.h"

#include <tinyxml.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kKindCount = 16;
constexpr int kMostElements = 2000;

template <class T>
bool ReadBin(NPStream& stream)
{
    T value{};
    return NPBinHelper::ImportValue(stream, value);
}

template <class T>
bool ReadBinArray(NPStream& stream)
{
    std::vector<T> items;
    return NPBinHelper::ImportArray(stream, items);
}

bool ReadBinKind(NPStream& stream, uint8_t kind)
{
    uint32_t index = 0;
    switch (kind % 26) {
    case 0: return ReadBin<bool>(stream);
    case 1: return ReadBin<uint8_t>(stream);
    case 2: return ReadBin<int16_t>(stream);
    case 3: return ReadBin<uint16_t>(stream);
    case 4: return ReadBin<int32_t>(stream);
    case 5: return ReadBin<uint32_t>(stream);
    case 6: return ReadBin<float>(stream);
    case 7: return ReadBin<std::string>(stream);
    case 8: return ReadBin<std::wstring>(stream);
    case 9: return ReadBin<NPRect>(stream);
    case 10: return ReadBin<NPColor>(stream);
    case 11: return ReadBin<NPVector2>(stream);
    case 12: return ReadBin<NPVector3>(stream);
    case 13: return ReadBin<NPGUIUnitForm>(stream);
    case 14: return ReadBin<NPGUIUnitVec2Form>(stream);
    case 15: return ReadBin<NPFontInfoForm>(stream);
    case 16: return ReadBin<NPFontDrawForm>(stream);
    case 17: return ReadBin<NP2DSOLInfoForm>(stream);
    case 18: return ReadBin<NPGUIFrameRefForm>(stream);
    case 19: return ReadBin<NPGUIFrameRefWrapForm>(stream);
    case 20: return ReadBin<NPGUIActorKeyDataForm>(stream);
    case 21: return NPBinHelper::ImportFrame(stream, index);
    case 22: return ReadBinArray<uint32_t>(stream);
    case 23: return ReadBinArray<float>(stream);
    case 24: return ReadBinArray<NPVector2>(stream);
    default: return ReadBinArray<NPColor>(stream);
    }
}

void FuzzBinary(fuzz::Input& in)
{
    std::string kinds = in.Take(kKindCount);
    // The stream owns exactly the input's bytes, so a read past them is caught.
    NPBinaryStream stream(uint32_t(in.Left()));
    if (in.Left() > 0)
        std::memcpy(stream.m_pBuffer, in.Data(), in.Left());
    for (char kind : kinds)
        if (!ReadBinKind(stream, uint8_t(kind)))
            break;
}

template <class T>
void ReadXml(TiXmlNode* parent, const char* name)
{
    T value{};
    NPXmlHelper::ImportValue(parent, name, value);
}

template <class T>
void ReadXmlArray(TiXmlNode* node, const char* name)
{
    std::vector<T> items;
    NPXmlHelper::ImportArray(node, name, items);
}

template <class T>
void ReadAttri(const TiXmlElement* element, const char* name)
{
    T value{};
    NPXmlHelper::ImportAttri(element, name, value);
}

void ReadElement(TiXmlNode* parent, TiXmlElement* element)
{
    const char* name = element->Value();
    ReadXml<bool>(parent, name);
    ReadXml<uint8_t>(parent, name);
    ReadXml<int16_t>(parent, name);
    ReadXml<uint16_t>(parent, name);
    ReadXml<int32_t>(parent, name);
    ReadXml<uint32_t>(parent, name);
    ReadXml<float>(parent, name);
    ReadXml<std::string>(parent, name);
    ReadXml<std::wstring>(parent, name);
    ReadXml<NPVector2>(parent, name);
    ReadXml<NPVector3>(parent, name);
    ReadXml<NPColor>(parent, name);
    ReadXml<NPRect>(parent, name);
    ReadXml<NPGUIUnitForm>(parent, name);
    ReadXml<NPGUIUnitVec2Form>(parent, name);
    ReadXml<NPFontInfoForm>(parent, name);
    ReadXml<NPFontDrawForm>(parent, name);
    ReadXml<NP2DSOLInfoForm>(parent, name);
    ReadXml<NPGUIFrameRefForm>(parent, name);
    ReadXml<NPGUIFrameRefWrapForm>(parent, name);
    ReadXml<NPGUIActorKeyDataForm>(parent, name);
    ReadXmlArray<uint32_t>(element, name);
    ReadXmlArray<float>(element, name);
    ReadXmlArray<NPVector2>(element, name);
    ReadXmlArray<NPVector3>(element, name);
    ReadXmlArray<NPColor>(element, name);
    ReadXmlArray<NPGUIUnitVec2Form>(element, name);
    for (const TiXmlAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) {
        ReadAttri<std::string>(element, a->Name());
        ReadAttri<std::wstring>(element, a->Name());
        ReadAttri<bool>(element, a->Name());
        ReadAttri<uint8_t>(element, a->Name());
        ReadAttri<int16_t>(element, a->Name());
        ReadAttri<uint16_t>(element, a->Name());
        ReadAttri<int32_t>(element, a->Name());
        ReadAttri<uint32_t>(element, a->Name());
        ReadAttri<float>(element, a->Name());
        uint32_t index = 0;
        NPXmlHelper::ImportFrame(element, a->Name(), index);
    }
}

void Walk(TiXmlNode* parent, int& budget)
{
    for (TiXmlElement* e = parent->FirstChildElement(); e != nullptr && budget > 0; e = e->NextSiblingElement()) {
        --budget;
        ReadElement(parent, e);
        Walk(e, budget);
    }
}

void FuzzXml(fuzz::Input& in)
{
    std::string text = in.Rest();
    // Zeros behind the text, as the engine's loader leaves them: TinyXML 2.6
    // reads past the end of a document that ends inside a UTF-8 character.
    text.append(8, '\0');
    TiXmlDocument document;
    document.Parse(text.c_str());
    if (document.Error())
        return;
    int budget = kMostElements;
    Walk(&document, budget);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    if (in.Byte() % 2 == 0)
        FuzzBinary(in);
    else
        FuzzXml(in);
    return 0;
}
