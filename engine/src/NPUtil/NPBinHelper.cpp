#include "NPBinHelper.h"

#include <cstring>
#include <utility>

#include "NPAssetFileTable.h"
#include "NPStringUtil.h"

namespace {
void PutLittle(NPStream& stream, uint32_t value, unsigned width)
{
    uint8_t bytes[4];
    for (unsigned i = 0; i < width; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    stream.Write(bytes, width);
}

void PutTagged(NPStream& stream, uint32_t value, unsigned width)
{
    const uint8_t tag = static_cast<uint8_t>(width);
    stream.Write(&tag, 1);
    PutLittle(stream, value, width);
}

bool GetLittle(NPStream& stream, uint32_t& value, unsigned width)
{
    uint8_t bytes[4] = {};
    if (stream.Read(bytes, width) != width)
        return false;
    uint32_t result = 0;
    for (unsigned i = 0; i < width; ++i)
        result |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    value = result;
    return true;
}

// The tag byte is read and ignored: the reader's own type decides the width.
bool GetTagged(NPStream& stream, uint32_t& value, unsigned width)
{
    uint8_t tag = 0;
    if (stream.Read(&tag, 1) != 1)
        return false;
    return GetLittle(stream, value, width);
}

uint32_t FloatBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float BitsFloat(uint32_t bits)
{
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

template <class Item>
bool ReadItem(NPStream& stream, Item& item)
{
    return NPBinHelper::ImportValue(stream, item);
}
} // namespace

namespace NPBinHelper {
void ExportValue(NPStream& stream, bool value)
{
    PutTagged(stream, value ? 1u : 0u, 1);
}
void ExportValue(NPStream& stream, uint8_t value)
{
    PutTagged(stream, value, 1);
}
void ExportValue(NPStream& stream, int16_t value)
{
    PutTagged(stream, static_cast<uint16_t>(value), 2);
}
void ExportValue(NPStream& stream, uint16_t value)
{
    PutTagged(stream, value, 2);
}
void ExportValue(NPStream& stream, int32_t value)
{
    PutTagged(stream, static_cast<uint32_t>(value), 4);
}
void ExportValue(NPStream& stream, uint32_t value)
{
    PutTagged(stream, value, 4);
}
void ExportValue(NPStream& stream, float value)
{
    PutTagged(stream, FloatBits(value), 4);
}

void ExportValue(NPStream& stream, const std::string& value)
{
    stream.Write(value);
}

void ExportValue(NPStream& stream, const std::wstring& value)
{
    ExportValue(stream, NPStringUtil::UnicodeToUTF8(value));
}

void ExportValue(NPStream& stream, const NPRect& value)
{
    ExportValue(stream, static_cast<int32_t>(value.left));
    ExportValue(stream, static_cast<int32_t>(value.top));
    ExportValue(stream, static_cast<int32_t>(value.right));
    ExportValue(stream, static_cast<int32_t>(value.bottom));
}

void ExportValue(NPStream& stream, const NPColor& value)
{
    ExportValue(stream, value.a);
    ExportValue(stream, value.r);
    ExportValue(stream, value.g);
    ExportValue(stream, value.b);
}

void ExportValue(NPStream& stream, const NPVector2& value)
{
    ExportValue(stream, value.x);
    ExportValue(stream, value.y);
}

void ExportValue(NPStream& stream, const NPVector3& value)
{
    ExportValue(stream, value.x);
    ExportValue(stream, value.y);
    ExportValue(stream, value.z);
}

bool ImportValue(NPStream& stream, bool& value)
{
    uint32_t raw = 0;
    if (!GetTagged(stream, raw, 1))
        return false;
    value = raw != 0;
    return true;
}

bool ImportValue(NPStream& stream, uint8_t& value)
{
    uint32_t raw = 0;
    if (!GetTagged(stream, raw, 1))
        return false;
    value = static_cast<uint8_t>(raw);
    return true;
}

bool ImportValue(NPStream& stream, int16_t& value)
{
    uint32_t raw = 0;
    if (!GetTagged(stream, raw, 2))
        return false;
    value = static_cast<int16_t>(static_cast<uint16_t>(raw));
    return true;
}

bool ImportValue(NPStream& stream, uint16_t& value)
{
    uint32_t raw = 0;
    if (!GetTagged(stream, raw, 2))
        return false;
    value = static_cast<uint16_t>(raw);
    return true;
}

bool ImportValue(NPStream& stream, int32_t& value)
{
    uint32_t raw = 0;
    if (!GetTagged(stream, raw, 4))
        return false;
    value = static_cast<int32_t>(raw);
    return true;
}

bool ImportValue(NPStream& stream, uint32_t& value)
{
    return GetTagged(stream, value, 4);
}

bool ImportValue(NPStream& stream, float& value)
{
    uint32_t raw = 0;
    if (!GetTagged(stream, raw, 4))
        return false;
    value = BitsFloat(raw);
    return true;
}

bool ImportValue(NPStream& stream, std::string& value)
{
    std::string text;
    if (!stream.Read(text))
        return false;
    value.swap(text);
    return true;
}

bool ImportValue(NPStream& stream, std::wstring& value)
{
    std::string bytes;
    if (!ImportValue(stream, bytes))
        return false;
    value = NPStringUtil::UTF8ToUnicode(bytes);
    return true;
}

bool ImportValue(NPStream& stream, NPRect& value)
{
    int32_t l = 0, t = 0, r = 0, b = 0;
    if (!ImportValue(stream, l) || !ImportValue(stream, t) || !ImportValue(stream, r) || !ImportValue(stream, b))
        return false;
    value = NPRect(l, t, r, b);
    return true;
}

bool ImportValue(NPStream& stream, NPColor& value)
{
    NPColor c = value;
    if (!ImportValue(stream, c.a) || !ImportValue(stream, c.r) || !ImportValue(stream, c.g) ||
        !ImportValue(stream, c.b))
        return false;
    value = c;
    return true;
}

bool ImportValue(NPStream& stream, NPVector2& value)
{
    NPVector2 v = value;
    if (!ImportValue(stream, v.x) || !ImportValue(stream, v.y))
        return false;
    value = v;
    return true;
}

bool ImportValue(NPStream& stream, NPVector3& value)
{
    NPVector3 v = value;
    if (!ImportValue(stream, v.x) || !ImportValue(stream, v.y) || !ImportValue(stream, v.z))
        return false;
    value = v;
    return true;
}

namespace {
void ExportFile(NPStream& stream, NPAssetFileTable::Kind kind, uint32_t index)
{
    ExportValue(stream, NPAssetFileTable::GuidOf(kind, index));
}

bool ImportFile(NPStream& stream, NPAssetFileTable::Kind kind, uint32_t& index)
{
    uint32_t guid = 0;
    if (!ImportValue(stream, guid))
        return false;
    index = NPAssetFileTable::IndexOf(kind, guid);
    return true;
}
} // namespace

void ExportActor(NPStream& stream, uint32_t index)
{
    ExportFile(stream, NPAssetFileTable::Actor, index);
}
void ExportFrame(NPStream& stream, uint32_t index)
{
    ExportFile(stream, NPAssetFileTable::Frame, index);
}
void ExportImage(NPStream& stream, uint32_t index)
{
    ExportFile(stream, NPAssetFileTable::Image, index);
}
bool ImportActor(NPStream& stream, uint32_t& index)
{
    return ImportFile(stream, NPAssetFileTable::Actor, index);
}
bool ImportFrame(NPStream& stream, uint32_t& index)
{
    return ImportFile(stream, NPAssetFileTable::Frame, index);
}
bool ImportImage(NPStream& stream, uint32_t& index)
{
    return ImportFile(stream, NPAssetFileTable::Image, index);
}

bool ImportArray(NPStream& stream, std::vector<uint32_t>& items)
{
    return ImportArrayWith(stream, items, 0u, ReadItem<uint32_t>);
}

bool ImportArray(NPStream& stream, std::vector<float>& items)
{
    return ImportArrayWith(stream, items, 0.0f, ReadItem<float>);
}

bool ImportArray(NPStream& stream, std::vector<NPVector2>& items)
{
    return ImportArrayWith(stream, items, NPVector2::Zero, ReadItem<NPVector2>);
}

bool ImportArray(NPStream& stream, std::vector<NPVector3>& items)
{
    return ImportArrayWith(stream, items, NPVector3::Zero, ReadItem<NPVector3>);
}

bool ImportArray(NPStream& stream, std::vector<NPColor>& items)
{
    return ImportArrayWith(stream, items, NPColor(1.0f, 1.0f, 1.0f, 1.0f), ReadItem<NPColor>);
}

// --- Values of the higher libraries ----------------------------------------

void ExportValue(NPStream& stream, const NPGUIUnitForm& value)
{
    ExportValue(stream, value.k);
    ExportValue(stream, value.b);
}

void ExportValue(NPStream& stream, const NPGUIUnitVec2Form& value)
{
    ExportValue(stream, value.x);
    ExportValue(stream, value.y);
}

void ExportValue(NPStream& stream, const NPFontInfoForm& value)
{
    ExportValue(stream, value.face);
    ExportValue(stream, value.size);
    ExportValue(stream, value.outline);
    ExportValue(stream, value.artfile);
}

void ExportValue(NPStream& stream, const NPFontDrawForm& value)
{
    ExportValue(stream, value.drawFlag);
    ExportValue(stream, value.horzGap);
    ExportValue(stream, value.vertGap);
    ExportValue(stream, value.shadowOrien);
    ExportValue(stream, value.shadowWidth);
    ExportValue(stream, value.strokeWidth);
    ExportValue(stream, value.normalColor);
    ExportValue(stream, value.shadowColor);
    ExportValue(stream, value.strokeColor);
}

void ExportValue(NPStream& stream, const NP2DSOLInfoForm& value)
{
    ExportValue(stream, value.outline);
    ExportValue(stream, value.outlineWidth);
    ExportValue(stream, value.outlineColor);
}

void ExportValue(NPStream& stream, const NPGUIFrameRefForm& value)
{
    ExportFrame(stream, value.fileIndex);
    ExportValue(stream, value.frameId);
}

void ExportValue(NPStream& stream, const NPGUIFrameRefWrapForm& value)
{
    ExportValue(stream, value.frame);
    ExportValue(stream, value.color);
}

void ExportValue(NPStream& stream, const NPGUIActorKeyDataForm& value)
{
    ExportValue(stream, value.soft);
    ExportValue(stream, value.loop);
    ExportArray(stream, value.frames);
    ExportArray(stream, value.trans);
    ExportArray(stream, value.color);
    ExportArray(stream, value.scale);
    ExportArray(stream, value.alpha);
    ExportArray(stream, value.angle);
}

// Composite reads go through a copy so that a value cut short by the end of
// the data leaves the target as it was.

bool ImportValue(NPStream& stream, NPGUIUnitForm& value)
{
    NPGUIUnitForm v = value;
    if (!ImportValue(stream, v.k) || !ImportValue(stream, v.b))
        return false;
    value = v;
    return true;
}

bool ImportValue(NPStream& stream, NPGUIUnitVec2Form& value)
{
    NPGUIUnitVec2Form v = value;
    if (!ImportValue(stream, v.x) || !ImportValue(stream, v.y))
        return false;
    value = v;
    return true;
}

bool ImportValue(NPStream& stream, NPFontInfoForm& value)
{
    NPFontInfoForm v = value;
    if (!ImportValue(stream, v.face) || !ImportValue(stream, v.size) || !ImportValue(stream, v.outline) ||
        !ImportValue(stream, v.artfile))
        return false;
    value = v;
    return true;
}

bool ImportValue(NPStream& stream, NPFontDrawForm& value)
{
    NPFontDrawForm v = value;
    if (!ImportValue(stream, v.drawFlag) || !ImportValue(stream, v.horzGap) || !ImportValue(stream, v.vertGap) ||
        !ImportValue(stream, v.shadowOrien) || !ImportValue(stream, v.shadowWidth) ||
        !ImportValue(stream, v.strokeWidth) || !ImportValue(stream, v.normalColor) ||
        !ImportValue(stream, v.shadowColor) || !ImportValue(stream, v.strokeColor))
        return false;
    value = v;
    return true;
}

bool ImportValue(NPStream& stream, NP2DSOLInfoForm& value)
{
    NP2DSOLInfoForm v = value;
    if (!ImportValue(stream, v.outline) || !ImportValue(stream, v.outlineWidth) || !ImportValue(stream, v.outlineColor))
        return false;
    value = v;
    return true;
}

bool ImportValue(NPStream& stream, NPGUIFrameRefForm& value)
{
    NPGUIFrameRefForm v = value;
    if (!ImportFrame(stream, v.fileIndex) || !ImportValue(stream, v.frameId))
        return false;
    value = v;
    return true;
}

bool ImportValue(NPStream& stream, NPGUIFrameRefWrapForm& value)
{
    NPGUIFrameRefWrapForm v = value;
    if (!ImportValue(stream, v.frame) || !ImportValue(stream, v.color))
        return false;
    value = v;
    return true;
}

bool ImportValue(NPStream& stream, NPGUIActorKeyDataForm& value)
{
    NPGUIActorKeyDataForm v = value;
    if (!ImportValue(stream, v.soft) || !ImportValue(stream, v.loop) || !ImportArray(stream, v.frames) ||
        !ImportArray(stream, v.trans) || !ImportArray(stream, v.color) || !ImportArray(stream, v.scale) ||
        !ImportArray(stream, v.alpha) || !ImportArray(stream, v.angle))
        return false;
    value = std::move(v);
    return true;
}
} // namespace NPBinHelper
