#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "NPColor.h"
#include "NPRect.h"
#include "NPStream.h"
#include "NPValueForms.h"
#include "NPVector2.h"
#include "NPVector3.h"

// The tagged binary value format shared by the ".bin" forms of sprite, GUI
// and language files. A scalar is one tag byte holding its width, then the
// value little-endian. A byte string is its length as 4 raw little-endian
// bytes, then the bytes; a wide string is written as its UTF-8 form.
// Composites are their members in order; an array is a tagged u32 count,
// then the items. The files have no header: a reader must ask for exactly
// the kinds, in exactly the order, that the writer wrote. The tag is read
// and ignored, never used to skip.
//
// Every Import returns false when the stream ends before the whole value
// (the failure value); the target then keeps what it held before. Lengths
// and counts from the stream are never trusted for an allocation: strings
// grow by what actually arrives, arrays item by item, so a damaged or cut
// file costs at most its own size.
//
// Types of the higher libraries (layout units, font styles, outline
// information, frame references, key-frame data) are read and written
// through their member records of NPValueForms.h; see README.md.
namespace NPBinHelper {
constexpr uint32_t NO_FILE = 0xFFFFFFFFu;

void ExportValue(NPStream& stream, bool value);
void ExportValue(NPStream& stream, uint8_t value);
void ExportValue(NPStream& stream, int16_t value);
void ExportValue(NPStream& stream, uint16_t value);
void ExportValue(NPStream& stream, int32_t value);
void ExportValue(NPStream& stream, uint32_t value);
void ExportValue(NPStream& stream, float value);
void ExportValue(NPStream& stream, const std::string& value);
void ExportValue(NPStream& stream, const std::wstring& value);
void ExportValue(NPStream& stream, const NPRect& value);
// Alpha first: alpha, red, green, blue.
void ExportValue(NPStream& stream, const NPColor& value);
void ExportValue(NPStream& stream, const NPVector2& value);
void ExportValue(NPStream& stream, const NPVector3& value);

bool ImportValue(NPStream& stream, bool& value);
bool ImportValue(NPStream& stream, uint8_t& value);
bool ImportValue(NPStream& stream, int16_t& value);
bool ImportValue(NPStream& stream, uint16_t& value);
bool ImportValue(NPStream& stream, int32_t& value);
bool ImportValue(NPStream& stream, uint32_t& value);
bool ImportValue(NPStream& stream, float& value);
bool ImportValue(NPStream& stream, std::string& value);
bool ImportValue(NPStream& stream, std::wstring& value);
bool ImportValue(NPStream& stream, NPRect& value);
bool ImportValue(NPStream& stream, NPColor& value);
bool ImportValue(NPStream& stream, NPVector2& value);
bool ImportValue(NPStream& stream, NPVector3& value);

// --- Values of the higher libraries ----------------------------------------
// Each is its members in the order of its record, every member tagged; the
// frame reference's file travels as the frame file's GUID. The drawing
// style puts its six numbers before its three colours.
void ExportValue(NPStream& stream, const NPGUIUnitForm& value);
void ExportValue(NPStream& stream, const NPGUIUnitVec2Form& value);
void ExportValue(NPStream& stream, const NPFontInfoForm& value);
void ExportValue(NPStream& stream, const NPFontDrawForm& value);
void ExportValue(NPStream& stream, const NP2DSOLInfoForm& value);
void ExportValue(NPStream& stream, const NPGUIFrameRefForm& value);
void ExportValue(NPStream& stream, const NPGUIFrameRefWrapForm& value);
// Soft, Loop, then the arrays Frame, Trans, Color, Scale, Alpha, Angle.
void ExportValue(NPStream& stream, const NPGUIActorKeyDataForm& value);

bool ImportValue(NPStream& stream, NPGUIUnitForm& value);
bool ImportValue(NPStream& stream, NPGUIUnitVec2Form& value);
bool ImportValue(NPStream& stream, NPFontInfoForm& value);
bool ImportValue(NPStream& stream, NPFontDrawForm& value);
bool ImportValue(NPStream& stream, NP2DSOLInfoForm& value);
bool ImportValue(NPStream& stream, NPGUIFrameRefForm& value);
bool ImportValue(NPStream& stream, NPGUIFrameRefWrapForm& value);
bool ImportValue(NPStream& stream, NPGUIActorKeyDataForm& value);

// File references: the GUID of entry `index` of the actor, frame or image
// file manager (NO_FILE for no file), as a tagged u32.
void ExportActor(NPStream& stream, uint32_t index);
void ExportFrame(NPStream& stream, uint32_t index);
void ExportImage(NPStream& stream, uint32_t index);
// Read a GUID; `index` becomes the first loaded file with it, or NO_FILE.
bool ImportActor(NPStream& stream, uint32_t& index);
bool ImportFrame(NPStream& stream, uint32_t& index);
bool ImportImage(NPStream& stream, uint32_t& index);

// Arrays: the tagged u32 count, then the items.
template <class T>
void ExportArray(NPStream& stream, const std::vector<T>& items)
{
    ExportValue(stream, static_cast<uint32_t>(items.size()));
    for (const T& item : items)
        ExportValue(stream, item);
}

// Reads the count, then the items with `readItem(stream, item)` into items
// that start as `start`, appending each (items already present stay in
// front). On a short stream the vector is restored and false returned.
template <class T, class ReadItem>
bool ImportArrayWith(NPStream& stream, std::vector<T>& items, const T& start, ReadItem readItem)
{
    uint32_t count = 0;
    if (!ImportValue(stream, count))
        return false;
    const size_t before = items.size();
    for (uint32_t i = 0; i < count; ++i) {
        T item = start;
        if (!readItem(stream, item)) {
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(before), items.end());
            return false;
        }
        items.push_back(item);
    }
    return true;
}

bool ImportArray(NPStream& stream, std::vector<uint32_t>& items);
bool ImportArray(NPStream& stream, std::vector<float>& items);
// Vector items start from zero, colour items from (1, 1, 1, 1).
bool ImportArray(NPStream& stream, std::vector<NPVector2>& items);
bool ImportArray(NPStream& stream, std::vector<NPVector3>& items);
bool ImportArray(NPStream& stream, std::vector<NPColor>& items);

// Arrays of unit vectors, for any item type built on NPGUIUnitVec2Form
// (ExportArray above writes them); items start from zero.
template <class U, class = std::enable_if_t<std::is_base_of<NPGUIUnitVec2Form, U>::value>>
bool ImportArray(NPStream& stream, std::vector<U>& items)
{
    return ImportArrayWith(stream, items, U(),
                           [](NPStream& s, U& item) { return ImportValue(s, static_cast<NPGUIUnitVec2Form&>(item)); });
}
} // namespace NPBinHelper
