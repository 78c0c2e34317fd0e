/*
 * Runs one table of sample values through the XML and binary helpers. AllCases builds a ValueCase
 * for each type, whose functions hide the type, so three plain loops can serve them all. The
 * readers compare through the Same overloads, while the writers export the sample itself and not
 * what was read, so a read fault and a write fault show up separately. The fixture class registers
 * a frame table before each test body, because some samples hold indices into it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "NPBinHelper.h"
#include "NPXmlHelper.h"
#include "ValueTestSupport.h"

// The stored forms of every value type, held as files written by the
// helpers before their forms were described field by field: each value
// must read from its files to the value below and write back byte for byte.
// The values differ in every field, so that a field read in the wrong order
// or at the wrong width cannot come out the same.

namespace {
std::string FixturePath(const std::string& name)
{
    // VALUE_FIXTURE_DIR has to be defined by the build as a string literal, without a trailing
    // slash being needed.
    return std::string(VALUE_FIXTURE_DIR) + "/" + name;
}

// Replaces bytes with the whole file and returns false, leaving bytes alone, when the file cannot
// be opened.
bool ReadFixture(const std::string& name, std::string& bytes)
{
    // Binary mode keeps line ends and zero bytes as stored; a translated line end would break the
    // byte comparison of the XML files too.
    std::ifstream in(FixturePath(name), std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The fallback for types whose own == is exact enough. The overloads below win over it when the
// argument types match them exactly.
template <class T>
bool Same(const T& a, const T& b)
{
    return a == b;
}

// NaN is unequal to itself under ==, so two NaNs are matched explicitly; otherwise a field
// correctly read as NaN would count as a mismatch.
bool Same(float a, float b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}
bool Same(const NPGUIUnitForm& a, const NPGUIUnitForm& b)
{
    return Same(a.k, b.k) && Same(a.b, b.b);
}
bool Same(const NPGUIUnitVec2Form& a, const NPGUIUnitVec2Form& b)
{
    return Same(a.x, b.x) && Same(a.y, b.y);
}
bool Same(const NPFontInfoForm& a, const NPFontInfoForm& b)
{
    return a.face == b.face && a.size == b.size && a.outline == b.outline && a.artfile == b.artfile;
}
bool Same(const NPFontDrawForm& a, const NPFontDrawForm& b)
{
    return a.drawFlag == b.drawFlag && a.horzGap == b.horzGap && a.vertGap == b.vertGap &&
           a.normalColor == b.normalColor && a.shadowColor == b.shadowColor && a.strokeColor == b.strokeColor &&
           a.shadowOrien == b.shadowOrien && a.shadowWidth == b.shadowWidth && a.strokeWidth == b.strokeWidth;
}
bool Same(const NP2DSOLInfoForm& a, const NP2DSOLInfoForm& b)
{
    return a.outline == b.outline && a.outlineWidth == b.outlineWidth && a.outlineColor == b.outlineColor;
}
bool Same(const NPGUIFrameRefForm& a, const NPGUIFrameRefForm& b)
{
    return a.fileIndex == b.fileIndex && a.frameId == b.frameId;
}
bool Same(const NPGUIFrameRefWrapForm& a, const NPGUIFrameRefWrapForm& b)
{
    return Same(a.frame, b.frame) && a.color == b.color;
}
// Compares lengths first, so the index loop stays inside both vectors. The element overloads have
// to stand above this template: a float element gets no argument-dependent lookup, so an overload
// declared further down would be missed and the plain == used instead.
template <class T>
bool Same(const std::vector<T>& a, const std::vector<T>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!Same(a[i], b[i]))
            return false;
    }
    return true;
}
// trans and alpha go through the vector overload of Same, which compares field by field and
// matches NaNs; the other arrays use the element type's own ==.
bool Same(const NPGUIActorKeyDataForm& a, const NPGUIActorKeyDataForm& b)
{
    return a.soft == b.soft && a.loop == b.loop && a.frames == b.frames && Same(a.trans, b.trans) &&
           a.scale == b.scale && Same(a.alpha, b.alpha) && a.color == b.color && a.angle == b.angle;
}

// Both XML writers print through here, so the layout TiXmlPrinter gives, line breaks and indents
// included, is part of what the stored files must match.
std::string Printed(const TiXmlDocument& doc)
{
    TiXmlPrinter printer;
    doc.Accept(&printer);
    return printer.Str();
}

// One value type: its fixture name and what the test does with it.
struct ValueCase
{
    std::string name;
    std::function<std::string()> writeXml;
    std::function<bool(const std::string&)> readXml; // true when it reads the value
    std::function<Bytes()> writeBin;
    std::function<bool(const Bytes&)> readBin;
    // True when reading fails and leaves the target as it was.
    std::function<bool(const Bytes&)> failBin;
};

// Builds the functions for a single value. Those that need the value capture a copy, since the
// ValueCase outlives the argument it was made from.
template <class T>
ValueCase Case(const std::string& name, const T& value)
{
    ValueCase c;
    c.name = name;
    c.writeXml = [value]() {
        TiXmlDocument doc;
        TiXmlElement* root = NPXmlHelper::ExportValue(&doc, "Values");
        NPXmlHelper::ExportValue(root, "V", value);
        return Printed(doc);
    };
    c.readXml = [value](const std::string& text) {
        // The document has to outlive the import, because the elements passed to ImportValue
        // belong to it.
        TiXmlDocument doc;
        NPXmlHelper::ParseText(doc, text);
        T read{};
        return NPXmlHelper::ImportValue(doc.RootElement(), "V", read) != nullptr && Same(read, value);
    };
    c.writeBin = [value]() {
        ByteSink sink;
        NPBinHelper::ExportValue(sink, value);
        return sink.bytes;
    };
    c.readBin = [value](const Bytes& bytes) {
        auto stream = StreamOf(bytes);
        T read{};
        // The position check demands that the read used up the whole file. A field read too narrow
        // at the end could still give the right value but would leave bytes over.
        return NPBinHelper::ImportValue(*stream, read) && Same(read, value) && stream->m_uPosition == bytes.size();
    };
    // The target starts as T{} and must still equal T{} afterwards, so a reader that stores its
    // first fields and then runs out of bytes is caught once one of them differs from the default.
    c.failBin = [](const Bytes& bytes) {
        auto stream = StreamOf(bytes);
        T read{};
        return !NPBinHelper::ImportValue(*stream, read) && Same(read, T{});
    };
    return c;
}

// Arrays have their own entry points (and a container element in XML).
template <class T>
ValueCase ArrayCase(const std::string& name, const std::vector<T>& items)
{
    ValueCase c = Case(name, items.front());
    c.writeXml = [items]() {
        TiXmlDocument doc;
        TiXmlElement* root = NPXmlHelper::ExportValue(&doc, "Values");
        NPXmlHelper::ExportArray(root, "V", items);
        return Printed(doc);
    };
    c.readXml = [items](const std::string& text) {
        TiXmlDocument doc;
        NPXmlHelper::ParseText(doc, text);
        std::vector<T> read;
        return NPXmlHelper::ImportArray(doc.RootElement(), "V", read) != nullptr && Same(read, items);
    };
    c.writeBin = [items]() {
        ByteSink sink;
        NPBinHelper::ExportArray(sink, items);
        return sink.bytes;
    };
    c.readBin = [items](const Bytes& bytes) {
        auto stream = StreamOf(bytes);
        std::vector<T> read;
        return NPBinHelper::ImportArray(*stream, read) && Same(read, items) && stream->m_uPosition == bytes.size();
    };
    c.failBin = [items](const Bytes& bytes) {
        auto stream = StreamOf(bytes);
        // The target starts with one item instead of none, so a reader that clears it before
        // failing is noticed, as is one that appends: both change the length from 1.
        std::vector<T> read{items.back()};
        return !NPBinHelper::ImportArray(*stream, read) && Same(read, std::vector<T>{items.back()});
    };
    return c;
}

NPGUIUnitForm Unit(float k, float b)
{
    NPGUIUnitForm u;
    u.k = k;
    u.b = b;
    return u;
}

NPGUIUnitVec2Form UnitVec(float xk, float xb, float yk, float yb)
{
    NPGUIUnitVec2Form v;
    v.x = Unit(xk, xb);
    v.y = Unit(yk, yb);
    return v;
}

// Built anew on each call. A new entry needs a .xml and a .bin file of its name in the fixture
// folder, or the three tests stop at it.
std::vector<ValueCase> AllCases()
{
    NPFontDrawForm draw;
    // Four different bytes, so a swapped byte order gives another number: 0x03020100 when fully
    // reversed.
    draw.drawFlag = 0x00010203u;
    draw.horzGap = -4;
    draw.vertGap = 5;
    draw.normalColor = NPColor(0.125f, 0.25f, 0.375f, 0.5f);
    draw.shadowColor = NPColor(0.5f, 0.625f, 0.75f, 0.875f);
    draw.strokeColor = NPColor(1.0f, 0.0625f, 0.1875f, 0.3125f);
    draw.shadowOrien = 6;
    draw.shadowWidth = 7;
    draw.strokeWidth = 8;

    NP2DSOLInfoForm outline;
    outline.outline = true;
    outline.outlineWidth = 201;
    outline.outlineColor = NPColor(0.25f, 0.5f, 0.75f, 0.0625f);

    NPGUIFrameRefForm frame;
    // Indices count from 0 in the table that SetUp registers, so 2 is its third and last entry; a
    // higher index would lie outside it.
    frame.fileIndex = 2; // GUID 700
    frame.frameId = 0x01020304u;

    NPGUIFrameRefWrapForm wrap;
    wrap.frame.fileIndex = 1; // GUID 600
    wrap.frame.frameId = 77;
    wrap.color = NPColor(0.75f, 0.5f, 0.25f, 0.125f);

    NPGUIActorKeyDataForm keys;
    // The two flags differ, so exchanging them shows.
    keys.soft = true;
    keys.loop = false;
    // 0x10000 needs more than 16 bits; read as a 16-bit number it would come out as 0.
    keys.frames = {0, 3, 0x10000u};
    keys.trans = {UnitVec(0.5f, -2.0f, 0.25f, 3.0f), UnitVec(-0.125f, 8.0f, 1.0f, -16.0f)};
    keys.scale = {NPVector2(1.5f, 0.75f)};
    keys.alpha = {0.0f, 0.5f, 1.0f};
    // These decimals have no exact binary form, so the XML text must carry enough digits to give
    // back the same floats.
    keys.color = {NPColor(0.1f, 0.2f, 0.3f, 0.4f)};
    keys.angle = {NPVector3(90.0f, -45.0f, 12.5f), NPVector3(0.0f, 0.0f, 1e-05f)};

    // Many values sit where a wrong type shows: 0xC8 is 200 unsigned but -56 as a signed byte,
    // int16 -2 is 65534 unsigned, and 40000 in the rect does not fit a signed 16-bit number. The
    // string holds characters that XML must escape, the wide string holds two outside ASCII, and
    // 1e-05 and 1.5e+06 try very small and large numbers.
    return {
        Case("bool", true),
        Case("uint8", uint8_t(0xC8)),
        Case("int16", int16_t(-2)),
        Case("uint16", uint16_t(0xBEEF)),
        Case("int32", int32_t(-123456789)),
        Case("uint32", uint32_t(0xDEADBEEFu)),
        Case("float", -1.5f),
        Case("string", std::string("plain text, \"quoted\" & <marked>")),
        Case("wstring", std::wstring(L"two words \u00e9\u4e2d")),
        Case("rect", NPRect(-1, 2, 300, 40000)),
        Case("color", NPColor(0.2f, 0.4f, 0.6f, 0.8f)),
        Case("vector2", NPVector2(-3.5f, 1e-05f)),
        Case("vector3", NPVector3(1.25f, -2.5f, 1.5e+06f)),
        ArrayCase("uint32array", std::vector<uint32_t>{1, 0xFFFFFFFFu, 65536}),
        ArrayCase("floatarray", std::vector<float>{0.5f, -0.25f}),
        ArrayCase("vector2array", std::vector<NPVector2>{NPVector2(1, 2), NPVector2(-3, 4.5f)}),
        ArrayCase("vector3array", std::vector<NPVector3>{NPVector3(1, 2, 3), NPVector3(-4, 5, -6)}),
        ArrayCase("colorarray", std::vector<NPColor>{NPColor(0.5f, 0.25f, 0.125f, 1.0f)}),
        ArrayCase("unitvec2array", std::vector<NPGUIUnitVec2Form>{UnitVec(0.5f, 1, 0.25f, 2), UnitVec(1, -1, 0, 3)}),
        Case("unit", Unit(0.75f, -12.0f)),
        Case("unitvec2", UnitVec(0.5f, -2.0f, 0.25f, 3.0f)),
        Case("fontinfo", NPFontInfoForm{0x80000001u, -12, 2, 0xFFFFFFFEu}),
        Case("fontdraw", draw),
        Case("outline", outline),
        Case("frameref", frame),
        Case("framerefwrap", wrap),
        Case("keydata", keys),
    };
}

// Frame files with GUIDs 500, 600 and 700, registered for the test's length.
class StoredValueForms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frames.guids = {500, 600, 700};
        NPAssetFileTable::Set(NPAssetFileTable::Frame, &frames);
    }
    // The table was registered by address and is a member of this object, so the pointer is
    // withdrawn before the object is destroyed.
    void TearDown() override { NPAssetFileTable::Set(NPAssetFileTable::Frame, nullptr); }
    FakeTable frames;
};
} // namespace

TEST_F(StoredValueForms, XmlFixturesReadToTheirValuesAndWriteBackIdentical)
{
    for (const ValueCase& c : AllCases()) {
        SCOPED_TRACE(c.name);
        std::string stored;
        // A file that cannot be opened ends the whole test here, while a mismatch below is only
        // recorded and the next case still runs.
        ASSERT_TRUE(ReadFixture(c.name + ".xml", stored));
        EXPECT_TRUE(c.readXml(stored));
        EXPECT_EQ(c.writeXml(), stored);
    }
}

TEST_F(StoredValueForms, BinaryFixturesReadToTheirValuesAndWriteBackIdentical)
{
    for (const ValueCase& c : AllCases()) {
        SCOPED_TRACE(c.name);
        std::string stored;
        ASSERT_TRUE(ReadFixture(c.name + ".bin", stored));
        // Turns the chars into uint8_t one by one, so that a byte such as 0xC8 compares equal to
        // what ByteSink collects even where char is signed.
        const Bytes bytes(stored.begin(), stored.end());
        EXPECT_TRUE(c.readBin(bytes));
        EXPECT_EQ(c.writeBin(), bytes);
    }
}

// Every proper prefix of a stored binary value is a cut file: the read
// fails and the target keeps what it held.
TEST_F(StoredValueForms, CutBinaryFixturesFailAndLeaveTheTarget)
{
    for (const ValueCase& c : AllCases()) {
        SCOPED_TRACE(c.name);
        std::string stored;
        ASSERT_TRUE(ReadFixture(c.name + ".bin", stored));
        // Starts with no bytes at all and stops one short of the full length, which would read
        // successfully. A file of four bytes is tried at 0, 1, 2 and 3.
        for (size_t cut = 0; cut < stored.size(); ++cut) {
            const Bytes bytes(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(cut));
            EXPECT_TRUE(c.failBin(bytes)) << "cut at " << cut;
        }
    }
}
