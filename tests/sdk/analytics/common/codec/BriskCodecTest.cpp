/*
 * Pins down the binary format that BriskOutputStream writes and BriskInputStream reads. A field
 * starts with a head byte holding the tag in its high four bits and the type code in its low four;
 * from tag 15 on, the high bits are 15 and the tag follows in a byte of its own. Some tests write
 * values and read them back, others hand-build bytes to show the reader malformed or unusual
 * input. Reading moves forward through the bytes, so fields are asked for in rising tag order.
 * Decoding faults surface as BriskDecodeException, whose texts are part of what is checked.
 */
#include "BriskInputStream.h"
#include "BriskOutputStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace analyticsplover;

namespace {

// Prints bytes as upper-case pairs with one blank between them, the form the expected strings use.
// The buffer fits a blank, two digits and the terminator; the unsigned cast keeps a byte such as
// 0xFF from being sign-extended to FFFFFFFF.
std::string Hex(const char* data, size_t length)
{
    std::string out;
    char byte[4];
    for (size_t i = 0; i < length; ++i) {
        std::snprintf(byte, sizeof(byte), i ? " %02X" : "%02X", static_cast<unsigned char>(data[i]));
        out += byte;
    }
    return out;
}

// Takes ints so that values such as 0xAA can be listed without a narrowing error where char is
// signed.
std::vector<char> Bytes(std::initializer_list<int> values)
{
    std::vector<char> out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

// The smallest struct that carries data. It writes just its field; the stream adds the begin and
// end heads around it, so 5 at tag 2 becomes 2A 00 05 0B.
struct Byte8 : BriskStructBase
{
    int8_t value = 0;
    void writeTo(BriskOutputStream& os) const { os.write(value, 0); }
    void readFrom(BriskInputStream& is) { is.read(value, 0, true); }
};

// Fields at tags 0, 1 and 3, the shape the skipping rules are tested on.
struct Wide : BriskStructBase
{
    int32_t a = 0;
    std::string b;
    int64_t d = 0;
    void writeTo(BriskOutputStream& os) const
    {
        os.write(a, 0);
        os.write(b, 1);
        os.write(d, 3);
    }
};

// Reads what Wide writes, but skips its string at tag 1 and asks for a tag 2 that Wide lacks. The
// default of 77 shows whether an absent optional field is left untouched.
struct Narrow : BriskStructBase
{
    int32_t a = 0;
    int32_t c = 77;
    int64_t d = 0;
    void readFrom(BriskInputStream& is)
    {
        is.read(a, 0, true);
        // The search passes the string at tag 1 and has to stop in front of tag 3, or the required
        // read that follows would miss its field.
        is.read(c, 2, false);
        is.read(d, 3, true);
    }
};

// One value written at one tag, its exact bytes, and a check that reading it
// back gives the value again.
struct Vector
{
    const char* name;
    std::function<void(BriskOutputStream&)> write;
    std::string hex;
    std::function<bool(BriskInputStream&)> readsBack;
};

// Builds a vector whose type T selects the write and read overloads. The lambdas capture value and
// tag by copy because they run after this call has returned.
template <typename T>
Vector Case(const char* name, T value, uint8_t tag, const char* hex)
{
    return {name, [value, tag](BriskOutputStream& os) { os.write(value, tag); }, hex,
            [value, tag](BriskInputStream& is) {
                T back{};
                is.read(back, tag, true);
                return back == value;
            }};
}

} // namespace

TEST(BriskCodec, WritesEachKindByteForByteAndReadsItBack)
{
    Byte8 five;
    five.value = 5;
    // Integers shrink to the smallest form that holds them: 0 is a bare head of type 12 (1C), 300
    // takes two bytes (01 2C), and 2^31 needs eight where 2^31-1 needs four. Floats do not shrink,
    // so 0.0 keeps its four bytes. Containers carry their count as a field at tag 0: the map 98 00
    // 01 06 01 6B 16 01 76 is the head, count 1, key "k" at tag 0 and value "v" at tag 1.
    const Vector vectors[] = {
        Case("int32 0", int32_t(0), 1, "1C"),
        Case("int32 300", int32_t(300), 3, "31 01 2C"),
        Case("int32 -129", int32_t(-129), 0, "01 FF 7F"),
        Case("int64 2^31", int64_t(1) << 31, 2, "23 00 00 00 00 80 00 00 00"),
        Case("int64 2^31-1", int64_t(0x7FFFFFFF), 2, "22 7F FF FF FF"),
        Case("int32 at tag 15", int32_t(1), 15, "F0 0F 01"),
        Case("short string", std::string("abc"), 20, "F6 14 03 61 62 63"),
        Case("empty string", std::string(), 0, "06 00"),
        Case("bytes", Bytes({0xAA, 0xBB}), 7, "7D 00 00 02 AA BB"),
        Case("empty bytes", std::vector<char>(), 7, "7D 00 0C"),
        Case("map", std::map<std::string, std::string>{{"k", "v"}}, 9, "98 00 01 06 01 6B 16 01 76"),
        Case("empty map", std::map<std::string, std::string>(), 10, "A8 0C"),
        Case("float 0", 0.0f, 4, "44 00 00 00 00"),
        Case("float 1.5", 1.5f, 4, "44 3F C0 00 00"),
        Case("int16 -200", int16_t(-200), 1, "11 FF 38"),
        Case("list of strings", std::vector<std::string>{"a", ""}, 1, "19 00 02 06 01 61 06 00"),
        {"struct", [&](BriskOutputStream& os) { os.write(five, 2); }, "2A 00 05 0B",
         [](BriskInputStream& is) {
             Byte8 back;
             is.read(back, 2, true);
             return back.value == 5;
         }},
    };
    for (const Vector& v : vectors) {
        BriskOutputStream os;
        v.write(os);
        EXPECT_EQ(Hex(os.data(), os.length()), v.hex) << v.name;
        std::vector<char> bytes = os.bytes();
        BriskInputStream is(bytes.data(), bytes.size());
        EXPECT_TRUE(v.readsBack(is)) << v.name;
    }
}

TEST(BriskCodec, LongStringHasFourByteLength)
{
    BriskOutputStream os;
    // 256 is one more than a one-byte length can hold, so the string switches from type 6 to type
    // 7 with a big-endian four-byte length: one head byte plus four make the 5 checked here.
    os.write(std::string(256, 'x'), 1);
    ASSERT_EQ(os.length(), 5u + 256u);
    EXPECT_EQ(Hex(os.data(), 5), "17 00 00 01 00");
    std::vector<char> bytes = os.bytes();
    BriskInputStream is(bytes.data(), bytes.size());
    std::string back;
    is.read(back, 1, true);
    EXPECT_EQ(back, std::string(256, 'x'));
}

TEST(BriskCodec, WiderReadersAcceptNarrowerIntegers)
{
    BriskOutputStream os;
    // The values need 8, 16 and 32 bits, then none, then 64. The negative ones also show that the
    // sign survives widening: -5 must not come back as 251.
    os.write(int8_t(-5), 0);
    os.write(int16_t(-300), 1);
    os.write(int32_t(-70000), 2);
    os.write(int64_t(0), 3);
    os.write(int64_t(-(int64_t(1) << 40)), 4);
    std::vector<char> bytes = os.bytes();
    BriskInputStream is(bytes.data(), bytes.size());
    // Starting at 1 proves that the 0 at tag 3 was read and not just left in place.
    int64_t values[5] = {1, 1, 1, 1, 1};
    for (uint8_t tag = 0; tag < 5; ++tag)
        is.read(values[tag], tag, true);
    EXPECT_EQ(values[0], -5);
    EXPECT_EQ(values[1], -300);
    EXPECT_EQ(values[2], -70000);
    EXPECT_EQ(values[3], 0);
    EXPECT_EQ(values[4], -(int64_t(1) << 40));
}

TEST(BriskCodec, ReaderSkipsUnaskedFieldsAndKeepsDefaultsOfAbsentOnes)
{
    Wide wide;
    wide.a = 9;
    wide.b = "skip me";
    wide.d = int64_t(1) << 33;
    BriskOutputStream os;
    os.write(wide, 0);
    os.write(int32_t(42), 1); // a field after the struct proves its end was passed
    std::vector<char> bytes = os.bytes();
    BriskInputStream is(bytes.data(), bytes.size());
    Narrow narrow;
    // Reading the struct also consumes everything up to its end head, which the later read at tag
    // 1 relies on.
    is.read(narrow, 0, true);
    EXPECT_EQ(narrow.a, 9);
    EXPECT_EQ(narrow.c, 77);
    EXPECT_EQ(narrow.d, int64_t(1) << 33);
    int32_t after = 0;
    is.read(after, 1, true);
    EXPECT_EQ(after, 42);
}

TEST(BriskCodec, MissingFieldsAtEndOfBytes)
{
    BriskOutputStream os;
    os.write(int32_t(1), 0);
    std::vector<char> bytes = os.bytes();
    BriskInputStream is(bytes.data(), bytes.size());
    int32_t first = 0;
    is.read(first, 0, true);
    std::string optional = "kept";
    // Running out of bytes is no error for an optional field; the variable keeps its value.
    is.read(optional, 4, false);
    EXPECT_EQ(optional, "kept");
    int32_t required = 0;
    try {
        is.read(required, 5, true);
        FAIL() << "no exception";
    } catch (const BriskDecodeException& e) {
        EXPECT_STREQ(e.what(), "require field not exist, tag: 5");
    }
    int8_t required8 = 0;
    try {
        is.read(required8, 6, true);
        FAIL() << "no exception";
    } catch (const BriskDecodeException& e) {
        // The 8-bit reader ends this message with a period and the int32 reader does not; both
        // spellings are pinned.
        EXPECT_STREQ(e.what(), "require field not exist, tag: 6.");
    }
}

// Each case: bytes, a read that must fail, and the exact message.
TEST(BriskCodec, DecodeErrorsCarryTheirTexts)
{
    struct ErrorCase
    {
        const char* name;
        std::vector<char> bytes;
        std::function<void(BriskInputStream&)> read;
        std::string message;
    };
    // A reader refuses a field wider than its own type: 32 is tag 3 with a 32-bit value, too wide
    // for int16. Counts are signed, so the byte FF reads as -1. The length 06 40 00 01 is
    // 104857601, one above the longest string allowed, and is refused for its size although no
    // text follows.
    const ErrorCase cases[] = {
        {"short from int32", Bytes({0x32, 0x00, 0x01, 0x00, 0x00}),
         [](BriskInputStream& is) {
             int16_t v;
             is.read(v, 3, true);
         },
         "read 'Short' type mismatch, tag: 3, get type: 2."},
        {"char from int16", Bytes({0x01, 0x01, 0x00}),
         [](BriskInputStream& is) {
             int8_t v;
             is.read(v, 0, true);
         },
         "read 'Char' type mismatch, tag: 0, get type: 1."},
        {"string from int", Bytes({0x10, 0x01}),
         [](BriskInputStream& is) {
             std::string v;
             is.read(v, 1, true);
         },
         "read 'string' type mismatch, tag: 1, get type: 0."},
        {"map count -1", Bytes({0x28, 0x00, 0xFF}),
         [](BriskInputStream& is) {
             std::map<std::string, std::string> v;
             is.read(v, 2, true);
         },
         "invalid map, tag: 2, size: -1"},
        {"long string too long", Bytes({0x37, 0x06, 0x40, 0x00, 0x01}),
         [](BriskInputStream& is) {
             std::string v;
             is.read(v, 3, true);
         },
         "invalid string size, tag: 3, size: 104857601"},
        {"list count -2", Bytes({0x19, 0x00, 0xFE}),
         [](BriskInputStream& is) {
             std::vector<std::string> v;
             is.read(v, 1, true);
         },
         "invalid size, tag: 1, type: 9, size: -2"},
        {"byte array with int16 elements", Bytes({0x1D, 0x01, 0x0C}),
         [](BriskInputStream& is) {
             std::vector<char> v;
             is.read(v, 1, true);
         },
         "type mismatch, tag: 1, type: 13, 1"},
        {"truncated int32", Bytes({0x02, 0x00, 0x01}),
         [](BriskInputStream& is) {
             int32_t v;
             is.read(v, 0, true);
         },
         "buffer overflow when peekBuf, over 3."},
    };
    for (const ErrorCase& c : cases) {
        BriskInputStream is(c.bytes.data(), c.bytes.size());
        try {
            c.read(is);
            // ADD_FAILURE records the fault and lets the remaining cases run, where FAIL would
            // leave the test.
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const BriskDecodeException& e) {
            EXPECT_EQ(e.what(), c.message) << c.name;
        }
    }
}

TEST(BriskCodec, CountsBeyondTheBytesLeftAreRefusedBeforeSizing)
{
    // A billion-entry list, map and byte array announced in a handful of bytes.
    const std::vector<char> cases[] = {
        Bytes({0x09, 0x02, 0x40, 0x00, 0x00, 0x00, 0x06, 0x00}),
        Bytes({0x08, 0x02, 0x40, 0x00, 0x00, 0x00, 0x06, 0x00}),
        Bytes({0x0D, 0x00, 0x02, 0x40, 0x00, 0x00, 0x00, 0x01}),
        Bytes({0x07, 0x06, 0x40, 0x00, 0x00, 0x61}),
    };
    // The first three announce 0x40000000 entries, which is 1073741824. The last is a string of
    // 0x06400000 bytes, exactly the longest allowed, so the size limit lets it pass and the check
    // against the bytes left has to stop it.
    for (const auto& bytes : cases) {
        BriskInputStream list(bytes.data(), bytes.size());
        std::vector<std::string> strings;
        std::map<std::string, std::string> map;
        std::vector<char> raw;
        std::string text;
        try {
            // The low four bits of the first byte are the type code and pick the matching reader:
            // 9 list, 8 map, 13 byte array, otherwise the long string.
            switch (bytes[0] & 0x0F) {
            case 9: list.read(strings, 0, true); break;
            case 8: list.read(map, 0, true); break;
            case 13: list.read(raw, 0, true); break;
            default: list.read(text, 0, true); break;
            }
            ADD_FAILURE() << "no exception for type " << (bytes[0] & 0x0F);
        } catch (const BriskDecodeException& e) {
            // Searching backwards from position 0 can match just at the start, so this tests the
            // prefix and leaves the number after it open.
            EXPECT_EQ(std::string(e.what()).rfind("buffer overflow when peekBuf", 0), 0u) << e.what();
        }
        EXPECT_TRUE(strings.empty() && map.empty() && raw.empty());
    }
}

TEST(BriskCodec, DeepNestingIsRefused)
{
    std::vector<char> bytes;
    // Skipping one struct means skipping the one inside it, so without a depth limit these bytes
    // would lead 10000 levels down.
    for (int i = 0; i < 10000; ++i)
        bytes.push_back(0x0A); // struct begin at tag 0, never closed
    BriskInputStream is(bytes.data(), bytes.size());
    EXPECT_FALSE(is.skipToTag(1)); // the search gives up quietly
    Byte8 s;
    // The search may have moved the first stream, so the second attempt starts on a new one.
    BriskInputStream again(bytes.data(), bytes.size());
    EXPECT_THROW(again.read(s, 0, true), BriskDecodeException);
}

TEST(BriskCodec, InvalidTypeCodeEndsSearchButFailsSkipToStructEnd)
{
    for (int code : {14, 15}) {
        // Struct at tag 0 holding 8-bit 5 at tag 0, then a head with the bad
        // code at tag 1, then the end.
        std::vector<char> bytes = Bytes({0x0A, 0x00, 0x05, 0x10 | code, 0x0B});
        BriskInputStream is(bytes.data(), bytes.size());
        Byte8 s;
        try {
            // The field at tag 0 reads well. The failure comes on the way to the end head, because
            // a field of unknown type has no known length to skip.
            is.read(s, 0, true);
            ADD_FAILURE() << "no exception";
        } catch (const BriskDecodeException& e) {
            EXPECT_EQ(std::string(e.what()), "skipField with invalid type, type value:" + std::to_string(code) + ".");
        }
        // Tag 2 does exist behind the bad head, yet the search cannot get past it and answers
        // false instead of throwing.
        std::vector<char> flat = Bytes({0x00, 0x05, 0x10 | code, 0x20, 0x01});
        BriskInputStream search(flat.data(), flat.size());
        int8_t value = 0;
        search.read(value, 0, true);
        EXPECT_FALSE(search.skipToTag(2));
    }
}

TEST(BriskCodec, MapKeepsFirstValueOfRepeatedKeyAndWriterOrdersKeys)
{
    // Two entries with key 1: 08 | 00 02 | 00 01 16 01 'a' | 00 01 16 01 'b'
    std::vector<char> bytes = Bytes({0x08, 0x00, 0x02, 0x00, 0x01, 0x16, 0x01, 'a', 0x00, 0x01, 0x16, 0x01, 'b'});
    BriskInputStream is(bytes.data(), bytes.size());
    // The entry already present must vanish: reading replaces the map and does not merge into it.
    std::map<int32_t, std::string> map{{9, "gone"}};
    is.read(map, 0, true);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map[1], "a");

    BriskOutputStream os;
    os.write(std::map<int32_t, bool>{{3, false}, {1, true}}, 0);
    // Key 1 comes first although 3 was listed first, because std::map iterates in key order. After
    // count 2, true is 10 01 and false shrinks to the bare head 1C.
    EXPECT_EQ(Hex(os.data(), os.length()), "08 00 02 00 01 10 01 00 03 1C");
}

TEST(BriskCodec, WriterRefusesOverlongString)
{
    BriskOutputStream os;
    std::string huge(kBriskMaxStringLength + 1, 'z');
    try {
        os.write(huge, 2);
        FAIL() << "no exception";
    } catch (const BriskDecodeException& e) {
        EXPECT_STREQ(e.what(), "invalid string size, tag: 2, size: 104857601");
    }
    // The length is checked before the head is written, so a refused string leaves no partial
    // field behind.
    EXPECT_EQ(os.length(), 0u);
}

TEST(BriskCodec, BufferWriterGrowsToTwiceTheNeed)
{
    BufferWriter writer;
    writer.writeBuf("abc", 3);
    // Capacity becomes twice the bytes needed at the moment of growth: 3 gives 6, then 3 + 4 = 7
    // exceeds 6 and gives 14.
    EXPECT_EQ(writer.capacity(), 6u);
    writer.writeBuf("defg", 4);
    EXPECT_EQ(writer.capacity(), 14u);
    EXPECT_EQ(std::string(writer.data(), writer.length()), "abcdefg");
}

TEST(BriskCodec, ByteVectorAlsoReadsFromAListOfBytes)
{
    // List at tag 3 of two 8-bit fields: 5 and 0 (Zero).
    std::vector<char> bytes = Bytes({0x39, 0x00, 0x02, 0x00, 0x05, 0x0C});
    // 39 is tag 3 with the list type 9, where a byte vector is normally written as type 13. Here
    // each element has its own head, so 00 05 is 5 and 0C alone is 0.
    BriskInputStream is(bytes.data(), bytes.size());
    std::vector<unsigned char> back;
    is.read(back, 3, true);
    EXPECT_EQ(back, (std::vector<unsigned char>{5, 0}));
}

TEST(BriskCodec, ListsOfStructsRoundTrip)
{
    // The middle element keeps its 0, whose field is a bare head, to check that the shortest
    // struct does not shift its neighbours.
    std::vector<Byte8> list(3);
    list[0].value = 1;
    list[2].value = -7;
    BriskOutputStream os;
    os.write(list, 5);
    std::vector<char> bytes = os.bytes();
    BriskInputStream is(bytes.data(), bytes.size());
    std::vector<Byte8> back;
    is.read(back, 5, true);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].value, 1);
    EXPECT_EQ(back[1].value, 0);
    EXPECT_EQ(back[2].value, -7);
}

TEST(BriskCodec, ClosingHeadIsNeverTakenForAField)
{
    // An empty struct at tag 0 (0A 0B), then 8-bit 9 at tag 1. Reading
    // optional tag 0 inside the struct must find nothing, not the StructEnd
    // head that also carries tag 0.
    struct Optional0 : BriskStructBase
    {
        int8_t value = 42;
        void readFrom(BriskInputStream& is) { is.read(value, 0, false); }
    };
    std::vector<char> bytes = Bytes({0x0A, 0x0B, 0x10, 0x09});
    BriskInputStream is(bytes.data(), bytes.size());
    Optional0 s;
    // After finding nothing at tag 0, the struct read still has to consume the end head 0B; the 9
    // read at tag 1 confirms that it did.
    is.read(s, 0, true);
    EXPECT_EQ(s.value, 42);
    int8_t after = 0;
    is.read(after, 1, true);
    EXPECT_EQ(after, 9);
}
