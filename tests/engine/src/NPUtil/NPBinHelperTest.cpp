/*
 * Pins down the byte format that NPBinHelper writes and checks that the same bytes read back.
 * Exports append to a ByteSink, whose bytes are compared with literals or turned by StreamOf into
 * an NPBinaryStream for the imports. The target's type alone decides how an import reads, so
 * imports have to follow the order of the exports. Damaged input goes through a table of cases
 * that share one set of checks. The file reference test also depends on a table registered
 * globally in NPAssetFileTable, which it unregisters at its end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "NPAssetFileTable.h"
#include "NPBinHelper.h"
#include "NPBinaryStream.h"
#include "ValueTestSupport.h"

namespace {
// Uses a new sink for each call, so the result holds the bytes of this one value and can be
// compared whole.
template <class T>
Bytes Encode(const T& value)
{
    ByteSink sink;
    NPBinHelper::ExportValue(sink, value);
    return sink.bytes;
}
} // namespace

TEST(NPBinHelper, ScalarsAreTaggedLittleEndian)
{
    // The tag equals the payload size in bytes: 4 here, 1 for bool and uint8_t, 2 for the 16-bit
    // types. The payload follows with its low byte first.
    EXPECT_EQ((Bytes{0x04, 0x01, 0x00, 0x00, 0x00}), Encode(uint32_t(1)));
    EXPECT_EQ((Bytes{0x04, 0xFF, 0xFF, 0xFF, 0xFF}), Encode(int32_t(-1)));
    // 1.0f has the bit pattern 0x3F800000, which gives 00 00 80 3F with the low byte first.
    EXPECT_EQ((Bytes{0x04, 0x00, 0x00, 0x80, 0x3F}), Encode(1.0f));
    EXPECT_EQ((Bytes{0x01, 0x01}), Encode(true));
    EXPECT_EQ((Bytes{0x01, 0x00}), Encode(false));
    EXPECT_EQ((Bytes{0x01, 0x41}), Encode(uint8_t(65)));
    EXPECT_EQ((Bytes{0x02, 0x34, 0x12}), Encode(uint16_t(0x1234)));
    EXPECT_EQ((Bytes{0x02, 0xFE, 0xFF}), Encode(int16_t(-2)));
}

TEST(NPBinHelper, StringsAreLengthPrefixedWithoutTag)
{
    // The length is a bare four-byte count of the bytes that follow, with no terminator. An empty
    // string therefore still takes four bytes.
    EXPECT_EQ((Bytes{0x03, 0x00, 0x00, 0x00, 'a', 'b', 'c'}), Encode(std::string("abc")));
    EXPECT_EQ((Bytes{0x00, 0x00, 0x00, 0x00}), Encode(std::string()));
    // Wide strings travel as UTF-8.
    EXPECT_EQ((Bytes{0x03, 0x00, 0x00, 0x00, 0xE4, 0xB8, 0xAD}), Encode(std::wstring(1, wchar_t(0x4E2D))));
}

TEST(NPBinHelper, CompositesInMemberOrderColourAlphaFirst)
{
    // Alpha 0.5f (0x3F000000) comes first although the constructor takes it last, then red, green
    // and blue. Each member carries its own tag, so a colour takes 4 * 5 = 20 bytes.
    EXPECT_EQ((Bytes{0x04, 0x00, 0x00, 0x00, 0x3F, 0x04, 0x00, 0x00, 0x80, 0x3F,
                     0x04, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00}),
              Encode(NPColor(1.0f, 0.0f, 0.0f, 0.5f)));
    // -4 is 0xFFFFFFFC in two's complement, hence FC FF FF FF.
    EXPECT_EQ((Bytes{0x04, 1, 0, 0, 0, 0x04, 2, 0, 0, 0, 0x04, 3, 0, 0, 0, 0x04, 0xFC, 0xFF, 0xFF, 0xFF}),
              Encode(NPRect(1, 2, 3, -4)));
    EXPECT_EQ((Bytes{0x04, 0, 0, 0x80, 0x3F, 0x04, 0, 0, 0, 0x40}), Encode(NPVector2(1.0f, 2.0f)));
    // Three members of one tag byte and four value bytes each make 15.
    EXPECT_EQ(15u, Encode(NPVector3(1.0f, 2.0f, 3.0f)).size());
}

TEST(NPBinHelper, ArraysAreTaggedCountThenItems)
{
    ByteSink sink;
    // An empty array still writes its tagged count, so a reader finds a zero there and not the
    // next value.
    NPBinHelper::ExportArray(sink, std::vector<float>{});
    EXPECT_EQ((Bytes{0x04, 0x00, 0x00, 0x00, 0x00}), sink.bytes);

    sink.bytes.clear();
    // The items keep their own tags behind the tagged count: 5 bytes for the count 2, then 5 for
    // each item.
    NPBinHelper::ExportArray(sink, std::vector<uint32_t>{7, 8});
    EXPECT_EQ((Bytes{0x04, 2, 0, 0, 0, 0x04, 7, 0, 0, 0, 0x04, 8, 0, 0, 0}), sink.bytes);
}

TEST(NPBinHelper, ValuesRoundTrip)
{
    ByteSink sink;
    NPBinHelper::ExportValue(sink, true);
    NPBinHelper::ExportValue(sink, uint8_t(200));
    NPBinHelper::ExportValue(sink, int16_t(-300));
    // 60000 lies above the int16_t maximum of 32767, so reading it back as signed would show. In
    // the same way -70000 below doesn't fit into 16 bits.
    NPBinHelper::ExportValue(sink, uint16_t(60000));
    NPBinHelper::ExportValue(sink, int32_t(-70000));
    NPBinHelper::ExportValue(sink, uint32_t(0xDEADBEEF));
    NPBinHelper::ExportValue(sink, -2.5f);
    NPBinHelper::ExportValue(sink, std::string("name"));
    NPBinHelper::ExportValue(sink, std::wstring(L"a b"));
    NPBinHelper::ExportValue(sink, NPRect(-1, 2, 30, 40));
    NPBinHelper::ExportValue(sink, NPColor(0.1f, 0.2f, 0.3f, 0.4f));
    NPBinHelper::ExportValue(sink, NPVector2(5.0f, 6.0f));
    NPBinHelper::ExportValue(sink, NPVector3(7.0f, 8.0f, 9.0f));
    NPBinHelper::ExportArray(sink, std::vector<NPColor>{NPColor::Red, NPColor::Blue});
    NPBinHelper::ExportArray(sink, std::vector<NPVector2>{NPVector2(1.0f, 2.0f)});
    NPBinHelper::ExportArray(sink, std::vector<NPVector3>{NPVector3(1.0f, 2.0f, 3.0f)});
    NPBinHelper::ExportArray(sink, std::vector<float>{0.5f, 1.5f});

    std::unique_ptr<NPBinaryStream> source = StreamOf(sink.bytes);
    // The imports take the NPStream base, while Remaining() is asked of the NPBinaryStream itself.
    NPStream& in = *source;
    bool b = false;
    uint8_t u8 = 0;
    int16_t s16 = 0;
    uint16_t u16 = 0;
    int32_t s32 = 0;
    uint32_t u32 = 0;
    float f = 0.0f;
    std::string s;
    std::wstring w;
    NPRect rect;
    NPColor colour;
    NPVector2 v2;
    NPVector3 v3;
    // Starts with one item to show that ImportArray appends and doesn't replace.
    std::vector<NPColor> colours{NPColor::Black};
    std::vector<NPVector2> v2s;
    std::vector<NPVector3> v3s;
    std::vector<float> floats;
    ASSERT_TRUE(NPBinHelper::ImportValue(in, b));
    ASSERT_TRUE(NPBinHelper::ImportValue(in, u8));
    ASSERT_TRUE(NPBinHelper::ImportValue(in, s16));
    ASSERT_TRUE(NPBinHelper::ImportValue(in, u16));
    ASSERT_TRUE(NPBinHelper::ImportValue(in, s32));
    ASSERT_TRUE(NPBinHelper::ImportValue(in, u32));
    ASSERT_TRUE(NPBinHelper::ImportValue(in, f));
    ASSERT_TRUE(NPBinHelper::ImportValue(in, s));
    ASSERT_TRUE(NPBinHelper::ImportValue(in, w));
    ASSERT_TRUE(NPBinHelper::ImportValue(in, rect));
    ASSERT_TRUE(NPBinHelper::ImportValue(in, colour));
    ASSERT_TRUE(NPBinHelper::ImportValue(in, v2));
    ASSERT_TRUE(NPBinHelper::ImportValue(in, v3));
    ASSERT_TRUE(NPBinHelper::ImportArray(in, colours));
    ASSERT_TRUE(NPBinHelper::ImportArray(in, v2s));
    ASSERT_TRUE(NPBinHelper::ImportArray(in, v3s));
    ASSERT_TRUE(NPBinHelper::ImportArray(in, floats));
    // Nothing left over means that each import took as many bytes as its export wrote; a type that
    // grew on one side only would fail here or earlier.
    EXPECT_EQ(0u, source->Remaining());

    EXPECT_TRUE(b);
    EXPECT_EQ(200, u8);
    EXPECT_EQ(-300, s16);
    EXPECT_EQ(60000, u16);
    EXPECT_EQ(-70000, s32);
    EXPECT_EQ(0xDEADBEEFu, u32);
    EXPECT_EQ(-2.5f, f);
    EXPECT_EQ("name", s);
    EXPECT_EQ(L"a b", w);
    EXPECT_EQ(NPRect(-1, 2, 30, 40), rect);
    EXPECT_EQ(NPColor(0.1f, 0.2f, 0.3f, 0.4f), colour);
    EXPECT_EQ(NPVector2(5.0f, 6.0f), v2);
    EXPECT_EQ(NPVector3(7.0f, 8.0f, 9.0f), v3);
    // Items already present stay in front.
    EXPECT_EQ((std::vector<NPColor>{NPColor::Black, NPColor::Red, NPColor::Blue}), colours);
    EXPECT_EQ(std::vector<NPVector2>{NPVector2(1.0f, 2.0f)}, v2s);
    EXPECT_EQ(std::vector<NPVector3>{NPVector3(1.0f, 2.0f, 3.0f)}, v3s);
    EXPECT_EQ((std::vector<float>{0.5f, 1.5f}), floats);
}

TEST(NPBinHelper, TagIsReadButNotUsed)
{
    // A bool whose tag says 4 still takes one tag byte and one value byte.
    std::unique_ptr<NPBinaryStream> source = StreamOf(Bytes{0x04, 0x01, 0x01, 0x00});
    // Both start with the opposite of the expected value, so a read that left its target alone
    // would be noticed. Were the tag taken as a size, the first read would want four bytes where
    // only three follow.
    bool first = false, second = true;
    ASSERT_TRUE(NPBinHelper::ImportValue(*source, first));
    ASSERT_TRUE(NPBinHelper::ImportValue(*source, second));
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(0u, source->Remaining());
}

// Damaged and cut ".bin" data: each read stops at the end of the data with
// the failure value, leaves its target as it was, and allocates no more than
// the data could hold.
TEST(NPBinHelper, TruncatedAndCorruptedInputsFailWithoutHarm)
{
    struct Case
    {
        const char* what;
        Bytes bytes;
        std::function<bool(NPStream&)> read; // true when the target kept its value
    };
    // Each lambda sets its target to a known value first and returns true only if the import
    // failed and that value is still there.
    const Case cases[] = {
        {"u32 without payload",
         {0x04, 0x01, 0x02},
         [](NPStream& s) {
             uint32_t v = 9;
             return !NPBinHelper::ImportValue(s, v) && v == 9;
         }},
        {"u32 without tag",
         {},
         [](NPStream& s) {
             uint32_t v = 9;
             return !NPBinHelper::ImportValue(s, v) && v == 9;
         }},
        {"float cut",
         {0x04, 0x00, 0x00},
         [](NPStream& s) {
             float v = 2.0f;
             return !NPBinHelper::ImportValue(s, v) && v == 2.0f;
         }},
        {"u16 cut",
         {0x02, 0x34},
         [](NPStream& s) {
             uint16_t v = 5;
             return !NPBinHelper::ImportValue(s, v) && v == 5;
         }},
        {"string length cut",
         {0x03, 0x00},
         [](NPStream& s) {
             std::string v = "keep";
             return !NPBinHelper::ImportValue(s, v) && v == "keep";
         }},
        {"string body cut",
         {0x05, 0x00, 0x00, 0x00, 'a', 'b'},
         [](NPStream& s) {
             std::string v = "keep";
             return !NPBinHelper::ImportValue(s, v) && v == "keep";
         }},
        {"string length 4 GB",
         {0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c'},
         [](NPStream& s) {
             // The length claims 4294967295 bytes but three follow. The check after the loop
             // expects those three to be consumed as well.
             std::string v = "keep";
             return !NPBinHelper::ImportValue(s, v) && v == "keep";
         }},
        {"wide string length 4 GB",
         {0xFF, 0xFF, 0xFF, 0xFF, 'a'},
         [](NPStream& s) {
             std::wstring v = L"keep";
             return !NPBinHelper::ImportValue(s, v) && v == L"keep";
         }},
        {"array count 4 billion",
         {0x04, 0xFF, 0xFF, 0xFF, 0xFF, 0x04, 1, 0, 0, 0},
         [](NPStream& s) {
             // One whole item with the value 1 follows the huge count, yet the vector must still
             // be just {3}: items decoded before the failure are not appended.
             std::vector<uint32_t> v{3};
             return !NPBinHelper::ImportArray(s, v) && v == std::vector<uint32_t>{3};
         }},
        {"colour array count 4 billion",
         {0x04, 0xFF, 0xFF, 0xFF, 0x7F},
         [](NPStream& s) {
             // The count is 0x7FFFFFFF with no item behind it. Multiplied by the 20 bytes a colour
             // takes, it would overflow 32 bits, so a size check has to allow for that.
             std::vector<NPColor> v;
             return !NPBinHelper::ImportArray(s, v) && v.empty();
         }},
        {"array item cut",
         {0x04, 0x02, 0, 0, 0, 0x04, 0, 0, 0x80, 0x3F, 0x04, 0x00},
         [](NPStream& s) {
             // The first item, 1.0f, is complete and the second breaks off after its tag and one
             // byte. The array is all or nothing, so the good item must not appear either.
             std::vector<float> v;
             return !NPBinHelper::ImportArray(s, v) && v.empty();
         }},
        {"array count cut",
         {0x04, 0x02},
         [](NPStream& s) {
             std::vector<NPVector2> v;
             return !NPBinHelper::ImportArray(s, v) && v.empty();
         }},
        {"colour cut after two members",
         {0x04, 0, 0, 0, 0x3F, 0x04, 0, 0, 0x80, 0x3F, 0x04},
         [](NPStream& s) {
             // Alpha and red are readable and the third member has only its tag. Writing members
             // straight into the target would leave a mix of old and new colour here.
             NPColor v = NPColor::Gray;
             return !NPBinHelper::ImportValue(s, v) && v == NPColor::Gray;
         }},
        {"rect cut",
         {0x04, 1, 0, 0, 0},
         [](NPStream& s) {
             NPRect v(5, 6, 7, 8);
             return !NPBinHelper::ImportValue(s, v) && v == NPRect(5, 6, 7, 8);
         }},
        {"vector3 cut",
         {0x04, 0, 0, 0x80, 0x3F},
         [](NPStream& s) {
             NPVector3 v(4, 4, 4);
             return !NPBinHelper::ImportValue(s, v) && v == NPVector3(4, 4, 4);
         }},
        {"file reference cut",
         {0x04, 0x01},
         [](NPStream& s) {
             // A cut reference returns false and keeps the index. That differs from a complete but
             // unknown GUID, which succeeds and sets NO_FILE.
             uint32_t i = 2;
             return !NPBinHelper::ImportFrame(s, i) && i == 2;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new stream for each case keeps the position reached by one from affecting the next.
        std::unique_ptr<NPBinaryStream> source = StreamOf(c.bytes);
        EXPECT_TRUE(c.read(*source));
        EXPECT_EQ(0u, source->Remaining()); // stopped at the end, not before
    }
}

TEST(NPBinHelper, FileReferencesTravelAsGuids)
{
    FakeTable frames;
    // The position in this list is the index and the number is its GUID. 200 stands at both 1 and
    // 2 to show which one a lookup picks.
    frames.guids = {100, 200, 200, 300};
    NPAssetFileTable::Set(NPAssetFileTable::Frame, &frames);

    ByteSink sink;
    // Index 1 is written as its GUID 200 in the layout of a tagged uint32_t. The three calls after
    // it have no GUID to write and all give 0xFFFFFFFF.
    NPBinHelper::ExportFrame(sink, 1);
    NPBinHelper::ExportFrame(sink, NPBinHelper::NO_FILE);
    NPBinHelper::ExportFrame(sink, 99); // past the end: no file
    NPBinHelper::ExportActor(sink, 0);  // no actor table registered
    EXPECT_EQ((Bytes{0x04, 200,  0,    0,    0,    0x04, 0xFF, 0xFF, 0xFF, 0xFF,
                     0x04, 0xFF, 0xFF, 0xFF, 0xFF, 0x04, 0xFF, 0xFF, 0xFF, 0xFF}),
              sink.bytes);

    ByteSink guids;
    // A plain uint32_t has the same layout as a file reference, so GUIDs can be fed to ImportFrame
    // without a table entry for them.
    NPBinHelper::ExportValue(guids, uint32_t(200));
    NPBinHelper::ExportValue(guids, uint32_t(555));
    std::unique_ptr<NPBinaryStream> source = StreamOf(guids.bytes);
    uint32_t index = 0;
    ASSERT_TRUE(NPBinHelper::ImportFrame(*source, index));
    EXPECT_EQ(1u, index); // the first entry with the GUID
    // 555 is not in the table. The read still succeeds, so callers have to compare the index with
    // NO_FILE and can't rely on the return value alone.
    ASSERT_TRUE(NPBinHelper::ImportFrame(*source, index));
    EXPECT_EQ(NPBinHelper::NO_FILE, index);

    // The table was registered by address and is a local of this test, so it has to be
    // unregistered before it goes out of scope.
    NPAssetFileTable::Set(NPAssetFileTable::Frame, nullptr);
}
