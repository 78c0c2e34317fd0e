/*
 * Checks the XML helper's rules for scalars, strings, vectors, colours, arrays and file
 * references, and how it picks a file to load. Many tests start from a recognisable value, import
 * into it and then see whether it was replaced, since keeping the old value is how the importers
 * treat missing or unusable input. Element functions return the element or null and attribute
 * functions return a bool, which reports presence rather than a usable value. The file reference
 * and loading tests change process-wide state, namely the table registry, an environment variable
 * and the update list, and undo it at the end.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "LinuxPaths.h"
#include "NPAssetFileTable.h"
#include "NPXmlHelper.h"
#include "TempDir.h"
#include "ValueTestSupport.h"
#include "v3oFile.h"

namespace {
// The text of the first child called `name` below `node`.
std::string TextOf(TiXmlNode* node, const char* name)
{
    TiXmlElement* element = node->FirstChildElement(name);
    // A missing element and an element without text give the same marker. The check on GetText
    // also matters because a std::string must not be built from a null pointer.
    return element && element->GetText() ? element->GetText() : std::string("<none>");
}

} // namespace

TEST(NPXmlHelper, NumbersAreWrittenInTheNumberFormat)
{
    TiXmlElement root("Root");
    struct Case
    {
        const char* name;
        // A stored function lets each row call the ExportValue overload for its own type; a shared
        // value field would convert the rows to one type.
        std::function<void(TiXmlElement*)> write;
        const char* text;
    };
    // Floats are written with six significant digits, so 1234567 is shortened to 1.23457e+06 and
    // does not read back exactly. The uint8_t row guards against 65 being written as the character
    // A.
    const Case cases[] = {
        {"f1", [](TiXmlElement* n) { NPXmlHelper::ExportValue(n, "f1", 0.1f); }, "0.1"},
        {"f2", [](TiXmlElement* n) { NPXmlHelper::ExportValue(n, "f2", 1234567.0f); }, "1.23457e+06"},
        {"f3", [](TiXmlElement* n) { NPXmlHelper::ExportValue(n, "f3", 0.5f); }, "0.5"},
        {"f4", [](TiXmlElement* n) { NPXmlHelper::ExportValue(n, "f4", 100.0f); }, "100"},
        {"f5", [](TiXmlElement* n) { NPXmlHelper::ExportValue(n, "f5", 0.00001f); }, "1e-05"},
        {"f6", [](TiXmlElement* n) { NPXmlHelper::ExportValue(n, "f6", -2.25f); }, "-2.25"},
        {"u8", [](TiXmlElement* n) { NPXmlHelper::ExportValue(n, "u8", uint8_t(65)); }, "65"},
        {"u16", [](TiXmlElement* n) { NPXmlHelper::ExportValue(n, "u16", uint16_t(65535)); }, "65535"},
        {"s16", [](TiXmlElement* n) { NPXmlHelper::ExportValue(n, "s16", int16_t(-7)); }, "-7"},
        {"s32", [](TiXmlElement* n) { NPXmlHelper::ExportValue(n, "s32", int32_t(-123456)); }, "-123456"},
        {"u32", [](TiXmlElement* n) { NPXmlHelper::ExportValue(n, "u32", 0xFFFFFFFFu); }, "4294967295"},
        {"t", [](TiXmlElement* n) { NPXmlHelper::ExportValue(n, "t", true); }, "True"},
        {"f", [](TiXmlElement* n) { NPXmlHelper::ExportValue(n, "f", false); }, "False"},
        {"s", [](TiXmlElement* n) { NPXmlHelper::ExportValue(n, "s", std::string("a b")); }, "a b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one root, so the elements accumulate and the order checks after the loop
        // can look at the first and last of them.
        c.write(&root);
        EXPECT_EQ(c.text, TextOf(&root, c.name));
    }
    // Elements are appended in call order.
    EXPECT_STREQ("f1", root.FirstChildElement()->Value());
    EXPECT_STREQ("s", root.LastChild()->Value());
}

TEST(NPXmlHelper, NumbersAreReadFromTheStartOfTheText)
{
    Doc d("<R><a>12abc</a><b> 42</b><c>abc</c><d>-5</d><e>1.5e3</e><f></f><g>70000</g></R>");
    // c, f and g start at values other than 0, which separates a field left alone from one that
    // was set to 0.
    int32_t a = 0, b = 0, c = 9, d32 = 0, f = 9;
    float e = 0.0f;
    int16_t g = 3;
    NPXmlHelper::ImportValue(d.Root(), "a", a);
    NPXmlHelper::ImportValue(d.Root(), "b", b);
    NPXmlHelper::ImportValue(d.Root(), "c", c);
    NPXmlHelper::ImportValue(d.Root(), "d", d32);
    NPXmlHelper::ImportValue(d.Root(), "e", e);
    NPXmlHelper::ImportValue(d.Root(), "f", f);
    NPXmlHelper::ImportValue(d.Root(), "g", g);
    EXPECT_EQ(12, a);
    EXPECT_EQ(42, b);
    EXPECT_EQ(9, c); // not a number: unchanged
    EXPECT_EQ(-5, d32);
    EXPECT_EQ(1500.0f, e);
    EXPECT_EQ(9, f); // no text: unchanged
    EXPECT_EQ(3, g); // does not fit 16 bits: unchanged
}

TEST(NPXmlHelper, EightBitValuesAreNumbersAndGiveZeroForText)
{
    Doc d("<R><a>65</a><b>abc</b><c>300</c><d/></R>");
    // The starting 1 shows that text without a number really writes 0 here, where the wider types
    // above keep their old value.
    uint8_t a = 1, b = 1, c = 1, dd = 7;
    NPXmlHelper::ImportValue(d.Root(), "a", a);
    NPXmlHelper::ImportValue(d.Root(), "b", b);
    NPXmlHelper::ImportValue(d.Root(), "c", c);
    NPXmlHelper::ImportValue(d.Root(), "d", dd);
    EXPECT_EQ(65, a);
    EXPECT_EQ(0, b);  // present but not a number
    // 300 is 256 + 44, and the low 8 bits remain. The 16-bit import above rejects a number that
    // does not fit, so the two widths follow different rules.
    EXPECT_EQ(44, c); // 300 truncated to 8 bits
    EXPECT_EQ(7, dd); // no text
}

TEST(NPXmlHelper, BoolWordsAndEverythingElse)
{
    struct Case
    {
        const char* text;
        bool start;
        bool expected;
    };
    // Each word is accepted in three spellings and other mixes of case are ignored, as is the
    // digit 1. Accepted words start from the opposite value to prove a write; Yes appears with
    // both starts to prove that it changes neither.
    const Case cases[] = {
        {"True", false, true},  {"true", false, true},  {"TRUE", false, true}, {"False", true, false},
        {"false", true, false}, {"FALSE", true, false}, {"Yes", false, false}, {"Yes", true, true},
        {"1", false, false},    {"tRUE", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The same text is placed in an attribute and in a child element, so both import paths are
        // held to one rule.
        const std::string xml = std::string("<R b=\"") + c.text + "\"><b>" + c.text + "</b></R>";
        Doc d(xml.c_str());
        bool element = c.start, attribute = c.start;
        NPXmlHelper::ImportValue(d.Root(), "b", element);
        NPXmlHelper::ImportAttri(d.Root(), "b", attribute);
        EXPECT_EQ(c.expected, element);
        EXPECT_EQ(c.expected, attribute);
    }
}

TEST(NPXmlHelper, MissingElementOrAttributeLeavesValues)
{
    Doc d("<R/>");
    bool b = true;
    uint32_t u = 5;
    float f = 1.5f;
    std::string s = "keep";
    std::wstring w = L"keep";
    NPVector2 v(1.0f, 2.0f);
    NPColor colour = NPColor::Golden;
    NPRect rect(1, 2, 3, 4);
    // Null is how a caller learns that the element was absent, since the value itself gives no
    // sign of it.
    EXPECT_EQ(nullptr, NPXmlHelper::ImportValue(d.Root(), "b", b));
    EXPECT_EQ(nullptr, NPXmlHelper::ImportValue(d.Root(), "u", u));
    EXPECT_EQ(nullptr, NPXmlHelper::ImportValue(d.Root(), "f", f));
    EXPECT_EQ(nullptr, NPXmlHelper::ImportValue(d.Root(), "s", s));
    EXPECT_EQ(nullptr, NPXmlHelper::ImportValue(d.Root(), "w", w));
    EXPECT_EQ(nullptr, NPXmlHelper::ImportValue(d.Root(), "v", v));
    EXPECT_EQ(nullptr, NPXmlHelper::ImportValue(d.Root(), "c", colour));
    EXPECT_EQ(nullptr, NPXmlHelper::ImportValue(d.Root(), "r", rect));
    EXPECT_FALSE(NPXmlHelper::ImportAttri(d.Root(), "u", u));
    EXPECT_FALSE(NPXmlHelper::ImportAttri(d.Root(), "s", s));
    // A null parent is accepted and treated like a missing element, so the result of one lookup
    // can be passed on to the next without a check.
    EXPECT_EQ(nullptr, NPXmlHelper::ImportValue(nullptr, "u", u));
    EXPECT_TRUE(b);
    EXPECT_EQ(5u, u);
    EXPECT_EQ(1.5f, f);
    EXPECT_EQ("keep", s);
    EXPECT_EQ(L"keep", w);
    EXPECT_EQ(NPVector2(1.0f, 2.0f), v);
    EXPECT_EQ(NPColor::Golden, colour);
    EXPECT_EQ(NPRect(1, 2, 3, 4), rect);
}

TEST(NPXmlHelper, EmptyNameMeansTheNodeItself)
{
    // The root has a child of its own name. Reading 17 and not 99 shows that an empty name selects
    // the node itself and does not search below it.
    Doc d("<R>17<R>99</R></R>");
    int32_t value = 0;
    EXPECT_EQ(d.Root(), NPXmlHelper::ImportValue(d.Root(), "", value));
    EXPECT_EQ(17, value);
    // Only the first child of that name counts.
    Doc twice("<R><a>1</a><a>2</a></R>");
    NPXmlHelper::ImportValue(twice.Root(), "a", value);
    EXPECT_EQ(1, value);
}

TEST(NPXmlHelper, WideTextSwapsSpacesForBars)
{
    TiXmlElement root("Root");
    // The text holds both a space and a bar because the swap loses the difference: a b|c is
    // written as a|b|c and comes back as a b c. Wide element text with a bar of its own therefore
    // does not survive a round trip.
    const std::wstring text = L"a b|c";
    NPXmlHelper::ExportValue(&root, "w", text);
    EXPECT_EQ("a|b|c", TextOf(&root, "w"));
    std::wstring back;
    NPXmlHelper::ImportValue(&root, "w", back);
    EXPECT_EQ(L"a b c", back);

    // As an attribute the text stays as it is.
    NPXmlHelper::ExportAttri(&root, "w", text);
    EXPECT_STREQ("a b|c", root.Attribute("w"));
    std::wstring attribute;
    ASSERT_TRUE(NPXmlHelper::ImportAttri(&root, "w", attribute));
    EXPECT_EQ(text, attribute);

    // Non-ASCII text travels as UTF-8.
    const std::wstring cjk(1, wchar_t(0x4E2D));
    // The character U+4E2D takes three bytes in UTF-8, which the expected literal spells out.
    NPXmlHelper::ExportValue(&root, "cjk", cjk);
    EXPECT_EQ("\xE4\xB8\xAD", TextOf(&root, "cjk"));
}

TEST(NPXmlHelper, VectorsReadTextThenAttributes)
{
    struct Case
    {
        const char* xml;
        NPVector2 expected;
    };
    // Attributes are applied after the text, one component at a time, so x=7 over 3,4 gives (7,
    // 4). A part of the text without a number counts as 0, but an attribute without one is
    // ignored, so the same bad input has different effects in the two places.
    const Case cases[] = {
        {"<v>3,4</v>", NPVector2(3.0f, 4.0f)},
        {"<v x=\"7\">3,4</v>", NPVector2(7.0f, 4.0f)},
        {"<v>3,4,5</v>", NPVector2(-1.0f, -1.0f)}, // three parts: unchanged
        {"<v y=\"2\"/>", NPVector2(-1.0f, 2.0f)},
        {"<v>a, 6</v>", NPVector2(0.0f, 6.0f)},          // a part without a number is 0
        {"<v x=\"abc\">3,4</v>", NPVector2(3.0f, 4.0f)}, // bad attribute: no change
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        Doc d(c.xml);
        // Minus one marks untouched components, because 0 is a value that bad text can produce.
        NPVector2 v = NPVector2::NegativeOne;
        NPXmlHelper::ImportValue(d.Root(), "", v);
        EXPECT_EQ(c.expected, v);
    }
    Doc d3("<v z=\"9\">1,2,3</v>");
    NPVector3 v3;
    NPXmlHelper::ImportValue(d3.Root(), "", v3);
    EXPECT_EQ(NPVector3(1.0f, 2.0f, 9.0f), v3);
    Doc two("<v>1,2</v>");
    NPVector3 unchanged(5.0f, 5.0f, 5.0f);
    // Two parts are not enough for a three-part vector, and nothing is filled in from them: x and
    // y keep their 5 as well.
    NPXmlHelper::ImportValue(two.Root(), "", unchanged);
    EXPECT_EQ(NPVector3(5.0f, 5.0f, 5.0f), unchanged);
}

TEST(NPXmlHelper, CompositeAttributeFormsRoundTrip)
{
    TiXmlElement root("Root");
    NPXmlHelper::ExportValue(&root, "v2", NPVector2(1.5f, -2.0f));
    NPXmlHelper::ExportValue(&root, "v3", NPVector3(1.0f, 2.0f, 3.0f));
    NPXmlHelper::ExportValue(&root, "c", NPColor(0.25f, 0.5f, 0.75f, 1.0f));
    NPXmlHelper::ExportValue(&root, "r", NPRect(-1, 2, 30, 40));

    TiXmlElement* colour = root.FirstChildElement("c");
    const TiXmlAttribute* first = colour->FirstAttribute();
    ASSERT_NE(nullptr, first);
    // Attribute order is checked through the list because lookup by name would hide a change in
    // the written form. NPColor takes its arguments as R, G, B, A, so alpha moves to the front in
    // the file.
    EXPECT_STREQ("A", first->Name()); // written A, R, G, B
    EXPECT_STREQ("R", first->Next()->Name());
    EXPECT_STREQ("0.25", colour->Attribute("R"));
    // LT holds the first rectangle argument and BM the fourth.
    EXPECT_STREQ("-1", root.FirstChildElement("r")->Attribute("LT"));
    EXPECT_STREQ("40", root.FirstChildElement("r")->Attribute("BM"));

    NPVector2 v2;
    NPVector3 v3;
    // R, G and B all differ from the values exported above, so each has to come from its
    // attribute.
    NPColor c = NPColor::Black;
    NPRect r;
    NPXmlHelper::ImportValue(&root, "v2", v2);
    NPXmlHelper::ImportValue(&root, "v3", v3);
    NPXmlHelper::ImportValue(&root, "c", c);
    NPXmlHelper::ImportValue(&root, "r", r);
    EXPECT_EQ(NPVector2(1.5f, -2.0f), v2);
    EXPECT_EQ(NPVector3(1.0f, 2.0f, 3.0f), v3);
    EXPECT_EQ(NPColor(0.25f, 0.5f, 0.75f, 1.0f), c);
    EXPECT_EQ(NPRect(-1, 2, 30, 40), r);

    // A colour element without attributes leaves the colour unchanged.
    Doc bare("<c/>");
    NPColor kept = NPColor::Orange;
    NPXmlHelper::ImportValue(bare.Root(), "", kept);
    EXPECT_EQ(NPColor::Orange, kept);
}

TEST(NPXmlHelper, AttributeScalarsRoundTrip)
{
    TiXmlElement node("N");
    NPXmlHelper::ExportAttri(&node, "b", true);
    NPXmlHelper::ExportAttri(&node, "u8", uint8_t(65));
    NPXmlHelper::ExportAttri(&node, "s16", int16_t(-3));
    NPXmlHelper::ExportAttri(&node, "u16", uint16_t(9));
    NPXmlHelper::ExportAttri(&node, "s32", int32_t(-40));
    // The value is above the signed 32-bit limit of 2147483647, so this fails if the number passes
    // through a signed type on the way out or back.
    NPXmlHelper::ExportAttri(&node, "u32", 4000000000u);
    NPXmlHelper::ExportAttri(&node, "f", 0.1f);
    NPXmlHelper::ExportAttri(&node, "s", std::string("text"));
    EXPECT_STREQ("True", node.Attribute("b"));
    EXPECT_STREQ("65", node.Attribute("u8"));
    EXPECT_STREQ("0.1", node.Attribute("f"));

    bool b = false;
    uint8_t u8 = 0;
    int16_t s16 = 0;
    uint16_t u16 = 0;
    int32_t s32 = 0;
    uint32_t u32 = 0;
    float f = 0.0f;
    std::string s;
    EXPECT_TRUE(NPXmlHelper::ImportAttri(&node, "b", b));
    EXPECT_TRUE(NPXmlHelper::ImportAttri(&node, "u8", u8));
    EXPECT_TRUE(NPXmlHelper::ImportAttri(&node, "s16", s16));
    EXPECT_TRUE(NPXmlHelper::ImportAttri(&node, "u16", u16));
    EXPECT_TRUE(NPXmlHelper::ImportAttri(&node, "s32", s32));
    EXPECT_TRUE(NPXmlHelper::ImportAttri(&node, "u32", u32));
    EXPECT_TRUE(NPXmlHelper::ImportAttri(&node, "f", f));
    EXPECT_TRUE(NPXmlHelper::ImportAttri(&node, "s", s));
    EXPECT_TRUE(b);
    EXPECT_EQ(65, u8);
    EXPECT_EQ(-3, s16);
    EXPECT_EQ(9, u16);
    EXPECT_EQ(-40, s32);
    EXPECT_EQ(4000000000u, u32);
    // Exact comparison works because the written text 0.1 parses to the same float as 0.1f. It
    // would not hold for a float that needs more than six digits.
    EXPECT_EQ(0.1f, f);
    EXPECT_EQ("text", s);
}

TEST(NPXmlHelper, ArraysUseARootContainer)
{
    TiXmlElement root("Root");
    // For an empty array the null return means that no container was made, so a caller must not
    // use the result unchecked.
    EXPECT_EQ(nullptr, NPXmlHelper::ExportArray(&root, "Alpha", std::vector<float>{}));
    EXPECT_EQ(nullptr, root.FirstChild()); // nothing written for an empty array

    // The container takes the array's name with Root added, and each item inside it carries the
    // plain name.
    NPXmlHelper::ExportArray(&root, "Frame", std::vector<uint32_t>{0, 10});
    TiXmlElement* container = root.FirstChildElement("FrameRoot");
    ASSERT_NE(nullptr, container);
    EXPECT_STREQ("0", container->FirstChildElement("Frame")->GetText());
    EXPECT_STREQ("10", container->LastChild()->ToElement()->GetText());

    std::vector<uint32_t> frames{99};
    NPXmlHelper::ImportArray(&root, "Frame", frames);
    // Import appends and does not replace: 99 stays in front of the two values read. A caller that
    // wants just the file's values has to clear the array first.
    EXPECT_EQ((std::vector<uint32_t>{99, 0, 10}), frames);

    // A missing container leaves the array as it was.
    std::vector<NPColor> colours{NPColor::Red};
    EXPECT_EQ(nullptr, NPXmlHelper::ImportArray(&root, "Color", colours));
    EXPECT_EQ(std::vector<NPColor>{NPColor::Red}, colours);
}

TEST(NPXmlHelper, ArrayScratchResetsOnlyForVectorsAndColours)
{
    // The containers mix full, partial and empty items. An empty item still adds an entry, so what
    // that entry holds depends on whether the working value is reset between items.
    Doc d("<R>"
          "<ColorRoot><Color R=\"0\"/><Any/></ColorRoot>"
          "<ScaleRoot><Scale x=\"2\" y=\"3\"/><Scale x=\"4\"/></ScaleRoot>"
          "<AlphaRoot><Alpha>0.5</Alpha><Alpha/><Other>1</Other></AlphaRoot>"
          "<FrameRoot><Frame/><Frame>5</Frame><Frame/></FrameRoot>"
          "<AngleRoot><Angle z=\"1\"/><Angle/></AngleRoot>"
          "</R>");
    std::vector<NPColor> colours;
    std::vector<NPVector2> scales;
    std::vector<float> alphas;
    std::vector<uint32_t> frames;
    std::vector<NPVector3> angles;
    NPXmlHelper::ImportArray(d.Root(), "Color", colours);
    NPXmlHelper::ImportArray(d.Root(), "Scale", scales);
    NPXmlHelper::ImportArray(d.Root(), "Alpha", alphas);
    NPXmlHelper::ImportArray(d.Root(), "Frame", frames);
    NPXmlHelper::ImportArray(d.Root(), "Angle", angles);
    // The second item has no attributes and is white, not (0, 1, 1, 1), so the colour is reset
    // before each item.
    EXPECT_EQ((std::vector<NPColor>{NPColor(0, 1, 1, 1), NPColor(1, 1, 1, 1)}), colours);
    // y of the second item is 0 and not the 3 before it, so vectors start afresh as well.
    EXPECT_EQ((std::vector<NPVector2>{NPVector2(2, 3), NPVector2(4, 0)}), scales);
    // Numbers are not reset: the empty second item repeats 0.5.
    EXPECT_EQ((std::vector<float>{0.5f, 0.5f, 1.0f}), alphas); // item names do not matter
    EXPECT_EQ((std::vector<uint32_t>{0, 5, 5}), frames);       // first empty item is 0
    EXPECT_EQ((std::vector<NPVector3>{NPVector3(0, 0, 1), NPVector3(0, 0, 0)}), angles);
}

TEST(NPXmlHelper, FileReferencesAreGuidAttributes)
{
    FakeTable actors;
    // The GUID 22 is listed twice to show that writing an index and reading it back need not give
    // the same index.
    actors.guids = {11, 22, 22};
    NPAssetFileTable::Set(NPAssetFileTable::Actor, &actors);
    TiXmlElement node("N");
    // Index 2 is written as its GUID, 22. The import below searches from the front and stops at
    // index 1.
    NPXmlHelper::ExportActor(&node, "a", 2);
    NPXmlHelper::ExportActor(&node, "none", NPXmlHelper::NO_FILE);
    EXPECT_STREQ("22", node.Attribute("a"));
    // NO_FILE has no table entry and is written as the largest 32-bit number.
    EXPECT_STREQ("4294967295", node.Attribute("none"));

    uint32_t index = 7;
    EXPECT_TRUE(NPXmlHelper::ImportActor(&node, "a", index));
    EXPECT_EQ(1u, index); // first entry with that GUID
    node.SetAttribute("unknown", "33");
    // True means that the attribute was there. GUID 33 is not in the table, so callers have to
    // compare the index with NO_FILE as well.
    EXPECT_TRUE(NPXmlHelper::ImportActor(&node, "unknown", index));
    EXPECT_EQ(NPXmlHelper::NO_FILE, index);
    index = 7;
    EXPECT_FALSE(NPXmlHelper::ImportActor(&node, "absent", index));
    // An absent attribute leaves the index alone, unlike an unknown GUID, which sets it to
    // NO_FILE.
    EXPECT_EQ(7u, index);
    // Image references look in the image table, which is not registered.
    EXPECT_TRUE(NPXmlHelper::ImportImage(&node, "a", index));
    EXPECT_EQ(NPXmlHelper::NO_FILE, index);
    // The table is a local object, so its address must not stay registered after the test.
    NPAssetFileTable::Set(NPAssetFileTable::Actor, nullptr);
}

TEST(NPXmlHelper, LoadFilePrefersTheUpdateFolderCopy)
{
    TempDir bundle;
    const char* oldBundle = std::getenv("LUMORA_BUNDLE");
    // The value is copied before setenv runs, since changing the variable may invalidate the
    // pointer from getenv. After that the pointer serves just to tell whether the variable was set
    // at all.
    const std::string savedBundle = oldBundle ? oldBundle : "";
    setenv("LUMORA_BUNDLE", bundle.Path().c_str(), 1);

    // a.xml also gets an update copy below, while b.xml exists in the bundle alone. Their texts
    // name their source, so each load shows which copy was chosen.
    bundle.WriteFile("UI/a.xml", "<A>bundle</A>");
    bundle.WriteFile("UI/b.xml", "<B>bundle</B>");
    bundle.WriteFile("UI/bad.xml", "<A>unclosed");
    const std::string upgrade = LinuxPaths::Join(TestUserDir(), "Library/Caches/Upgrade");
    // The UI folder and the Upgrade folder above it must both exist before the files are opened
    // for writing.
    ASSERT_TRUE(LinuxPaths::MakeDirs(upgrade + "/UI"));
    TempDir scratch;
    {
        FILE* f = std::fopen((upgrade + "/UI/a.xml").c_str(), "wb");
        std::fputs("<A>update</A>", f);
        std::fclose(f);
        f = std::fopen((upgrade + "/Upgrade.list").c_str(), "wb");
        // The list names the updated file by the same relative path that LoadFile receives.
        std::fputs("UI/a.xml\n", f);
        std::fclose(f);
    }
    // The reload comes after the list and the file are written and before the first load, so that
    // the new entry is known by then.
    v3oFileReloadUpdateList();

    TiXmlDocument doc;
    ASSERT_TRUE(NPXmlHelper::LoadFile(doc, "UI/a.xml"));
    EXPECT_STREQ("update", doc.RootElement()->GetText());
    // The same document is used again, so this load must also replace the content of the previous
    // one; otherwise the root would still read update.
    ASSERT_TRUE(NPXmlHelper::LoadFile(doc, "UI/b.xml"));
    EXPECT_STREQ("bundle", doc.RootElement()->GetText());
    EXPECT_FALSE(NPXmlHelper::LoadFile(doc, "UI/missing.xml"));
    // The file exists but its element is never closed, so a parse error is reported with the same
    // false as a missing file.
    EXPECT_FALSE(NPXmlHelper::LoadFile(doc, "UI/bad.xml"));

    // The list lies below the test user directory and not in the temporary bundle, so it is
    // removed explicitly. A later reload would otherwise find the entry for UI/a.xml again.
    std::remove((upgrade + "/Upgrade.list").c_str());
    v3oFileShutDown();
    // A variable that was unset before is unset again, because an empty value is not the same as
    // no value to code that tests getenv for null.
    if (oldBundle)
        setenv("LUMORA_BUNDLE", savedBundle.c_str(), 1);
    else
        unsetenv("LUMORA_BUNDLE");
}
