#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include <tinyxml.h>

#include "NPColor.h"
#include "NPRect.h"
#include "NPValueForms.h"
#include "NPVector2.h"
#include "NPVector3.h"

// The one place where engine values meet XML: every XML format of the engine
// reads and writes its values through these forms, so the texts below are
// the vocabulary of all those files.
//
// Readers never report malformed data: a missing element, attribute or text
// leaves the target unchanged, and so does a text that is not a value of the
// target's kind (see the number rules in NPXmlHelper.cpp).
//
// Element forms append a child element called `name` (Export) or read the
// first child element called `name`, or the node itself when `name` is empty
// (Import); both return that element, Import null when it is missing.
// Attribute forms set or read an attribute of the element itself.
//
// Types of the higher libraries (layout units, font styles, outline
// information, frame references, key-frame data) are read and written
// through their member records of NPValueForms.h; see README.md.
namespace NPXmlHelper {
constexpr uint32_t NO_FILE = 0xFFFFFFFFu;

// TinyXML steps over a UTF-8 sequence by the length its lead byte claims,
// without looking for the terminator inside it: a text that ends in a cut
// sequence (F0 F0 F0, say) would make it read past the end. Every text we
// parse is therefore followed by this many zero bytes: twice what the
// longest step (four bytes) can cross.
constexpr size_t PARSE_PADDING = 8;

// Parses `text` into the document (TinyXML reads it up to its first zero
// byte). False when it does not parse; the error stays in the document.
bool ParseText(TiXmlDocument& document, const std::string& text, TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING);
// The same for a text of `length` bytes at `buffer` that is followed by
// PARSE_PADDING zero bytes; false, without parsing, when it is not.
bool ParsePadded(TiXmlDocument& document, const char* buffer, size_t length,
                 TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING);

// Loads an XML file through the platform file layer: the update folder's
// copy first, then the bundle's, or (updatable false) the bundle's only.
// False when it cannot be opened or parsed.
bool LoadFile(TiXmlDocument& document, const char* path, bool updatable = true);

// Node operations.
TiXmlElement* ImportValue(TiXmlNode* node, const char* name);
TiXmlElement* ExportValue(TiXmlNode* node, const char* name);

// Element forms.
TiXmlElement* ExportValue(TiXmlNode* node, const char* name, bool value);    // "True" / "False"
TiXmlElement* ExportValue(TiXmlNode* node, const char* name, uint8_t value); // a number, not a character
TiXmlElement* ExportValue(TiXmlNode* node, const char* name, int16_t value);
TiXmlElement* ExportValue(TiXmlNode* node, const char* name, uint16_t value);
TiXmlElement* ExportValue(TiXmlNode* node, const char* name, int32_t value);
TiXmlElement* ExportValue(TiXmlNode* node, const char* name, uint32_t value);
TiXmlElement* ExportValue(TiXmlNode* node, const char* name, float value);
TiXmlElement* ExportValue(TiXmlNode* node, const char* name, const std::string& value);
TiXmlElement* ExportValue(TiXmlNode* node, const char* name, const char* value);
// Spaces are written as "|" so that white-space condensing cannot eat them.
TiXmlElement* ExportValue(TiXmlNode* node, const char* name, const std::wstring& value);
TiXmlElement* ExportValue(TiXmlNode* node, const char* name, const NPVector2& value); // attributes x, y
TiXmlElement* ExportValue(TiXmlNode* node, const char* name, const NPVector3& value); // attributes x, y, z
TiXmlElement* ExportValue(TiXmlNode* node, const char* name, const NPColor& value);   // attributes A, R, G, B
TiXmlElement* ExportValue(TiXmlNode* node, const char* name, const NPRect& value);    // attributes LT, TP, RT, BM

// Bool texts: True, true, TRUE, False, false, FALSE; anything else changes
// nothing.
TiXmlElement* ImportValue(TiXmlNode* node, const char* name, bool& value);
// A decimal integer truncated to 8 bits; a text without a number gives 0.
TiXmlElement* ImportValue(TiXmlNode* node, const char* name, uint8_t& value);
TiXmlElement* ImportValue(TiXmlNode* node, const char* name, int16_t& value);
TiXmlElement* ImportValue(TiXmlNode* node, const char* name, uint16_t& value);
TiXmlElement* ImportValue(TiXmlNode* node, const char* name, int32_t& value);
TiXmlElement* ImportValue(TiXmlNode* node, const char* name, uint32_t& value);
TiXmlElement* ImportValue(TiXmlNode* node, const char* name, float& value);
TiXmlElement* ImportValue(TiXmlNode* node, const char* name, std::string& value);
// Every "|" of the text becomes a space.
TiXmlElement* ImportValue(TiXmlNode* node, const char* name, std::wstring& value);
// First the text when it splits at commas into exactly two (three) parts,
// then the attributes x, y (, z), each overriding.
TiXmlElement* ImportValue(TiXmlNode* node, const char* name, NPVector2& value);
TiXmlElement* ImportValue(TiXmlNode* node, const char* name, NPVector3& value);
TiXmlElement* ImportValue(TiXmlNode* node, const char* name, NPColor& value);
TiXmlElement* ImportValue(TiXmlNode* node, const char* name, NPRect& value);

// Attribute forms (on `node` itself; a null node is ignored).
void ExportAttri(TiXmlElement* node, const char* name, const std::string& value);
void ExportAttri(TiXmlElement* node, const char* name, const char* value);
void ExportAttri(TiXmlElement* node, const char* name, const std::wstring& value); // UTF-8, spaces kept
void ExportAttri(TiXmlElement* node, const char* name, bool value);
void ExportAttri(TiXmlElement* node, const char* name, uint8_t value);
void ExportAttri(TiXmlElement* node, const char* name, int16_t value);
void ExportAttri(TiXmlElement* node, const char* name, uint16_t value);
void ExportAttri(TiXmlElement* node, const char* name, int32_t value);
void ExportAttri(TiXmlElement* node, const char* name, uint32_t value);
void ExportAttri(TiXmlElement* node, const char* name, float value);

// Each returns true when the attribute was there and changed the value.
bool ImportAttri(const TiXmlElement* node, const char* name, std::string& value);
bool ImportAttri(const TiXmlElement* node, const char* name, std::wstring& value);
bool ImportAttri(const TiXmlElement* node, const char* name, bool& value);
bool ImportAttri(const TiXmlElement* node, const char* name, uint8_t& value);
bool ImportAttri(const TiXmlElement* node, const char* name, int16_t& value);
bool ImportAttri(const TiXmlElement* node, const char* name, uint16_t& value);
bool ImportAttri(const TiXmlElement* node, const char* name, int32_t& value);
bool ImportAttri(const TiXmlElement* node, const char* name, uint32_t& value);
bool ImportAttri(const TiXmlElement* node, const char* name, float& value);

// Asset-file references: the GUID of entry `index` of the actor, frame or
// image file manager as an unsigned attribute (NO_FILE writes "4294967295");
// reading sets `index` to the first loaded file with that GUID, or NO_FILE.
// An absent attribute changes nothing.
void ExportActor(TiXmlElement* node, const char* name, uint32_t index);
void ExportFrame(TiXmlElement* node, const char* name, uint32_t index);
void ExportImage(TiXmlElement* node, const char* name, uint32_t index);
bool ImportActor(const TiXmlElement* node, const char* name, uint32_t& index);
bool ImportFrame(const TiXmlElement* node, const char* name, uint32_t& index);
bool ImportImage(const TiXmlElement* node, const char* name, uint32_t& index);

// Arrays. Export writes nothing for an empty array; otherwise one container
// element called name + "Root" holding one element called `name` per item.
// Import reads every child of the container, whatever its name, appending to
// `items` (what is there stays in front); a missing container changes
// nothing. One scratch item serves the whole array: `reset` (when given)
// restarts it before each item, otherwise an item element without a value
// repeats the previous item's value.
std::string ArrayRootName(const char* name);

template <class T, class WriteItem>
TiXmlElement* ExportArrayWith(TiXmlNode* node, const char* name, const std::vector<T>& items, WriteItem writeItem)
{
    if (items.empty() || node == nullptr)
        return nullptr;
    TiXmlElement* root = ExportValue(node, ArrayRootName(name).c_str());
    for (const T& item : items)
        writeItem(root, name, item);
    return root;
}

template <class T, class ReadItem>
TiXmlElement* ImportArrayWith(TiXmlNode* node, const char* name, std::vector<T>& items, T scratch, const T* reset,
                              ReadItem readItem)
{
    TiXmlElement* root = ImportValue(node, ArrayRootName(name).c_str());
    if (root == nullptr)
        return nullptr;
    for (TiXmlElement* child = root->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
        if (reset != nullptr)
            scratch = *reset;
        readItem(child, "", scratch);
        items.push_back(scratch);
    }
    return root;
}

TiXmlElement* ExportArray(TiXmlNode* node, const char* name, const std::vector<uint32_t>& items);
TiXmlElement* ExportArray(TiXmlNode* node, const char* name, const std::vector<float>& items);
TiXmlElement* ExportArray(TiXmlNode* node, const char* name, const std::vector<NPVector2>& items);
TiXmlElement* ExportArray(TiXmlNode* node, const char* name, const std::vector<NPVector3>& items);
TiXmlElement* ExportArray(TiXmlNode* node, const char* name, const std::vector<NPColor>& items);
// Unsigned and float items are not reset (the first starts at 0); vector
// items restart at zero, colour items at (1, 1, 1, 1).
TiXmlElement* ImportArray(TiXmlNode* node, const char* name, std::vector<uint32_t>& items);
TiXmlElement* ImportArray(TiXmlNode* node, const char* name, std::vector<float>& items);
TiXmlElement* ImportArray(TiXmlNode* node, const char* name, std::vector<NPVector2>& items);
TiXmlElement* ImportArray(TiXmlNode* node, const char* name, std::vector<NPVector3>& items);
TiXmlElement* ImportArray(TiXmlNode* node, const char* name, std::vector<NPColor>& items);

// --- Values of the higher libraries ----------------------------------------

// Layout unit: attributes "k", "b".
TiXmlElement* ExportValue(TiXmlNode* node, const char* name, const NPGUIUnitForm& value);
TiXmlElement* ImportValue(TiXmlNode* node, const char* name, NPGUIUnitForm& value);
// Unit vector: attributes "xk", "xb", "yk", "yb"; reading then lets child
// elements "x" and "y" (unit form) override their axis.
TiXmlElement* ExportValue(TiXmlNode* node, const char* name, const NPGUIUnitVec2Form& value);
TiXmlElement* ImportValue(TiXmlNode* node, const char* name, NPGUIUnitVec2Form& value);
// Font selector: attributes "face", "size", "outline", "artfile". Reading
// first takes a text of exactly four comma-separated integers; a text with
// any other count ends the read at once, attributes unread.
TiXmlElement* ExportValue(TiXmlNode* node, const char* name, const NPFontInfoForm& value);
TiXmlElement* ImportValue(TiXmlNode* node, const char* name, NPFontInfoForm& value);
// Drawing style: the six number attributes, then the three colours as child
// elements. Reading also takes packed 0xAARRGGBB colour attributes and a
// text "flags,horzGap,normal,shadow,stroke" (colours packed), each later
// source overriding the earlier ones.
TiXmlElement* ExportValue(TiXmlNode* node, const char* name, const NPFontDrawForm& value);
TiXmlElement* ImportValue(TiXmlNode* node, const char* name, NPFontDrawForm& value);
// Outline: child elements "Outline", "OutlineWidth", "OutlineColor".
TiXmlElement* ExportValue(TiXmlNode* node, const char* name, const NP2DSOLInfoForm& value);
TiXmlElement* ImportValue(TiXmlNode* node, const char* name, NP2DSOLInfoForm& value);
// Frame reference: attributes "Resfile" (the frame file's GUID) and
// "Frameid". Reading also takes "Path" and "File" (looked up in the frame
// file table, loading the file) and "ID", which "Resfile" and "Frameid"
// override.
TiXmlElement* ExportValue(TiXmlNode* node, const char* name, const NPGUIFrameRefForm& value);
TiXmlElement* ImportValue(TiXmlNode* node, const char* name, NPGUIFrameRefForm& value);
// Frame reference with tint: child elements "Frame" and "Color".
TiXmlElement* ExportValue(TiXmlNode* node, const char* name, const NPGUIFrameRefWrapForm& value);
TiXmlElement* ImportValue(TiXmlNode* node, const char* name, NPGUIFrameRefWrapForm& value);
// Key-frame data: attributes "Soft" and "Loop", then the arrays "Frame",
// "Trans", "Color", "Scale", "Alpha", "Angle" in that order.
TiXmlElement* ExportValue(TiXmlNode* node, const char* name, const NPGUIActorKeyDataForm& value);
TiXmlElement* ImportValue(TiXmlNode* node, const char* name, NPGUIActorKeyDataForm& value);

// Arrays of unit vectors, for any item type built on NPGUIUnitVec2Form.
// Items are not reset: an item without a value repeats the previous one.
template <class U, class = std::enable_if_t<std::is_base_of<NPGUIUnitVec2Form, U>::value>>
TiXmlElement* ExportArray(TiXmlNode* node, const char* name, const std::vector<U>& items)
{
    return ExportArrayWith(node, name, items, [](TiXmlNode* n, const char* itemName, const U& item) {
        ExportValue(n, itemName, static_cast<const NPGUIUnitVec2Form&>(item));
    });
}

template <class U, class = std::enable_if_t<std::is_base_of<NPGUIUnitVec2Form, U>::value>>
TiXmlElement* ImportArray(TiXmlNode* node, const char* name, std::vector<U>& items)
{
    return ImportArrayWith(node, name, items, U(), static_cast<const U*>(nullptr),
                           [](TiXmlNode* n, const char* itemName, U& item) {
                               ImportValue(n, itemName, static_cast<NPGUIUnitVec2Form&>(item));
                           });
}
} // namespace NPXmlHelper
