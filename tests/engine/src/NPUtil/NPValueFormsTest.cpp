/*
 * Checks how composite records such as font styles, frame references, unit vectors and key data
 * pass through the XML and binary helpers. The XML tests fix which source wins when text,
 * attributes and child elements all set a field, and the binary tests fix byte layout, read order
 * and behaviour on cut input. Frame references depend on a table registered in NPAssetFileTable,
 * which is shared by the whole process, so a test that registers its local table also clears the
 * entry before it ends.
 */
#include <gtest/gtest.h>

#include <memory>

#include "NPAssetFileTable.h"
#include "NPBinHelper.h"
#include "NPBinaryStream.h"
#include "NPXmlHelper.h"
#include "ValueTestSupport.h"

namespace {
// Frame files with GUIDs 500 and 600; only "known.frame" is in the catalogue.
class FrameTable : public FakeTable
{
public:
    // The position in this list is the file index, so GUID 500 is index 0 and GUID 600 is index 1.
    FrameTable() { guids = {500, 600}; }
    // These keep the arguments of the latest path lookup, so a test can see what the importer
    // asked for.
    std::string askedPath, askedFile;
    bool askedLoad = false;
    uint32_t GetFileID(const std::string& path, const std::string& file, bool load) override
    {
        askedPath = path;
        askedFile = file;
        askedLoad = load;
        // The path plays no part in the match. A hit gives index 1 while GUID 500 gives index 0,
        // so a test can tell which of the two lookups supplied the result.
        return file == "known.frame" ? 1 : NONE;
    }
};

// A type of a higher library built on its record, as the GUI's unit vector
// would be.
struct UnitVec2 : NPGUIUnitVec2Form
{
    // Declaring the constructor below suppresses the implicit default one, so it is asked for
    // here.
    UnitVec2() = default;
    UnitVec2(float xk, float xb, float yk, float yb)
    {
        // x and y belong to the base record, so they cannot appear in this constructor's
        // initialiser list and are assigned in the body.
        x.k = xk;
        x.b = xb;
        y.k = yk;
        y.b = yb;
    }
    // EXPECT_EQ on vectors of this type needs the comparison. It is exact, which suits the small
    // values used here because floats hold them without rounding.
    bool operator==(const UnitVec2& o) const { return x.k == o.x.k && x.b == o.x.b && y.k == o.y.k && y.b == o.y.b; }
};

} // namespace

TEST(NPValueFormsXml, FontInfoTextNeedsExactlyFourParts)
{
    struct Case
    {
        const char* xml;
        NPFontInfoForm expected;
    };
    // Text is applied first and attributes second, so face=9 replaces the 1 from the text. The
    // third row shows that a text with the wrong number of parts also stops the attributes from
    // being applied, whereas an element without text still takes them.
    const Case cases[] = {
        {"<F>1,2,3,4</F>", {1, 2, 3, 4}},
        {"<F face=\"9\">1,2,3,4</F>", {9, 2, 3, 4}},           // attributes override
        {"<F face=\"9\" size=\"20\">1,2,3</F>", {7, 7, 7, 7}}, // wrong count: untouched
        {"<F face=\"9\" size=\"20\"/>", {9, 20, 7, 7}},
        {"<F>x,2,3,4</F>", {0, 2, 3, 4}}, // no number gives 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        Doc d(c.xml);
        // Sevens mark the fields that the import did not touch.
        NPFontInfoForm info{7, 7, 7, 7};
        NPXmlHelper::ImportValue(d.Root(), "", info);
        EXPECT_EQ(c.expected.face, info.face);
        EXPECT_EQ(c.expected.size, info.size);
        EXPECT_EQ(c.expected.outline, info.outline);
        EXPECT_EQ(c.expected.artfile, info.artfile);
    }
}

TEST(NPValueFormsXml, FontDrawPackedTextAndAttributes)
{
    // The five parts fill drawFlag, horzGap and the three packed colours, and the attribute
    // supplies vertGap. The XML names are spelt HorzGrap and VertGrap, unlike the members, and
    // files depend on that spelling.
    Doc d("<D VertGrap=\"5\">1,2,255,65280,0</D>");
    NPFontDrawForm draw;
    NPXmlHelper::ImportValue(d.Root(), "", draw);
    EXPECT_EQ(1u, draw.drawFlag);
    EXPECT_EQ(2, draw.horzGap);
    EXPECT_EQ(5, draw.vertGap);
    // A packed colour holds alpha in its top byte, then red, green and blue. 255 is 0x000000FF, so
    // blue is 1 and alpha is 0; 65280 is 0x0000FF00, which is green.
    EXPECT_EQ(NPColor(0, 0, 1, 0), draw.normalColor);
    EXPECT_EQ(NPColor(0, 1, 0, 0), draw.shadowColor);
    EXPECT_EQ(NPColor(0, 0, 0, 0), draw.strokeColor);

    // Packed attributes, then child elements override them; a negative
    // packed value gives 0.
    Doc e("<D NormalColor=\"16711680\" ShadowColor=\"-5\" StrokeColor=\"4278190080\">"
          "<StrokeColor R=\"0.5\"/></D>");
    NPFontDrawForm other;
    NPXmlHelper::ImportValue(e.Root(), "", other);
    EXPECT_EQ(NPColor(1, 0, 0, 0), other.normalColor);
    EXPECT_EQ(NPColor(0, 0, 0, 0), other.shadowColor);
    // 4278190080 is 0xFF000000, black with full alpha. The child element then replaces red alone,
    // so the alpha from the packed value survives.
    EXPECT_EQ(NPColor(0.5f, 0, 0, 1), other.strokeColor);

    // A text of another count changes nothing after the colours.
    Doc f("<D DrawFlag=\"3\">1,2,3</D>");
    NPFontDrawForm third;
    NPXmlHelper::ImportValue(f.Root(), "", third);
    // The attribute holds although the text has three parts instead of five. This differs from the
    // font info record, where a wrong count leaves attributes without effect.
    EXPECT_EQ(3u, third.drawFlag);
}

TEST(NPValueFormsXml, FontDrawWritesNumbersThenColourChildren)
{
    TiXmlElement root("R");
    NPFontDrawForm draw;
    draw.drawFlag = 17;
    draw.horzGap = -1;
    draw.shadowWidth = 2;
    draw.shadowColor = NPColor::Black;
    NPXmlHelper::ExportValue(&root, "TextDraw", draw);
    TiXmlElement* e = root.FirstChildElement("TextDraw");
    ASSERT_NE(nullptr, e);
    // The order of attributes and children is part of the written format, so the first of each is
    // checked by position and not just by name.
    EXPECT_STREQ("DrawFlag", e->FirstAttribute()->Name());
    EXPECT_STREQ("17", e->Attribute("DrawFlag"));
    EXPECT_STREQ("-1", e->Attribute("HorzGrap"));
    EXPECT_STREQ("NormalColor", e->FirstChildElement()->Value());

    NPFontDrawForm back;
    NPXmlHelper::ImportValue(&root, "TextDraw", back);
    EXPECT_EQ(17u, back.drawFlag);
    EXPECT_EQ(-1, back.horzGap);
    EXPECT_EQ(2u, back.shadowWidth);
    EXPECT_EQ(NPColor::Black, back.shadowColor);
}

TEST(NPValueFormsXml, UnitVectorChildrenOverrideAttributes)
{
    // The child names k alone, so y.k becomes 1 while y.b keeps the -4 from the attribute.
    // Children therefore merge into the record and do not replace it.
    Doc d("<U xk=\"0.5\" xb=\"10\" yk=\"0.25\" yb=\"-4\"><y k=\"1\"/></U>");
    NPGUIUnitVec2Form unit;
    NPXmlHelper::ImportValue(d.Root(), "", unit);
    EXPECT_EQ(0.5f, unit.x.k);
    EXPECT_EQ(10.0f, unit.x.b);
    EXPECT_EQ(1.0f, unit.y.k);
    EXPECT_EQ(-4.0f, unit.y.b);

    TiXmlElement root("R");
    NPXmlHelper::ExportValue(&root, "RenderPT", unit);
    // Export uses the flat attribute form, so the value that came from a child element is written
    // back as yk.
    EXPECT_STREQ("1", root.FirstChildElement("RenderPT")->Attribute("yk"));
}

TEST(NPValueFormsXml, FrameReferenceByPathOrGuid)
{
    FrameTable frames;
    // The registry is given the address of a local object, so the entry must be cleared before
    // this test returns.
    NPAssetFileTable::Set(NPAssetFileTable::Frame, &frames);

    Doc byPath("<F Path=\"2DS/ui\" File=\"known.frame\" ID=\"12\"/>");
    NPGUIFrameRefForm ref;
    NPXmlHelper::ImportValue(byPath.Root(), "", ref);
    EXPECT_EQ(1u, ref.fileIndex);
    EXPECT_EQ(12u, ref.frameId);
    EXPECT_EQ("2DS/ui", frames.askedPath);
    EXPECT_TRUE(frames.askedLoad);

    Doc unknown("<F File=\"other.frame\" ID=\"3\"/>");
    NPXmlHelper::ImportValue(unknown.Root(), "", ref);
    // The same ref is reused, so the index 1 from the previous import has to be overwritten: a
    // failed lookup gives NO_FILE and does not keep the old file.
    EXPECT_EQ(NPXmlHelper::NO_FILE, ref.fileIndex);

    // Resfile and Frameid override the path form.
    Doc both("<F File=\"known.frame\" ID=\"12\" Resfile=\"500\" Frameid=\"8\"/>");
    NPXmlHelper::ImportValue(both.Root(), "", ref);
    // File alone would give index 1 and ID would give 12. Index 0 and frame 8 prove that the GUID
    // form is applied after the path form.
    EXPECT_EQ(0u, ref.fileIndex);
    EXPECT_EQ(8u, ref.frameId);

    TiXmlElement root("R");
    NPGUIFrameRefWrapForm wrap;
    wrap.frame.fileIndex = 1;
    wrap.frame.frameId = 4;
    wrap.color = NPColor::Red;
    NPXmlHelper::ExportValue(&root, "BackFrame", wrap);
    TiXmlElement* frame = root.FirstChildElement("BackFrame")->FirstChildElement("Frame");
    ASSERT_NE(nullptr, frame);
    // Export writes the GUID form: index 1 is turned into GUID 600. An index is just a position in
    // the table, while the GUID can be looked up again on import.
    EXPECT_STREQ("600", frame->Attribute("Resfile"));
    EXPECT_STREQ("4", frame->Attribute("Frameid"));
    NPGUIFrameRefWrapForm back;
    NPXmlHelper::ImportValue(&root, "BackFrame", back);
    EXPECT_EQ(1u, back.frame.fileIndex);
    EXPECT_EQ(4u, back.frame.frameId);
    EXPECT_EQ(NPColor::Red, back.color);

    NPAssetFileTable::Set(NPAssetFileTable::Frame, nullptr);
}

TEST(NPValueFormsXml, OutlineChildren)
{
    // Here the fields are child elements with text, not attributes. The colour gives no A, so the
    // result can equal Black only if the record's starting alpha already does.
    Doc d("<O><Outline>True</Outline><OutlineWidth>3</OutlineWidth><OutlineColor R=\"0\" G=\"0\" B=\"0\"/></O>");
    NP2DSOLInfoForm outline;
    NPXmlHelper::ImportValue(d.Root(), "", outline);
    EXPECT_TRUE(outline.outline);
    EXPECT_EQ(3, outline.outlineWidth);
    EXPECT_EQ(NPColor::Black, outline.outlineColor);
}

TEST(NPValueFormsXml, KeyDataLayoutAndRoundTrip)
{
    NPGUIActorKeyDataForm key;
    key.soft = true;
    key.frames = {0, 10};
    key.alpha = {0.0f, 1.0f};
    TiXmlElement root("R");
    NPXmlHelper::ExportValue(&root, "ShowAnimData", key);
    TiXmlElement* e = root.FirstChildElement("ShowAnimData");
    ASSERT_NE(nullptr, e);
    EXPECT_STREQ("True", e->Attribute("Soft"));
    EXPECT_STREQ("False", e->Attribute("Loop"));
    // Child order is checked by walking siblings: FrameRoot comes first, AlphaRoot second, and the
    // four arrays that are still empty leave no container behind.
    TiXmlElement* first = e->FirstChildElement();
    ASSERT_NE(nullptr, first);
    EXPECT_STREQ("FrameRoot", first->Value());
    EXPECT_STREQ("AlphaRoot", first->NextSiblingElement()->Value());
    EXPECT_EQ(nullptr, first->NextSiblingElement()->NextSiblingElement()); // empty arrays absent
    EXPECT_STREQ("10", first->LastChild()->ToElement()->GetText());

    // Filling the other four arrays makes the second export cover all six. Their lengths differ,
    // with two frames but one colour, and each array keeps its own length through the round trip.
    key.trans = {{}, {}};
    key.trans[1].x.k = 0.5f;
    key.color = {NPColor::Red};
    key.scale = {NPVector2(2, 2)};
    key.angle = {NPVector3(0, 0, 90)};
    TiXmlElement full("R");
    NPXmlHelper::ExportValue(&full, "K", key);
    NPGUIActorKeyDataForm back;
    NPXmlHelper::ImportValue(&full, "K", back);
    EXPECT_TRUE(back.soft);
    EXPECT_FALSE(back.loop);
    EXPECT_EQ(key.frames, back.frames);
    EXPECT_EQ(key.alpha, back.alpha);
    ASSERT_EQ(2u, back.trans.size());
    EXPECT_EQ(0.5f, back.trans[1].x.k);
    EXPECT_EQ(key.color, back.color);
    EXPECT_EQ(key.scale, back.scale);
    EXPECT_EQ(key.angle, back.angle);
}

TEST(NPValueFormsXml, UnitVectorArrayItemsRepeatThePrevious)
{
    Doc d("<R><TransRoot><Trans xk=\"1\"/><Trans/><Trans yb=\"3\"/></TransRoot></R>");
    std::vector<UnitVec2> items;
    NPXmlHelper::ImportArray(d.Root(), "Trans", items);
    // The importer does not reset its working value between these items. The empty second item
    // repeats xk=1 from the first, and the third adds yb=3 on top of it, giving (1, 0, 0, 3).
    EXPECT_EQ((std::vector<UnitVec2>{UnitVec2(1, 0, 0, 0), UnitVec2(1, 0, 0, 0), UnitVec2(1, 0, 0, 3)}), items);
    TiXmlElement root("R");
    NPXmlHelper::ExportArray(&root, "Trans", items);
    EXPECT_NE(nullptr, root.FirstChildElement("TransRoot"));
}

TEST(NPValueFormsBin, MembersInRecordOrder)
{
    ByteSink sink;
    NPFontInfoForm info{1, 12, 0, 2};
    NPBinHelper::ExportValue(sink, info);
    // Each number takes five bytes: its size, 4, and then the value with the low byte first, so 12
    // becomes 4, 12, 0, 0, 0. The record has no header of its own, which makes the member order
    // the format.
    EXPECT_EQ((std::vector<uint8_t>{4, 1, 0, 0, 0, 4, 12, 0, 0, 0, 4, 0, 0, 0, 0, 4, 2, 0, 0, 0}), sink.bytes);

    // The drawing style's six numbers come before its colours.
    sink.bytes.clear();
    NPFontDrawForm draw;
    draw.strokeWidth = 9;
    NPBinHelper::ExportValue(sink, draw);
    // Six numbers take 5 bytes each and three colours take 20 each, being four floats of 5 bytes,
    // for 90 in all.
    ASSERT_EQ(6u * 5 + 3u * 20, sink.bytes.size());
    // The sixth number starts at offset 25 with its size byte, so offset 26 is the low byte of
    // strokeWidth.
    EXPECT_EQ(9, sink.bytes[26]);

    sink.bytes.clear();
    NP2DSOLInfoForm outline;
    outline.outline = true;
    outline.outlineWidth = 1;
    NPBinHelper::ExportValue(sink, outline);
    // The flag and the width are one byte each, and each has a size byte of 1 before it. The
    // colour adds 20 bytes, which gives the 24 checked next.
    EXPECT_EQ((std::vector<uint8_t>{1, 1, 1, 1}), std::vector<uint8_t>(sink.bytes.begin(), sink.bytes.begin() + 4));
    EXPECT_EQ(24u, sink.bytes.size());
}

TEST(NPValueFormsBin, ValuesRoundTrip)
{
    FrameTable frames;
    NPAssetFileTable::Set(NPAssetFileTable::Frame, &frames);
    NPGUIActorKeyDataForm key;
    key.loop = true;
    key.frames = {0, 5};
    key.trans = {{}, {}};
    key.trans[0].y.b = 7.0f;
    key.color = {NPColor::Blue};
    key.scale = {NPVector2(1, 2), NPVector2(3, 4)};
    key.alpha = {0.25f};
    key.angle = {NPVector3(1, 2, 3)};
    NPGUIFrameRefWrapForm wrap;
    wrap.frame = {1, 33};
    wrap.color = NPColor::Green;
    NPGUIUnitVec2Form unit;
    unit.x = {0.5f, 2.0f};

    // Everything goes into one stream without separators, so the reads below must follow the same
    // order as these writes.
    ByteSink sink;
    NPBinHelper::ExportValue(sink, key);
    NPBinHelper::ExportValue(sink, wrap);
    NPBinHelper::ExportValue(sink, unit);
    NPBinHelper::ExportArray(sink, std::vector<UnitVec2>{UnitVec2(1, 2, 3, 4)});

    std::unique_ptr<NPBinaryStream> in = StreamOf(sink.bytes);
    NPGUIActorKeyDataForm keyBack;
    NPGUIFrameRefWrapForm wrapBack;
    NPGUIUnitVec2Form unitBack;
    std::vector<UnitVec2> units;
    // ASSERT is used because a failed read would leave the stream at an unknown position and make
    // the later reads meaningless.
    ASSERT_TRUE(NPBinHelper::ImportValue(*in, keyBack));
    ASSERT_TRUE(NPBinHelper::ImportValue(*in, wrapBack));
    ASSERT_TRUE(NPBinHelper::ImportValue(*in, unitBack));
    ASSERT_TRUE(NPBinHelper::ImportArray(*in, units));
    // Nothing may be left over: each reader has to consume exactly the bytes its writer produced.
    EXPECT_EQ(0u, in->Remaining());
    EXPECT_TRUE(keyBack.loop);
    EXPECT_EQ(key.frames, keyBack.frames);
    ASSERT_EQ(2u, keyBack.trans.size());
    EXPECT_EQ(7.0f, keyBack.trans[0].y.b);
    EXPECT_EQ(key.color, keyBack.color);
    EXPECT_EQ(key.scale, keyBack.scale);
    EXPECT_EQ(key.alpha, keyBack.alpha);
    EXPECT_EQ(key.angle, keyBack.angle);
    EXPECT_EQ(1u, wrapBack.frame.fileIndex);
    EXPECT_EQ(33u, wrapBack.frame.frameId);
    EXPECT_EQ(NPColor::Green, wrapBack.color);
    EXPECT_EQ(0.5f, unitBack.x.k);
    EXPECT_EQ(2.0f, unitBack.x.b);
    EXPECT_EQ(std::vector<UnitVec2>{UnitVec2(1, 2, 3, 4)}, units);
    NPAssetFileTable::Set(NPAssetFileTable::Frame, nullptr);
}

TEST(NPValueFormsBin, CutKeyDataLeavesTheTarget)
{
    NPGUIActorKeyDataForm key;
    key.frames = {0, 5, 10};
    key.alpha = {1.0f, 0.5f, 0.0f};
    ByteSink sink;
    NPBinHelper::ExportValue(sink, key);
    // Every third proper prefix is tried, from the empty stream upwards. The full length is
    // excluded by the condition, so each import here must fail.
    for (size_t cut = 0; cut < sink.bytes.size(); cut += 3) {
        SCOPED_TRACE(cut);
        std::unique_ptr<NPBinaryStream> in = StreamOf(Bytes(sink.bytes.begin(), sink.bytes.begin() + cut));
        NPGUIActorKeyDataForm target;
        target.frames = {42};
        EXPECT_FALSE(NPBinHelper::ImportValue(*in, target));
        // The import may change the target only once the whole record has been read. If it filled
        // the arrays as it went, a cut after the frames would leave 0, 5, 10 here in place of 42.
        EXPECT_EQ(std::vector<uint32_t>{42}, target.frames);
        EXPECT_TRUE(target.alpha.empty());
    }
}
