/*
 * Turns a property-list value into binary plist bytes and back, and picks the binary or XML reader
 * for incoming bytes. Writer first flattens the value tree into a numbered object list, because
 * the width of a reference depends on the final count, then emits objects, offsets and trailer.
 * Reader starts at the trailer, checks its numbers against the file size and builds the tree
 * recursively from the top object. Both stop at the same nesting limit and report failure through
 * their return value. Reader also works within node and byte budgets, since a small file can refer
 * to one object many times.
 */
#include "SharingPropertyList.h"

#include "SharingText.h"

#include <cstring>
#include <memory>

// The binary format: "bplist00", the objects, a table of their offsets and a
// 32-byte trailer (offset size, reference size, object count, top object,
// table offset; numbers big-endian). Containers hold object references of the
// trailer's reference size.

namespace {

constexpr size_t kHeaderSize = 8;
constexpr size_t kTrailerSize = 32;
constexpr int kMaxDepth = 512;

// ---- writing

int BytesFor(uint64_t value)
{
    // The result is limited to 1, 2, 4 or 8 because integer markers store the size as a power of
    // two; three-byte values therefore take 4.
    if (value <= 0xFF)
        return 1;
    if (value <= 0xFFFF)
        return 2;
    if (value <= 0xFFFFFFFFu)
        return 4;
    return 8;
}

void PutBig(SharingBytes& out, uint64_t value, int size)
{
    // Most significant byte first: 0x0102 with size 2 gives 01 02. The caller must pass a size
    // that holds the value, as higher bytes are dropped silently.
    for (int i = size - 1; i >= 0; --i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// Example: {"a": [1]} flattens to 0 = dictionary, 1 = "a", 2 = array, 3 = the integer. The objects
// are D1 01 02, 51 61, A1 03 and 10 01 at offsets 8, 11, 13 and 15; the table starts at 17, and
// with its four one-byte offsets and the trailer the file has 53 bytes.
class Writer
{
public:
    bool Write(const SharingPlistValue& root, SharingBytes& out)
    {
        m_objects.clear();
        if (!Flatten(root, 0))
            return false;
        // Known only after flattening. The largest index is one less than the count, so every
        // reference fits this width.
        m_refSize = BytesFor(m_objects.size());
        out.assign({'b', 'p', 'l', 'i', 's', 't', '0', '0'});
        std::vector<uint64_t> offsets;
        offsets.reserve(m_objects.size());
        for (const Flat& flat : m_objects) {
            offsets.push_back(out.size());
            // A failure leaves the output half written; WriteBinary then drops it.
            if (!WriteObject(*flat.value, flat.children, out))
                return false;
        }
        const uint64_t tableOffset = out.size();
        // The table lies behind all objects, so a width that holds its own offset holds each of
        // theirs.
        const int offsetSize = BytesFor(tableOffset);
        for (uint64_t offset : offsets)
            PutBig(out, offset, offsetSize);
        // Six filler bytes put the two sizes at trailer[6] and trailer[7], where Reader looks for
        // them.
        out.insert(out.end(), 6, 0);
        out.push_back(static_cast<unsigned char>(offsetSize));
        out.push_back(static_cast<unsigned char>(m_refSize));
        PutBig(out, m_objects.size(), 8);
        // The top object is 0 because Flatten numbers the root before anything else.
        PutBig(out, 0, 8);
        PutBig(out, tableOffset, 8);
        return true;
    }

private:
    struct Flat
    {
        // Not owned: points into the caller's tree or into m_keyStore, and both must outlive the
        // writing loop.
        const SharingPlistValue* value;
        // Object indices: array items, or dictionary keys then values.
        std::vector<uint64_t> children;
    };

    // Numbers the value and everything below it, parents before children, and records the child
    // indices that WriteObject later emits as references. Equal values are not merged; each
    // occurrence gets its own object.
    bool Flatten(const SharingPlistValue& value, int depth)
    {
        if (depth > kMaxDepth)
            return false;
        // Kept as an index, not a reference, because the recursion below grows m_objects and may
        // move its elements.
        const size_t index = m_objects.size();
        m_objects.push_back(Flat{&value, {}});
        if (const auto* array = value.asArray()) {
            std::vector<uint64_t> children;
            for (const auto& item : *array) {
                // The child's index is the current size, since Flatten appends the child first.
                children.push_back(m_objects.size());
                if (!Flatten(item, depth + 1))
                    return false;
            }
            m_objects[index].children = std::move(children);
        } else if (const auto* dict = value.asDictionary()) {
            std::vector<uint64_t> keys;
            std::vector<uint64_t> values;
            for (const auto& entry : *dict) {
                keys.push_back(m_objects.size());
                // Held by pointer so that the address stored in Flat stays valid while m_keyStore
                // grows.
                m_keyStore.push_back(std::make_unique<SharingPlistValue>(entry.first));
                m_objects.push_back(Flat{m_keyStore.back().get(), {}});
                values.push_back(m_objects.size());
                if (!Flatten(entry.second, depth + 1))
                    return false;
            }
            // The format wants all key references first and then all values in the same order: two
            // entries give k0 k1 v0 v1.
            keys.insert(keys.end(), values.begin(), values.end());
            m_objects[index].children = std::move(keys);
        }
        return true;
    }

    static void WriteMarker(SharingBytes& out, unsigned char type, uint64_t count)
    {
        // Counts up to 14 fit in the low half of the marker. 15 announces a separate integer
        // object with the real count: a 20-character ASCII string starts 5F 10 14.
        if (count < 15) {
            out.push_back(static_cast<unsigned char>(type | count));
            return;
        }
        out.push_back(static_cast<unsigned char>(type | 0xF));
        const int size = BytesFor(count);
        // The low bits are the exponent of the size: 1, 2, 4 and 8 bytes become 0, 1, 2 and 3.
        out.push_back(static_cast<unsigned char>(0x10 | (size == 1 ? 0 : size == 2 ? 1 : size == 4 ? 2 : 3)));
        PutBig(out, count, size);
    }

    // Emits one object. Containers write only references from the children list, so the nested
    // values must already have slots of their own from Flatten.
    bool WriteObject(const SharingPlistValue& value, const std::vector<uint64_t>& children, SharingBytes& out)
    {
        using Kind = SharingPlistValue::Kind;
        switch (value.kind()) {
        case Kind::Boolean: out.push_back(*value.asBool() ? 0x09 : 0x08); return true;
        case Kind::Integer: {
            const int64_t v = *value.asInteger();
            // Negative numbers are always written in 8 bytes, as readers take
            // shorter integers as unsigned.
            const int size = v < 0 ? 8 : BytesFor(static_cast<uint64_t>(v));
            out.push_back(static_cast<unsigned char>(0x10 | (size == 1 ? 0 : size == 2 ? 1 : size == 4 ? 2 : 3)));
            PutBig(out, static_cast<uint64_t>(v), size);
            return true;
        }
        case Kind::Real:
        case Kind::Date: {
            // Both kinds are a raw 64-bit double in big-endian order; only the marker tells a date
            // from a number.
            const double d = value.asReal() ? *value.asReal() : value.asDate()->seconds;
            uint64_t bits = 0;
            std::memcpy(&bits, &d, sizeof bits);
            out.push_back(value.asReal() ? 0x23 : 0x33);
            PutBig(out, bits, 8);
            return true;
        }
        case Kind::String: {
            const std::string& s = *value.asString();
            // Checked before ToUtf16, which reads continuation bytes without looking at the
            // string's end.
            if (!SharingText::IsValidUtf8(s))
                return false;
            bool ascii = true;
            for (char c : s)
                ascii = ascii && static_cast<unsigned char>(c) < 0x80;
            if (ascii) {
                WriteMarker(out, 0x50, s.size());
                out.insert(out.end(), s.begin(), s.end());
                return true;
            }
            std::vector<uint16_t> units;
            ToUtf16(s, units);
            // The count is in 16-bit units, not bytes: a lone "é" is two bytes in UTF-8 but is
            // written as 61 00 E9.
            WriteMarker(out, 0x60, units.size());
            for (uint16_t u : units)
                PutBig(out, u, 2);
            return true;
        }
        case Kind::Data: {
            const SharingBytes& d = *value.asData();
            WriteMarker(out, 0x40, d.size());
            out.insert(out.end(), d.begin(), d.end());
            return true;
        }
        case Kind::Array:
            WriteMarker(out, 0xA0, children.size());
            for (uint64_t child : children)
                PutBig(out, child, m_refSize);
            return true;
        case Kind::Dictionary:
            // The children hold keys and values, while the marker counts entries.
            WriteMarker(out, 0xD0, children.size() / 2);
            for (uint64_t child : children)
                PutBig(out, child, m_refSize);
            return true;
        case Kind::Uid: {
            const uint64_t v = value.asUid()->value;
            const int size = BytesFor(v);
            // Unlike integers, a UID stores its size minus one: a two-byte UID has the marker
            // 0x81.
            out.push_back(static_cast<unsigned char>(0x80 | (size - 1)));
            PutBig(out, v, size);
            return true;
        }
        }
        return false;
    }

    // Precondition: the text is valid UTF-8. The lead byte alone decides the length of a sequence.
    static void ToUtf16(const std::string& s, std::vector<uint16_t>& units)
    {
        for (size_t i = 0; i < s.size();) {
            const auto b0 = static_cast<unsigned char>(s[i]);
            uint32_t cp = 0;
            size_t len = b0 < 0x80 ? 1 : (b0 & 0xE0) == 0xC0 ? 2 : (b0 & 0xF0) == 0xE0 ? 3 : 4;
            cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
            for (size_t k = 1; k < len; ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
            i += len;
            if (cp > 0xFFFF) {
                // Code points above 0xFFFF become a surrogate pair: U+1F600 leaves 0xF600 after
                // the subtraction, whose upper part 0x3D gives D83D and whose lower ten bits 0x200
                // give DE00.
                cp -= 0x10000;
                units.push_back(static_cast<uint16_t>(0xD800 | (cp >> 10)));
                units.push_back(static_cast<uint16_t>(0xDC00 | (cp & 0x3FF)));
            } else {
                units.push_back(static_cast<uint16_t>(cp));
            }
        }
    }

    std::vector<Flat> m_objects;
    // Dictionary keys are objects of their own in the file.
    std::vector<std::unique_ptr<SharingPlistValue>> m_keyStore;
    int m_refSize = 1;
};

// ---- reading

class Reader
{
public:
    Reader(const unsigned char* data, size_t size) : m_data(data), m_size(size) {}

    std::optional<SharingPlistValue> Read()
    {
        // The smallest size with room for header and trailer is 40 bytes; below that the trailer
        // pointer would lie before the data or overlap the header.
        if (m_size < kHeaderSize + kTrailerSize || std::memcmp(m_data, "bplist00", 8) != 0)
            return std::nullopt;
        const unsigned char* trailer = m_data + m_size - kTrailerSize;
        m_offsetSize = trailer[6];
        m_refSize = trailer[7];
        const uint64_t count = Big(trailer + 8, 8);
        const uint64_t top = Big(trailer + 16, 8);
        const uint64_t tableOffset = Big(trailer + 24, 8);
        const uint64_t objectsEnd = m_size - kTrailerSize;
        // Must come before the count check, which divides by the offset size, and before Big is
        // used with either width.
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
            return std::nullopt;
        if (count == 0 || top >= count || tableOffset < kHeaderSize || tableOffset > objectsEnd)
            return std::nullopt;
        // Division instead of multiplication, so that a huge count cannot overflow and pass. It
        // also proves that the whole offset table lies before the trailer.
        if (count > (objectsEnd - tableOffset) / m_offsetSize)
            return std::nullopt;
        m_count = count;
        m_table = m_data + tableOffset;
        // Objects must end where the table begins, so no object can take table or trailer bytes as
        // its content.
        m_objectsEnd = tableOffset;
        // Shared references may repeat an object; a list may expand, but not
        // without bound.
        m_nodeBudget = count * 8 + 1024;
        // With 100 objects the node budget is 1824; a file of 1000 bytes gets 8000 bytes plus 1
        // MiB here.
        m_byteBudget = uint64_t(m_size) * 8 + (1u << 20);
        SharingPlistValue out;
        if (!ReadObject(top, 0, out))
            return std::nullopt;
        return out;
    }

private:
    static uint64_t Big(const unsigned char* p, int size)
    {
        uint64_t v = 0;
        for (int i = 0; i < size; ++i)
            v = (v << 8) | p[i];
        return v;
    }

    // Translates an object index into a file position. The result is strictly below m_objectsEnd,
    // so the marker byte can be read without another check.
    bool Offset(uint64_t index, uint64_t& offset) const
    {
        if (index >= m_count)
            return false;
        offset = Big(m_table + index * m_offsetSize, m_offsetSize);
        return offset >= kHeaderSize && offset < m_objectsEnd;
    }

    // The element count of a marker at pos; moves pos past it.
    bool Count(uint64_t& pos, unsigned char marker, uint64_t& count) const
    {
        // A low half of 15 means that an integer object with the count follows; anything smaller
        // is the count itself.
        count = marker & 0x0F;
        if (count != 0x0F)
            return true;
        if (pos >= m_objectsEnd)
            return false;
        const unsigned char intMarker = m_data[pos++];
        if ((intMarker & 0xF0) != 0x10 || (intMarker & 0x0F) > 3)
            return false;
        const int size = 1 << (intMarker & 0x0F);
        // Written as a subtraction because pos never exceeds m_objectsEnd here, whereas a sum
        // could wrap.
        if (m_objectsEnd - pos < uint64_t(size))
            return false;
        count = Big(m_data + pos, size);
        pos += size;
        return true;
    }

    // Charges one node and an estimate of the bytes about to be produced. Called before strings,
    // data and containers are built, so an oversized one fails before its memory is taken.
    bool Spend(uint64_t bytes)
    {
        if (m_nodeBudget == 0 || bytes > m_byteBudget)
            return false;
        --m_nodeBudget;
        m_byteBudget -= bytes;
        return true;
    }

    // Decodes the object at the index and, for containers, everything it refers to. A container
    // that refers back to itself ends at the depth limit or when a budget runs out; both fail the
    // whole read.
    bool ReadObject(uint64_t index, int depth, SharingPlistValue& out)
    {
        uint64_t pos = 0;
        if (depth > kMaxDepth || !Offset(index, pos))
            return false;
        const unsigned char marker = m_data[pos++];
        // Valid only for fixed-size objects. Count moves pos forward, so the variable-size cases
        // below compute the remaining length anew.
        const uint64_t avail = m_objectsEnd - pos;
        switch (marker >> 4) {
        case 0x0:
            if (marker == 0x08 || marker == 0x09) {
                out = SharingPlistValue(marker == 0x09);
                return Spend(1);
            }
            return false; // null and fill have no property-list value
        case 0x1: {
            const int n = marker & 0x0F;
            if (n > 4)
                return false;
            const uint64_t size = 1u << n;
            if (avail < size)
                return false;
            // 16-byte integers carry unsigned 64-bit values in their low half.
            const uint64_t v = Big(m_data + pos + (size == 16 ? 8 : 0), size == 16 ? 8 : int(size));
            // Eight-byte values wrap to negative numbers, which matches the writer: eight FF bytes
            // are -1, while a single FF stays 255.
            out = SharingPlistValue(static_cast<int64_t>(v));
            return Spend(8);
        }
        case 0x2:
        case 0x3: {
            const int n = marker & 0x0F;
            // Dates exist only as 8-byte doubles; numbers may also be 4-byte floats.
            if ((marker >> 4) == 0x3 && n != 3)
                return false;
            if (n != 2 && n != 3)
                return false;
            const uint64_t size = 1u << n;
            if (avail < size)
                return false;
            double d = 0;
            if (size == 4) {
                const uint32_t bits = static_cast<uint32_t>(Big(m_data + pos, 4));
                float f = 0;
                std::memcpy(&f, &bits, sizeof f);
                d = f;
            } else {
                const uint64_t bits = Big(m_data + pos, 8);
                std::memcpy(&d, &bits, sizeof d);
            }
            if ((marker >> 4) == 0x3)
                out = SharingPlistValue(SharingPlistValue::DateValue{d});
            else
                out = SharingPlistValue(d);
            return Spend(8);
        }
        case 0x4:
        case 0x5: {
            uint64_t count = 0;
            // The order matters: the length is checked against the file before the budget is
            // charged and before the bytes are copied.
            if (!Count(pos, marker, count) || count > m_objectsEnd - pos || !Spend(count))
                return false;
            const unsigned char* p = m_data + pos;
            if ((marker >> 4) == 0x4) {
                out = SharingPlistValue(SharingBytes(p, p + count));
            } else {
                // "ASCII" strings from other writers may hold Latin-1 bytes.
                std::string s;
                for (uint64_t i = 0; i < count; ++i)
                    SharingText::AppendUtf8(s, p[i]);
                out = SharingPlistValue(std::move(s));
            }
            return true;
        }
        case 0x6: {
            uint64_t count = 0;
            // Each unit takes two bytes in the file and at most three in UTF-8; a surrogate pair
            // needs four for its two units.
            if (!Count(pos, marker, count) || count > (m_objectsEnd - pos) / 2 || !Spend(count * 3))
                return false;
            const unsigned char* p = m_data + pos;
            std::string s;
            for (uint64_t i = 0; i < count; ++i) {
                uint32_t u = static_cast<uint32_t>(Big(p + 2 * i, 2));
                if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count) {
                    const uint32_t low = static_cast<uint32_t>(Big(p + 2 * (i + 1), 2));
                    if (low >= 0xDC00 && low <= 0xDFFF) {
                        // Joins the pair again: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
                        // 0x1F600. A unit without its partner is passed on as it stands.
                        u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                        ++i;
                    }
                }
                SharingText::AppendUtf8(s, u);
            }
            out = SharingPlistValue(std::move(s));
            return true;
        }
        case 0x8: {
            const uint64_t size = (marker & 0x0F) + 1u;
            if (size > 8 || avail < size)
                return false;
            out = SharingPlistValue(SharingPlistValue::Uid{Big(m_data + pos, int(size))});
            return Spend(8);
        }
        case 0xA: {
            uint64_t count = 0;
            // Bounding the count by the references that fit in the file also bounds the reserve
            // below.
            if (!Count(pos, marker, count) || count > (m_objectsEnd - pos) / m_refSize || !Spend(count * 8))
                return false;
            SharingPlistValue::Array array;
            array.reserve(count);
            for (uint64_t i = 0; i < count; ++i) {
                SharingPlistValue item;
                // A shared object is decoded again at each reference, which is what the budgets
                // pay for.
                if (!ReadObject(Big(m_data + pos + i * m_refSize, m_refSize), depth + 1, item))
                    return false;
                array.push_back(std::move(item));
            }
            out = SharingPlistValue(std::move(array));
            return true;
        }
        case 0xD: {
            uint64_t count = 0;
            // Every entry needs two references, hence the second division.
            if (!Count(pos, marker, count) || count > (m_objectsEnd - pos) / m_refSize / 2 || !Spend(count * 16))
                return false;
            SharingPlistValue::Dictionary dict;
            for (uint64_t i = 0; i < count; ++i) {
                SharingPlistValue key;
                SharingPlistValue value;
                if (!ReadObject(Big(m_data + pos + i * m_refSize, m_refSize), depth + 1, key) || !key.asString())
                    return false;
                // Value references start after all the keys, so the value of entry i is reference
                // count + i.
                if (!ReadObject(Big(m_data + pos + (count + i) * m_refSize, m_refSize), depth + 1, value))
                    return false;
                // When a key is repeated, the last value wins.
                dict[*key.asString()] = std::move(value);
            }
            out = SharingPlistValue(std::move(dict));
            return true;
        }
        default: return false;
        }
    }

    // Borrowed from the caller for the duration of the read; strings and data are copied out of
    // it.
    const unsigned char* m_data;
    size_t m_size;
    const unsigned char* m_table = nullptr;
    // File offset just past the last object, which is also the start of the offset table.
    uint64_t m_objectsEnd = 0;
    uint64_t m_count = 0;
    int m_offsetSize = 1;
    int m_refSize = 1;
    uint64_t m_nodeBudget = 0;
    uint64_t m_byteBudget = 0;
};

} // namespace

std::optional<SharingBytes> SharingPropertyList::WriteBinary(const SharingPlistValue& value)
{
    SharingBytes out;
    Writer writer;
    if (!writer.Write(value, out))
        return std::nullopt;
    return out;
}

// Bytes after a valid trailer are not tolerated: the trailer is taken from the very end of the
// given size.
std::optional<SharingPlistValue> SharingPropertyList::ReadBinary(const unsigned char* data, size_t size)
{
    if (!data)
        return std::nullopt;
    return Reader(data, size).Read();
}

std::optional<SharingPlistValue> SharingPropertyList::Read(const unsigned char* data, size_t size)
{
    if (!data || size == 0)
        return std::nullopt;
    // Only six characters are compared, so a binary file of another version goes to ReadBinary and
    // is refused there instead of being tried as XML.
    if (size >= 6 && std::memcmp(data, "bplist", 6) == 0)
        return ReadBinary(data, size);
    return ReadXml(data, size);
}

std::optional<SharingPlistValue> SharingPropertyList::Read(const SharingBytes& bytes)
{
    return Read(bytes.data(), bytes.size());
}
