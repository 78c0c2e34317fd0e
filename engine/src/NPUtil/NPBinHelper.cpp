/*
 * Writes values to a binary stream and reads them back. A scalar is a tag byte holding its width,
 * then its bytes from lowest to highest; strings use the stream's own string format; a composite
 * is just its fields one after another. WriteFields and ReadFields run a type's Fields description
 * with a visitor, which calls back into ExportValue or ImportValue for each member until scalars,
 * strings or arrays are reached. Both directions follow the same description, which keeps their
 * order equal. Imports return false when the stream cannot supply a value.
 */
#include "NPBinHelper.h"

#include <cstring>
#include <type_traits>
#include <utility>

#include "NPAssetFileTable.h"
#include "NPStringUtil.h"
#include "NPValueFields.h"

namespace {
// Shifting the bytes out makes the order independent of the host's own. 0x1234 with width 2 is
// written as 34 12. The width must not exceed 4, the size of the buffer.
void PutLittle(NPStream& stream, uint32_t value, unsigned width)
{
    uint8_t bytes[4];
    for (unsigned i = 0; i < width; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    stream.Write(bytes, width);
}

// A uint16_t of 0x1234 takes three bytes in the stream: 02 34 12.
void PutTagged(NPStream& stream, uint32_t value, unsigned width)
{
    const uint8_t tag = static_cast<uint8_t>(width);
    stream.Write(&tag, 1);
    PutLittle(stream, value, width);
}

bool GetLittle(NPStream& stream, uint32_t& value, unsigned width)
{
    uint8_t bytes[4] = {};
    // A short read returns before value is assigned, but the bytes already taken from the stream
    // are not put back.
    if (stream.Read(bytes, width) != width)
        return false;
    uint32_t result = 0;
    // The bytes 34 12 give 0x34 | 0x12 << 8 = 0x1234; bits above the width stay zero.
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
    // Since the tag is not compared, changing a field's type to another width makes existing data
    // misread: a stored 2-byte value read as 4 bytes swallows the first two bytes of what follows.
    return GetLittle(stream, value, width);
}

uint32_t FloatBits(float value)
{
    uint32_t bits = 0;
    // memcpy takes the bits without breaking the aliasing rules a pointer cast would. As an IEEE
    // float, 1.0f gives 0x3F800000.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float BitsFloat(uint32_t bits)
{
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A scalar's stored width is its size; the raw value is its bits, zero
// extended (a bool is 0 or 1).
template <class T>
uint32_t RawOf(T value)
{
    // The step through the unsigned type of the same width prevents sign extension: an int16_t of
    // -2 becomes 0x0000FFFE, not 0xFFFFFFFE.
    return static_cast<uint32_t>(static_cast<std::make_unsigned_t<T>>(value));
}
// std::make_unsigned does not accept bool or float, so each has its own overload, which is
// preferred to the template for an exact match.
uint32_t RawOf(bool value)
{
    return value ? 1u : 0u;
}
uint32_t RawOf(float value)
{
    return FloatBits(value);
}

template <class T>
T FromRaw(uint32_t raw)
{
    // The way back: 0x0000FFFE narrows to the uint16_t 0xFFFE, which becomes the int16_t -2.
    return static_cast<T>(static_cast<std::make_unsigned_t<T>>(raw));
}
// Overloads cannot differ by return type alone, so bool and float are explicit specialisations
// here. A stored byte of 2 also reads as true.
template <>
bool FromRaw<bool>(uint32_t raw)
{
    return raw != 0;
}
template <>
float FromRaw<float>(uint32_t raw)
{
    return BitsFloat(raw);
}

template <class T>
void PutScalar(NPStream& stream, T value)
{
    // The width comes from the C++ type, so T must be at most 4 bytes wide to fit the buffer in
    // PutLittle.
    PutTagged(stream, RawOf(value), sizeof(T));
}

template <class T>
bool GetScalar(NPStream& stream, T& value)
{
    uint32_t raw = 0;
    if (!GetTagged(stream, raw, sizeof(T)))
        return false;
    value = FromRaw<T>(raw);
    return true;
}

// ReadItem<float> names a single function that can be passed as an argument, while ImportValue
// alone names a whole overload set.
template <class Item>
bool ReadItem(NPStream& stream, Item& item)
{
    return NPBinHelper::ImportValue(stream, item);
}

// Writes every field in description order.
class FieldWriter
{
public:
    explicit FieldWriter(NPStream& stream) : m_stream(stream) {}
    // Field names are dropped, so the order of the description is the format itself: moving,
    // adding or removing a field makes existing data unreadable as that type.
    template <class T>
    void attr(const char*, const T& member)
    {
        NPBinHelper::ExportValue(m_stream, member);
    }
    template <class T>
    void child(const char*, const T& member)
    {
        NPBinHelper::ExportValue(m_stream, member);
    }
    template <class T>
    void array(const char*, const std::vector<T>& items)
    {
        NPBinHelper::ExportArray(m_stream, items);
    }
    // Goes through ExportFrame because a table index has meaning only in memory; the stream gets
    // the file's GUID.
    void frameFile(const char*, uint32_t index) { NPBinHelper::ExportFrame(m_stream, index); }

private:
    NPStream& m_stream;
};

// Reads every field in description order; the first field cut short by the
// end of the data stops the walk.
class FieldReader
{
public:
    explicit FieldReader(NPStream& stream) : m_stream(stream) {}
    bool ok() const { return m_ok; }
    template <class T>
    void attr(const char*, T& member)
    {
        // Once m_ok is false the && skips the import, so the remaining fields take nothing more
        // from the stream.
        m_ok = m_ok && NPBinHelper::ImportValue(m_stream, member);
    }
    template <class T>
    void child(const char*, T& member)
    {
        m_ok = m_ok && NPBinHelper::ImportValue(m_stream, member);
    }
    template <class T>
    void array(const char*, std::vector<T>& items)
    {
        m_ok = m_ok && NPBinHelper::ImportArray(m_stream, items);
    }
    void frameFile(const char*, uint32_t& index) { m_ok = m_ok && NPBinHelper::ImportFrame(m_stream, index); }

private:
    NPStream& m_stream;
    bool m_ok = true;
};

template <class T>
void WriteFields(NPStream& stream, const T& value)
{
    FieldWriter writer(stream);
    // The cast lets one Fields description serve both directions. The writer's methods take
    // members by const reference or by value, so they do not change the object.
    Fields(writer, const_cast<T&>(value));
}

// Reads into a copy so that a value cut short by the end of the data leaves
// the target as it was.
template <class T>
bool ReadFields(NPStream& stream, T& value)
{
    // Starting from the current value instead of a default one lets members that the description
    // does not visit keep their contents.
    T read = value;
    FieldReader reader(stream);
    Fields(reader, read);
    if (!reader.ok())
        return false;
    value = std::move(read);
    return true;
}
} // namespace

namespace NPBinHelper {
// The argument's static type picks the overload and with it the stored width. A plain literal 5 is
// an int32_t and is written as 04 05 00 00 00, so a caller that wants one byte must pass a
// uint8_t.
void ExportValue(NPStream& stream, bool value)
{
    PutScalar(stream, value);
}
void ExportValue(NPStream& stream, uint8_t value)
{
    PutScalar(stream, value);
}
void ExportValue(NPStream& stream, int16_t value)
{
    PutScalar(stream, value);
}
void ExportValue(NPStream& stream, uint16_t value)
{
    PutScalar(stream, value);
}
void ExportValue(NPStream& stream, int32_t value)
{
    PutScalar(stream, value);
}
void ExportValue(NPStream& stream, uint32_t value)
{
    PutScalar(stream, value);
}
void ExportValue(NPStream& stream, float value)
{
    PutScalar(stream, value);
}

void ExportValue(NPStream& stream, const std::string& value)
{
    // No width tag is written here, unlike for scalars; the stream's string overload decides the
    // layout, and ImportValue relies on its matching Read.
    stream.Write(value);
}

void ExportValue(NPStream& stream, const std::wstring& value)
{
    // Stored as UTF-8, so the data does not depend on the width of wchar_t, which differs between
    // platforms.
    ExportValue(stream, NPStringUtil::UnicodeToUTF8(value));
}

// As with the other scalar imports below, the target changes only when both the tag and the full
// value were read.
bool ImportValue(NPStream& stream, bool& value)
{
    return GetScalar(stream, value);
}
bool ImportValue(NPStream& stream, uint8_t& value)
{
    return GetScalar(stream, value);
}
bool ImportValue(NPStream& stream, int16_t& value)
{
    return GetScalar(stream, value);
}
bool ImportValue(NPStream& stream, uint16_t& value)
{
    return GetScalar(stream, value);
}
bool ImportValue(NPStream& stream, int32_t& value)
{
    return GetScalar(stream, value);
}
bool ImportValue(NPStream& stream, uint32_t& value)
{
    return GetScalar(stream, value);
}
bool ImportValue(NPStream& stream, float& value)
{
    return GetScalar(stream, value);
}

bool ImportValue(NPStream& stream, std::string& value)
{
    // Read into a local first, so a failed read leaves the caller's string as it was.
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

namespace {
void ExportFile(NPStream& stream, NPAssetFileTable::Kind kind, uint32_t index)
{
    // An index that is NONE, past the end or without a registered table is written as NONE and
    // still takes its full place in the stream.
    ExportValue(stream, NPAssetFileTable::GuidOf(kind, index));
}

bool ImportFile(NPStream& stream, NPAssetFileTable::Kind kind, uint32_t& index)
{
    uint32_t guid = 0;
    if (!ImportValue(stream, guid))
        return false;
    // A GUID that no loaded file has sets index to NONE and still counts as success, since the
    // stream was read correctly. Callers must test the index as well as the result, and the tables
    // must be loaded before the import.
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

// Composite values: the walk of their field description (NPValueFields.h).

void ExportValue(NPStream& stream, const NPRect& value)
{
    // A further composite type needs its field description in NPValueFields.h and a pair of
    // overloads like this one; the visitors then also accept it as a member of other types.
    WriteFields(stream, value);
}
bool ImportValue(NPStream& stream, NPRect& value)
{
    return ReadFields(stream, value);
}
void ExportValue(NPStream& stream, const NPColor& value)
{
    WriteFields(stream, value);
}
bool ImportValue(NPStream& stream, NPColor& value)
{
    return ReadFields(stream, value);
}
void ExportValue(NPStream& stream, const NPVector2& value)
{
    WriteFields(stream, value);
}
bool ImportValue(NPStream& stream, NPVector2& value)
{
    return ReadFields(stream, value);
}
void ExportValue(NPStream& stream, const NPVector3& value)
{
    WriteFields(stream, value);
}
bool ImportValue(NPStream& stream, NPVector3& value)
{
    return ReadFields(stream, value);
}
void ExportValue(NPStream& stream, const NPGUIUnitForm& value)
{
    WriteFields(stream, value);
}
bool ImportValue(NPStream& stream, NPGUIUnitForm& value)
{
    return ReadFields(stream, value);
}
void ExportValue(NPStream& stream, const NPGUIUnitVec2Form& value)
{
    WriteFields(stream, value);
}
bool ImportValue(NPStream& stream, NPGUIUnitVec2Form& value)
{
    return ReadFields(stream, value);
}
void ExportValue(NPStream& stream, const NPFontInfoForm& value)
{
    WriteFields(stream, value);
}
bool ImportValue(NPStream& stream, NPFontInfoForm& value)
{
    return ReadFields(stream, value);
}
void ExportValue(NPStream& stream, const NPFontDrawForm& value)
{
    WriteFields(stream, value);
}
bool ImportValue(NPStream& stream, NPFontDrawForm& value)
{
    return ReadFields(stream, value);
}
void ExportValue(NPStream& stream, const NP2DSOLInfoForm& value)
{
    WriteFields(stream, value);
}
bool ImportValue(NPStream& stream, NP2DSOLInfoForm& value)
{
    return ReadFields(stream, value);
}
void ExportValue(NPStream& stream, const NPGUIFrameRefForm& value)
{
    WriteFields(stream, value);
}
bool ImportValue(NPStream& stream, NPGUIFrameRefForm& value)
{
    return ReadFields(stream, value);
}
void ExportValue(NPStream& stream, const NPGUIFrameRefWrapForm& value)
{
    WriteFields(stream, value);
}
bool ImportValue(NPStream& stream, NPGUIFrameRefWrapForm& value)
{
    return ReadFields(stream, value);
}
void ExportValue(NPStream& stream, const NPGUIActorKeyDataForm& value)
{
    WriteFields(stream, value);
}
bool ImportValue(NPStream& stream, NPGUIActorKeyDataForm& value)
{
    // When a nested value fails, its false result clears m_ok in the enclosing FieldReader, and
    // every enclosing ReadFields discards its own copy. The outermost target is thus left whole,
    // however deep the data broke off.
    return ReadFields(stream, value);
}
} // namespace NPBinHelper
