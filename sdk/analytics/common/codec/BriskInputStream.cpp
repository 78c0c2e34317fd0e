/*
 * Decodes tagged fields by moving one cursor, held in m_reader, forward through the bytes. A typed
 * read first locates its field through findField, then consumes the head, checks the type and
 * takes the payload. Containers store their count and elements as ordinary fields, so the same
 * read overloads serve them with tag 0. Fields nobody asked for are stepped over by skipField,
 * which recurses into nested containers. m_depth is shared by reading and skipping and bounds that
 * recursion.
 */
#include "BriskInputStream.h"

#include <cstring>

namespace analyticsplover {

namespace {

// Assembles the value byte by byte, so the result does not depend on the host's byte order: 01 2C
// gives (1 << 8) | 44 = 300.
template <typename U>
U GetBigEndian(BufferReader& reader)
{
    uint8_t bytes[sizeof(U)];
    reader.readBuf(bytes, sizeof(U));
    U value = 0;
    for (size_t i = 0; i < sizeof(U); ++i)
        value = static_cast<U>((value << 8) | bytes[i]);
    return value;
}

// The char types all have size one, so the bytes can be reinterpreted in place and copied without
// conversion.
template <typename Target>
void CopyBytes(const std::vector<char>& from, std::vector<Target>& to)
{
    to.assign(reinterpret_cast<const Target*>(from.data()), reinterpret_cast<const Target*>(from.data()) + from.size());
}

} // namespace

BriskInputStream::DepthGuard::DepthGuard(BriskInputStream& stream) : m_stream(stream)
{
    // Checked before the increment: a constructor that throws gets no destructor call, so m_depth
    // must still be unchanged at that point.
    if (m_stream.m_depth >= kBriskMaxDepth)
        throw BriskDecodeException::Format("nesting too deep, depth: %d", m_stream.m_depth);
    ++m_stream.m_depth;
}

DataHead BriskInputStream::readHead()
{
    // Peeking leaves the cursor on the head; only the skip consumes it.
    DataHead head = DataHead::peekFrom(m_reader);
    m_reader.skip(head.length);
    return head;
}

// Stops in front of the head it settles on, without consuming it. With fields 1 and 4, asking for
// 3 skips field 1, stops at 4 and returns false, and a later request for 4 still succeeds.
bool BriskInputStream::skipToTag(uint8_t tag)
{
    try {
        for (;;) {
            DataHead head = DataHead::peekFrom(m_reader);
            // A StructEnd closes the struct being read: whatever tag it
            // carries, the field asked for is not in this struct.
            if (head.type == kBriskStructEnd)
                return false;
            if (head.tag >= tag)
                return head.tag == tag;
            m_reader.skip(head.length);
            skipField(head.type);
        }
    } catch (const BriskDecodeException&) {
        // Running out of bytes counts as "absent". A top-level struct has no StructEnd, so this is
        // how a search for a missing last field ends.
        return false;
    }
}

// Expects the head to be consumed already and moves past the payload alone. The sizes here must
// match what BriskOutputStream writes for each type.
void BriskInputStream::skipField(uint8_t type)
{
    switch (type) {
    case kBriskInt8: m_reader.skip(1); break;
    case kBriskInt16: m_reader.skip(2); break;
    case kBriskInt32:
    case kBriskFloat: m_reader.skip(4); break;
    case kBriskInt64:
    case kBriskDouble: m_reader.skip(8); break;
    case kBriskShortString: {
        uint8_t length = 0;
        m_reader.readBuf(&length, 1);
        m_reader.skip(length);
        break;
    }
    case kBriskLongString: {
        uint32_t length = GetBigEndian<uint32_t>(m_reader);
        m_reader.skip(length);
        break;
    }
    case kBriskMap:
    case kBriskList: {
        int32_t count = 0;
        read(count, 0, true);
        // A map entry is two fields, key and value, so 3 entries mean 6 fields. A negative count
        // is skipped as empty, whereas the readers throw on it.
        size_t fields = static_cast<size_t>(count < 0 ? 0 : count) * (type == kBriskMap ? 2 : 1);
        // A field takes at least one byte for its head, so an inflated count fails here instead of
        // driving a long loop.
        m_reader.require(fields);
        DepthGuard guard(*this);
        for (size_t i = 0; i < fields; ++i) {
            DataHead head = readHead();
            skipField(head.type);
        }
        break;
    }
    case kBriskStructBegin: {
        // skipToStructEnd calls back into skipField, so the guard is what limits recursion on
        // deeply nested structs.
        DepthGuard guard(*this);
        skipToStructEnd();
        break;
    }
    case kBriskStructEnd:
    // These types are complete in their head; there is no payload to pass.
    case kBriskZero: break;
    case kBriskByteArray: {
        // The layout is an element head, a count field, then raw bytes without heads, so the whole
        // content is skipped in one step.
        DataHead element = readHead();
        if (element.type != kBriskInt8)
            throw BriskDecodeException::Format("skipField with invalid type, type value: %d, %d.", kBriskByteArray,
                                               element.type);
        int32_t count = 0;
        read(count, 0, true);
        m_reader.skip(static_cast<size_t>(count < 0 ? 0 : count));
        break;
    }
    default: throw BriskDecodeException::Format("skipField with invalid type, type value:%d.", type);
    }
}

// Nested structs are consumed whole by skipField, so the first StructEnd seen here belongs to the
// current struct. The struct reader also calls this after readFrom, to drop trailing fields that
// the type does not know.
void BriskInputStream::skipToStructEnd()
{
    for (;;) {
        DataHead head = readHead();
        skipField(head.type);
        if (head.type == kBriskStructEnd)
            return;
    }
}

bool BriskInputStream::findField(uint8_t tag, bool required, bool fullStop)
{
    if (skipToTag(tag))
        return true;
    // fullStop changes only the message's punctuation; the condition is the same for both texts.
    if (required)
        throw BriskDecodeException::Format(
            fullStop ? "require field not exist, tag: %d." : "require field not exist, tag: %d", tag);
    return false;
}

// Reads an integer field of any type up to `widest`, sign-extending.
int64_t BriskInputStream::readInteger(uint8_t tag, uint8_t widest, const char* name)
{
    DataHead head = readHead();
    if (head.type == kBriskZero)
        return 0;
    // Relies on the integer type codes rising with width. Narrower types are accepted because the
    // writer shrinks values: an int32_t of 300 arrives as Int16.
    if (head.type > widest)
        throw BriskDecodeException::Format("read '%s' type mismatch, tag: %d, get type: %d.", name, tag, head.type);
    switch (head.type) {
    case kBriskInt8: {
        int8_t value = 0;
        m_reader.readBuf(&value, 1);
        return value;
    }
    // The cast to the signed type of the same width must come before widening: FF 38 becomes -200,
    // where widening the unsigned value would give 65336.
    case kBriskInt16: return static_cast<int16_t>(GetBigEndian<uint16_t>(m_reader));
    case kBriskInt32: return static_cast<int32_t>(GetBigEndian<uint32_t>(m_reader));
    default: return static_cast<int64_t>(GetBigEndian<uint64_t>(m_reader));
    }
}

void BriskInputStream::read(int8_t& value, uint8_t tag, bool required)
{
    // When an optional field is absent the value is left untouched, so the caller's default
    // survives. The other overloads keep the same rule.
    if (findField(tag, required, true))
        value = static_cast<int8_t>(readInteger(tag, kBriskInt8, "Char"));
}

void BriskInputStream::read(char& value, uint8_t tag, bool required)
{
    int8_t wide = static_cast<int8_t>(value);
    read(wide, tag, required);
    value = static_cast<char>(wide);
}

void BriskInputStream::read(bool& value, uint8_t tag, bool required)
{
    // Seeded from the current value so that an absent optional field writes the same value back.
    // Any non-zero byte reads as true.
    int8_t wide = value ? 1 : 0;
    read(wide, tag, required);
    value = wide != 0;
}

void BriskInputStream::read(int16_t& value, uint8_t tag, bool required)
{
    if (findField(tag, required, false))
        value = static_cast<int16_t>(readInteger(tag, kBriskInt16, "Short"));
}

void BriskInputStream::read(int32_t& value, uint8_t tag, bool required)
{
    if (findField(tag, required, false))
        value = static_cast<int32_t>(readInteger(tag, kBriskInt32, "Int32"));
}

void BriskInputStream::read(int64_t& value, uint8_t tag, bool required)
{
    if (findField(tag, required, false))
        value = readInteger(tag, kBriskInt64, "Int64");
}

void BriskInputStream::read(float& value, uint8_t tag, bool required)
{
    if (!findField(tag, required, false))
        return;
    DataHead head = readHead();
    // A bare Zero head is accepted as 0.0, although BriskOutputStream writes floats at full width.
    if (head.type == kBriskZero) {
        value = 0.0f;
    } else if (head.type == kBriskFloat) {
        uint32_t bits = GetBigEndian<uint32_t>(m_reader);
        // Copies the bit pattern; a numeric cast would convert the integer's value instead.
        std::memcpy(&value, &bits, sizeof(value));
    } else {
        throw BriskDecodeException::Format("read 'Float' type mismatch, tag: %d, get type: %d.", tag, head.type);
    }
}

void BriskInputStream::read(std::string& value, uint8_t tag, bool required)
{
    if (!findField(tag, required, false))
        return;
    DataHead head = readHead();
    size_t length = 0;
    // An empty string is a ShortString of length 0; a Zero head is a type mismatch here.
    if (head.type == kBriskShortString) {
        uint8_t shortLength = 0;
        m_reader.readBuf(&shortLength, 1);
        length = shortLength;
    } else if (head.type == kBriskLongString) {
        uint32_t longLength = GetBigEndian<uint32_t>(m_reader);
        if (longLength > kBriskMaxStringLength)
            throw BriskDecodeException::Format("invalid string size, tag: %d, size: %d", tag,
                                               static_cast<int32_t>(longLength));
        length = longLength;
    } else {
        throw BriskDecodeException::Format("read 'string' type mismatch, tag: %d, get type: %d.", tag, head.type);
    }
    // The assign below reads through a raw pointer, past the reader's own checks, so the length
    // has to be verified first.
    m_reader.require(length);
    value.assign(m_reader.data() + m_reader.cursor(), length);
    m_reader.skip(length);
}

int32_t BriskInputStream::readListCount(uint8_t tag)
{
    int32_t count = 0;
    read(count, 0, true);
    if (count < 0)
        throw BriskDecodeException::Format("invalid size, tag: %d, type: %d, size: %d", tag, kBriskList, count);
    // Every element holds at least its head.
    m_reader.require(static_cast<size_t>(count));
    return count;
}

// Accepts two encodings of the same content: the compact ByteArray, copied as one block, and a
// List whose elements each carry their own head.
void BriskInputStream::readBytes(std::vector<char>& bytes, uint8_t tag)
{
    DataHead head = readHead();
    if (head.type == kBriskByteArray) {
        DataHead element = readHead();
        if (element.type != kBriskInt8)
            throw BriskDecodeException::Format("type mismatch, tag: %d, type: %d, %d", tag, kBriskByteArray,
                                               element.type);
        int32_t count = 0;
        read(count, 0, true);
        if (count < 0)
            throw BriskDecodeException::Format("invalid size, tag: %d, type: %d, %d, size: %d", tag, kBriskByteArray,
                                               kBriskInt8, count);
        m_reader.require(static_cast<size_t>(count));
        bytes.assign(m_reader.data() + m_reader.cursor(), m_reader.data() + m_reader.cursor() + count);
        m_reader.skip(static_cast<size_t>(count));
    } else if (head.type == kBriskList) {
        int32_t count = readListCount(tag);
        DepthGuard guard(*this);
        bytes.assign(static_cast<size_t>(count), 0);
        // Elements go through the char overload because each may be an Int8 field or a bare Zero
        // head.
        for (int32_t i = 0; i < count; ++i)
            read(bytes[static_cast<size_t>(i)], 0, true);
    } else {
        throw BriskDecodeException::Format("type mismatch, tag: %d, type: %d", tag, head.type);
    }
}

void BriskInputStream::read(std::vector<char>& bytes, uint8_t tag, bool required)
{
    if (findField(tag, required, false))
        readBytes(bytes, tag);
}

void BriskInputStream::read(std::vector<signed char>& bytes, uint8_t tag, bool required)
{
    if (!findField(tag, required, false))
        return;
    // Decoding into a temporary leaves the caller's vector unchanged if readBytes throws.
    std::vector<char> raw;
    readBytes(raw, tag);
    CopyBytes(raw, bytes);
}

void BriskInputStream::read(std::vector<unsigned char>& bytes, uint8_t tag, bool required)
{
    if (!findField(tag, required, false))
        return;
    std::vector<char> raw;
    readBytes(raw, tag);
    CopyBytes(raw, bytes);
}

} // namespace analyticsplover
