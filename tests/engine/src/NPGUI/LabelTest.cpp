/*
 * Exercises the text label control: which per-language style entry it picks, how its real font
 * size and colours come about, and how text, key and styles survive XML, binary, template and
 * clone paths. Most tests set members directly, then read the result through the label's getters,
 * so NPConfig globals such as mGlobalLang and mGUIDesktop decide results as much as the label
 * does. The render tests put labels on a real desktop and compare the drawn quads with separately
 * measured text. The last test starts the whole library once for each load form and looks up a
 * shipped template.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "../NPFont/FontFixture.h"
#include "GUITestSupport.h"
#include "NPBinHelper.h"
#include "NPGUIClassTable.h"
#include "NPGUIKey.h"
#include "NPGUILabel.h"
#include "NPGUILanguage.h"
#include "NPGUILib.h"

namespace {

// The factory's owner is released and the raw pointer wrapped again at once, so the label has one
// owner throughout. The static_cast checks nothing at run time and relies on this factory making
// an NPGUILabel.
NPOwned<NPGUILabel> MakeLabel()
{
    return NPOwned<NPGUILabel>(static_cast<NPGUILabel*>(NPGUILabel::NewControl().release()));
}

// Parses `xml` and loads its root element's properties into the label.
void LoadXml(NPGUILabel& label, const std::string& xml)
{
    // The parsed elements belong to this document and go away on return, so tests look at the
    // label afterwards and not at the elements.
    TiXmlDocument doc;
    doc.Parse(xml.c_str());
    // A failed ASSERT leaves only this helper. The calling test goes on with a label that has
    // loaded nothing, so its later checks may fail as well.
    ASSERT_NE(doc.RootElement(), nullptr) << xml;
    label.LoadXmlProperty(doc.RootElement());
}

// Fields other than the flag and the width keep their defaults, so a test can tell an entry made
// here from one filled in by the label.
NPFontDraw Stroked(uint32_t flag, uint32_t width)
{
    NPFontDraw d;
    d.drawFlag = flag;
    d.strokeWidth = width;
    return d;
}

class LabelTest : public GUITest
{
protected:
    void TearDown() override
    {
        // The language table and the control factories are global and only some tests fill them.
        // Clearing both after each test keeps one test's table or factories out of the next.
        NPGUILanguage::ShutDown();
        NPGUIControl::ClearControlFactories();
        GUITest::TearDown();
    }
};

TEST_F(LabelTest, LanguageBeyondOneEntryListsUsesEntryZero)
{
    auto label = MakeLabel();
    NPFontDraw red;
    red.normalColor = NPColor(1, 0, 0, 1);
    label->m_TextBackDrawList[0] = red;
    label->m_TextFontInfoList[0] = NPFontInfo(0, 30);
    // The lists hold one entry, so languages 1 and 3 have none of their own and the getters must
    // fall back to entry 0 instead of reading past the end.
    for (uint32_t lang : {1u, 3u}) {
        NPConfig::mGlobalLang = lang;
        EXPECT_EQ(label->GetTextBackDraw().normalColor, red.normalColor) << lang;
        EXPECT_EQ(label->GetTextFontInfo().size, 30) << lang;
        EXPECT_EQ(label->GetTextFontUnit(), label->m_TextFontUnitList[0]) << lang;
    }
    NPConfig::mGlobalLang = 0;
}

TEST_F(LabelTest, SetTextBackDrawGrowsTheListToTheLanguageWithDefaults)
{
    auto label = MakeLabel();
    NPConfig::mGlobalLang = 3;
    const NPFontDraw stroked = Stroked(2, 3);
    label->SetTextBackDraw(stroked);
    // Language 3 needs index 3, so the list grows from one entry to four. Entries 1 and 2 exist
    // only to fill the gap and must hold defaults; the loop skips entry 0, which was there before.
    ASSERT_EQ(label->m_TextBackDrawList.size(), 4u);
    for (size_t i = 1; i < 3; ++i)
        EXPECT_EQ(label->m_TextBackDrawList[i].strokeWidth, NPFontDraw::Default.strokeWidth) << i;
    EXPECT_EQ(label->m_TextBackDrawList[3].strokeWidth, 3u);
    EXPECT_EQ(label->GetTextBackDraw().drawFlag, 2u);
    EXPECT_TRUE(label->WasRedrawPending());
    // Back in language 0 the getter reads entry 0 again, which shows that the setter wrote to the
    // current language's entry alone.
    NPConfig::mGlobalLang = 0;
    EXPECT_EQ(label->GetTextBackDraw().drawFlag, NPFontDraw::Default.drawFlag);
}

TEST_F(LabelTest, RealFontStyleIsTheStrokeWidthOnlyWithTheStrokeFlag)
{
    // Only the bit of value 2 turns the width into an outline. Flag 3 contains it, so width 4
    // gives outline 4; flag 1 does not, so width 2 gives 0. With the bit set and width 0 the
    // outline is still 0.
    const struct
    {
        uint32_t flag;
        uint32_t width;
        int32_t style;
    } cases[] = {{2, 2, 2}, {0, 2, 0}, {3, 4, 4}, {1, 2, 0}, {2, 0, 0}};
    for (const auto& c : cases) {
        auto label = MakeLabel();
        label->SetTextBackDraw(Stroked(c.flag, c.width));
        EXPECT_EQ(label->GetRealFontInfo().outline, c.style) << c.flag << " " << c.width;
    }
}

TEST_F(LabelTest, RealFontSizeComesFromTheFontUnit)
{
    auto label = MakeLabel();
    // The default unit is the default font size against the desktop height.
    EXPECT_EQ(label->GetRealFontInfo().size, NPFontInfo::kDefaultSize);
    // The first number scales with the desktop height and the second is added in pixels. The size
    // held in the font info list is not changed here, yet the real size moves to 34.
    label->m_TextFontUnitList[0] = NPGUIUnit(0.05f, 2.0f); // 0.05 * 640 + 2
    EXPECT_EQ(label->GetRealFontInfo().size, 34);
}

TEST_F(LabelTest, RealFontSizeFollowsTheDesktopHeightOrTheAdaptedShortSide)
{
    // Without the adapter the unit is measured against the desktop height,
    // also on a tall desktop; with it, against the short side of the
    // original aspect fitted into the desktop.
    const struct
    {
        // Row one would give 34 if the short side were used, so 50 proves the height is. In row
        // two, 640 x 960 fits into 640 x 1280 at scale min(1, 1.33) = 1, which leaves a short side
        // of 640; the plain desktop height would give 0.05 * 1280 + 2 = 66.
        NPVector2 desktop;
        NPVector2 original;
        int adapter;
        int32_t size;
    } cases[] = {
        {NPVector2(640, 960), NPVector2(640, 960), 0, 50},  // 0.05 * 960 + 2
        {NPVector2(640, 1280), NPVector2(640, 960), 1, 34}, // 0.05 * 640 + 2
    };
    for (const auto& c : cases) {
        NPConfig::mGUIDesktop = c.desktop;
        NPConfig::mOriDesktop = c.original;
        NPConfig::mGUIAdapter = c.adapter;
        auto label = MakeLabel();
        label->m_TextFontUnitList[0] = NPGUIUnit(0.05f, 2.0f);
        EXPECT_EQ(label->GetRealFontInfo().size, c.size) << c.desktop.x << "x" << c.desktop.y << " " << c.adapter;
    }
}

TEST_F(LabelTest, RealFontSizeFromAWildUnitStaysInRange)
{
    const struct
    {
        // Converting a NaN or an out-of-range float to an integer is undefined in C++, so the
        // limits have to apply before the conversion. NaN also compares false with every number,
        // which is why it has its own row: it must end at 0, as a negative size does.
        NPGUIUnit unit;
        int32_t size;
    } cases[] = {
        {NPGUIUnit(0.0f, -5.0f), 0},
        {NPGUIUnit(1e30f, 0.0f), NPGUILabel::kMaxFontSize},
        {NPGUIUnit(0.0f, std::numeric_limits<float>::quiet_NaN()), 0},
        {NPGUIUnit(0.0f, 2000.0f), NPGUILabel::kMaxFontSize},
    };
    for (const auto& c : cases) {
        auto label = MakeLabel();
        label->m_TextFontUnitList[0] = c.unit;
        EXPECT_EQ(label->GetRealFontInfo().size, c.size) << c.unit.k << " " << c.unit.b;
    }
}

TEST_F(LabelTest, RealDrawStyleIsTintedByTheRenderColour)
{
    NPGUIControl* parent = Desktop().AddChild(NPGUIPanel::NewControl(), true);
    parent->m_fAlpha = 0.5f;
    NPGUILabel* label = static_cast<NPGUILabel*>(parent->AddChild(NPGUILabel::NewControl(), true));
    label->m_Color = NPColor(1.0f, 0.5f, 1.0f, 1.0f);
    // The parent's alpha and the label's colour are set directly on the members, so the render
    // colour has to be recalculated before the draw style is read.
    label->RecalcRecur();
    const NPFontDraw draw = label->GetRealFontDraw();
    EXPECT_FLOAT_EQ(draw.normalColor.g, 0.5f);
    // The label's own alpha 1.0 times the parent's 0.5 gives 0.5. The same factor must reach the
    // shadow and the stroke, or they would stay solid while the letters fade.
    EXPECT_FLOAT_EQ(draw.normalColor.a, 0.5f);
    EXPECT_FLOAT_EQ(draw.shadowColor.a, 0.5f);
    EXPECT_FLOAT_EQ(draw.strokeColor.a, 0.5f);
}

// Counts the change notifications and passes each one on to NPGUILabel, so the label still reacts
// as it would without the counter.
struct CountingLabel : public NPGUILabel
{
    void OnTextChanged(NPGUIEventArgs& args) override
    {
        ++changes;
        EXPECT_EQ(args.sender, this);
        NPGUILabel::OnTextChanged(args);
    }
    int changes = 0;
};

TEST_F(LabelTest, SetTextKeepsTheKeyForTheSameTextAndClearsItForAnother)
{
    CountingLabel label;
    // Writing the members directly goes round SetTextA, so the count stays at 0 and the key stays
    // set before the first call.
    label.m_strText = L"Grüße";
    label.m_strTextKey = "greeting";
    // The narrow text is compared after conversion to wide characters. An equal text is no change:
    // no event is sent and the key survives.
    label.SetTextA("Grüße");
    EXPECT_EQ(label.changes, 0);
    EXPECT_EQ(label.m_strTextKey, "greeting");
    // A different literal text cuts the tie to the language table. If the key stayed, the next
    // RetextRecur would replace "Hallo" with the keyed text.
    label.SetTextA("Hallo");
    EXPECT_EQ(label.changes, 1);
    EXPECT_TRUE(label.m_strTextKey.empty());
    EXPECT_EQ(label.m_strText, L"Hallo");
    EXPECT_EQ(label.GetTextA(), "Hallo");
}

TEST_F(LabelTest, RetextTakesTheKeyedTextOfTheCurrentLanguage)
{
    // The process id in the name keeps test processes running at the same time out of each other's
    // directory.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("lumora-label-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // Init reads it.
    std::ofstream(dir / "Language.csv") << "key,number,en,de\nhello,7,Hi,Hallo\n";
    NPConfig::mGUILanguagePath = dir.string() + "/";
    NPGUILanguage::Init();
    // The table is in memory by now, so the directory can go. Removing it before the ASSERT means
    // that a failed load leaves no files behind.
    std::filesystem::remove_all(dir);
    ASSERT_NE(NPGUILanguage::GetInstance(), nullptr);

    auto keyed = MakeLabel();
    keyed->m_strTextKey = "hello";
    auto plain = MakeLabel();
    plain->m_strText = L"fixed";
    keyed->RetextRecur();
    plain->RetextRecur();
    EXPECT_EQ(keyed->m_strText, L"Hi");
    NPConfig::mGlobalLang = 1;
    // The keyed text is fetched when RetextRecur runs, so a change of language needs another call.
    // The label without a key goes through the same calls and must keep its fixed text.
    keyed->RetextRecur();
    plain->RetextRecur();
    EXPECT_EQ(keyed->m_strText, L"Hallo");
    EXPECT_EQ(plain->m_strText, L"fixed");
}

TEST_F(LabelTest, XmlListWithoutChildrenKeepsOneDefaultEntry)
{
    auto label = MakeLabel();
    // Covers both ways of writing an empty list, the self-closing tag and the open and close pair.
    // Each list must still end with one entry, because entry 0 is the fallback for languages
    // without their own.
    LoadXml(*label, "<NPGUILabel Name=\"l\"><TextBackDrawList/><TextFontInfoList></TextFontInfoList>"
                    "<TextFontUnitList/></NPGUILabel>");
    ASSERT_EQ(label->m_TextBackDrawList.size(), 1u);
    ASSERT_EQ(label->m_TextFontInfoList.size(), 1u);
    ASSERT_EQ(label->m_TextFontUnitList.size(), 1u);
    EXPECT_EQ(label->GetTextFontInfo().size, NPFontInfo::Default.size);
    EXPECT_EQ(label->GetTextFontUnit(), NPGUILabel::DefaultFontUnit());
}

TEST_F(LabelTest, XmlListReplacesTheListAndTheSingleElementOnlyEntryZero)
{
    auto label = MakeLabel();
    // Three entries with other values stand here first, so appending to the old list or
    // overwriting only part of it would show in the size or the flags.
    label->m_TextBackDrawList.assign(3, Stroked(2, 9));
    LoadXml(*label, "<NPGUILabel Name=\"l\"><Text>Hi|there</Text><TextAlign>8</TextAlign><TextSL>False</TextSL>"
                    "<TextBackDrawList><TextBackDraw DrawFlag=\"1\"/><Other DrawFlag=\"2\"/></TextBackDrawList>"
                    "<TextFontInfo face=\"0\" size=\"20\" outline=\"0\" artfile=\"0\"/></NPGUILabel>");
    ASSERT_EQ(label->m_TextBackDrawList.size(), 2u);
    // The child called Other became entry 1, so the entries of a list are taken by position and
    // not by element name.
    EXPECT_EQ(label->m_TextBackDrawList[0].drawFlag, 1u);
    EXPECT_EQ(label->m_TextBackDrawList[1].drawFlag, 2u);
    ASSERT_EQ(label->m_TextFontInfoList.size(), 1u);
    EXPECT_EQ(label->m_TextFontInfoList[0].size, 20);
    // The bar in the XML text stands for a space and is turned into one on loading.
    EXPECT_EQ(label->m_strText, L"Hi there");
    EXPECT_EQ(label->m_uTextAlign, 8);
    EXPECT_FALSE(label->m_bTextSL);
}

TEST_F(LabelTest, XmlFormRoundTripsEveryMember)
{
    auto label = MakeLabel();
    label->SetName("l");
    label->m_strText = L"two words";
    label->m_strTextKey = "key";
    label->m_bTextSL = false;
    label->m_uTextAlign = 5;
    // The three lists get different lengths, 2, 3 and 1, so that a list saved or loaded under
    // another one's name shows up in the sizes.
    label->m_TextBackDrawList = {Stroked(2, 2), Stroked(0, 1)};
    label->m_TextFontInfoList = {NPFontInfo(1, 14), NPFontInfo(0, 16), NPFontInfo(0, 18, 0, 2)};
    label->m_TextFontUnitList = {NPGUIUnit(0.0f, 15.0f)};
    TiXmlElement root("NPGUILabel");
    label->SaveXmlProperty(&root);
    EXPECT_EQ(root.FirstChildElement(NPGUIKey::TextBackDraw), nullptr); // only the list form is written

    auto copy = MakeLabel();
    // The copy loads straight from the element tree that was just filled. Printing to text and
    // parsing it again are not part of this test.
    copy->LoadXmlProperty(&root);
    EXPECT_EQ(copy->m_strText, label->m_strText);
    EXPECT_EQ(copy->m_strTextKey, "key");
    EXPECT_FALSE(copy->m_bTextSL);
    EXPECT_EQ(copy->m_uTextAlign, 5);
    ASSERT_EQ(copy->m_TextBackDrawList.size(), 2u);
    EXPECT_EQ(copy->m_TextBackDrawList[0].strokeWidth, 2u);
    ASSERT_EQ(copy->m_TextFontInfoList.size(), 3u);
    EXPECT_EQ(copy->m_TextFontInfoList[2].artfile, 2u);
    EXPECT_EQ(copy->m_TextFontUnitList, label->m_TextFontUnitList);
}

TEST_F(LabelTest, BinaryFormRoundTripsAndDamagedStreamsFail)
{
    auto label = MakeLabel();
    label->SetName("l");
    label->m_strText = L"Grüße";
    label->m_strTextKey = "key";
    label->m_uTextAlign = 4;
    label->m_TextBackDrawList = {Stroked(2, 2), Stroked(0, 1)};
    label->m_TextFontUnitList = {NPGUIUnit(0.0f, 15.0f), NPGUIUnit(0.1f, 0.0f)};
    StringStream out;
    label->SaveBinProperty(out);

    auto copy = MakeLabel();
    StringStream in(out.Bytes());
    ASSERT_TRUE(copy->LoadBinProperty(in));
    EXPECT_EQ(copy->m_strText, L"Grüße");
    EXPECT_EQ(copy->m_strTextKey, "key");
    EXPECT_EQ(copy->m_uTextAlign, 4);
    ASSERT_EQ(copy->m_TextBackDrawList.size(), 2u);
    EXPECT_EQ(copy->m_TextBackDrawList[0].drawFlag, 2u);
    EXPECT_EQ(copy->m_TextFontUnitList, label->m_TextFontUnitList);

    // Cuts the stream at every seventh byte, starting with an empty one and staying short of the
    // full length. Each cut must be reported as a failure, yet leave every list with an entry so
    // that the getters still have entry 0 to read.
    for (size_t cut = 0; cut < out.Bytes().size(); cut += 7) {
        auto damaged = MakeLabel();
        StringStream shortStream(out.Bytes().substr(0, cut));
        EXPECT_FALSE(damaged->LoadBinProperty(shortStream)) << cut;
        EXPECT_FALSE(damaged->m_TextBackDrawList.empty());
        EXPECT_FALSE(damaged->m_TextFontInfoList.empty());
        EXPECT_FALSE(damaged->m_TextFontUnitList.empty());
    }
}

TEST_F(LabelTest, BinaryListCountsOfZeroKeepOneEntryAndHugeCountsStopAtTheEnd)
{
    // The label's own part after the control base, built by hand.
    auto base = MakeLabel();
    StringStream head;
    // The qualified name turns off virtual dispatch, so only the control base's part is written. A
    // plain call would add the label's own part, which the next lines build by hand.
    static_cast<NPGUIControl&>(*base).NPGUIControl::SaveBinProperty(head);
    // Text, key, the TextSL switch and the alignment follow in the order the loader reads them.
    // The explicit types matter because they choose how each value is written.
    NPBinHelper::ExportValue(head, std::wstring(L"t"));
    NPBinHelper::ExportValue(head, std::string());
    NPBinHelper::ExportValue(head, true);
    NPBinHelper::ExportValue(head, static_cast<uint8_t>(0));

    StringStream zeros(head.Bytes());
    // One zero count for each of the three lists. The stream is complete, so loading succeeds, but
    // each list keeps an entry.
    for (int i = 0; i < 3; ++i)
        NPBinHelper::ExportValue(zeros, static_cast<uint32_t>(0));
    auto label = MakeLabel();
    StringStream in(zeros.Bytes());
    ASSERT_TRUE(label->LoadBinProperty(in));
    EXPECT_EQ(label->m_TextBackDrawList.size(), 1u);
    EXPECT_EQ(label->m_TextFontInfoList.size(), 1u);
    EXPECT_EQ(label->m_TextFontUnitList.size(), 1u);

    StringStream huge(head.Bytes());
    // The count promises 4294967295 entries and a single one follows. The loader must fail when
    // the bytes run out, and the list must end with one entry and not with the promised number.
    NPBinHelper::ExportValue(huge, 0xFFFFFFFFu);
    NPBinHelper::ExportValue(huge, static_cast<NPFontDrawForm>(NPFontDraw::Default));
    auto damaged = MakeLabel();
    StringStream hugeIn(huge.Bytes());
    EXPECT_FALSE(damaged->LoadBinProperty(hugeIn));
    EXPECT_EQ(damaged->m_TextBackDrawList.size(), 1u);
}

TEST_F(LabelTest, TemplateLinkedLabelTakesItsStyleFromTheTemplateOnly)
{
    NPGUIClassTable::RegisterFactories();
    auto proto = MakeLabel();
    proto->SetName("Title");
    proto->m_uTextAlign = 4;
    proto->m_TextBackDrawList = {Stroked(2, 2)};
    ASSERT_NE(proto->AddTemplate(), nullptr);
    EXPECT_EQ(proto->AddTemplate(), nullptr); // the name is taken

    auto label = MakeLabel();
    // The XML asks for alignment 8 and two draw styles, while the template has alignment 4 and one
    // style. Text and key are the label's own and load as written; the style elements are ignored.
    LoadXml(*label, "<NPGUILabel Name=\"t\" TemplateLink=\"True\" TemplateLinkCtrl=\"Title\">"
                    "<Text>Linked</Text><TextKey>k</TextKey><TextAlign>8</TextAlign>"
                    "<TextBackDrawList><TextBackDraw DrawFlag=\"0\"/><TextBackDraw/></TextBackDrawList></NPGUILabel>");
    EXPECT_EQ(label->m_strText, L"Linked");
    EXPECT_EQ(label->m_strTextKey, "k");
    EXPECT_EQ(label->m_uTextAlign, 4);
    ASSERT_EQ(label->m_TextBackDrawList.size(), 1u);
    EXPECT_EQ(label->m_TextBackDrawList[0].strokeWidth, 2u);

    // Saving follows the same split: text and key are written, style elements are left out because
    // the template supplies them.
    TiXmlElement saved("NPGUILabel");
    label->SaveXmlProperty(&saved);
    EXPECT_NE(saved.FirstChildElement(NPGUIKey::Text), nullptr);
    EXPECT_NE(saved.FirstChildElement(NPGUIKey::TextKey), nullptr);
    EXPECT_EQ(saved.FirstChildElement(NPGUIKey::TextAlign), nullptr);
    EXPECT_EQ(saved.FirstChildElement(NPGUIKey::TextBackDrawList), nullptr);
    // Templates sit in a list shared by the whole class. Emptying it frees the name "Title" for
    // later tests.
    NPGUILabel::sDelTemplateList();
}

TEST_F(LabelTest, CloneCopiesTextAndStyles)
{
    NPGUIClassTable::RegisterFactories();
    auto label = MakeLabel();
    label->m_strText = L"copy me";
    label->m_strTextKey = "k";
    label->m_uTextAlign = 7;
    label->m_TextFontInfoList = {NPFontInfo(0, 10), NPFontInfo(0, 11)};
    NPGUIControlOwned copy = label->Clone();
    // The checked cast proves that the clone is a label and not just a plain control; any other
    // class would give null here.
    auto* c = NPObjectRef::DynamicCast<NPGUILabel>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->m_strText, L"copy me");
    EXPECT_EQ(c->m_strTextKey, "k");
    EXPECT_EQ(c->m_uTextAlign, 7);
    EXPECT_EQ(c->m_TextFontInfoList.size(), 2u);
}

TEST_F(LabelTest, WindowTitleAndTextRolesResolveToLabels)
{
    NPGUIClassTable::RegisterFactories();
    TiXmlDocument doc;
    // HideCtrl names a control that does exist, so its null result below comes from the type check
    // and not from a failed search by name.
    doc.Parse("<NPGUIWindow Name=\"w\"><HeadCtrl>Title</HeadCtrl><TextCtrl>Body</TextCtrl><HideCtrl>Title</HideCtrl>"
              "<Children><NPGUILabel Name=\"Title\"/><NPGUIPanel Name=\"Body\"/></Children></NPGUIWindow>");
    auto window = NPMakeOwned<NPGUIWindow>();
    window->LoadXmlProperty(doc.RootElement());
    // The properties carry only the names of the roles and the children bring the controls, so the
    // getters are asked after both are loaded.
    window->LoadXmlChildren(doc.RootElement());
    NPGUIControl* title = window->RecChildByName("Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(window->GetHeadCtrl(), title);
    EXPECT_EQ(window->GetTextCtrl(), nullptr); // a panel is not a label
    EXPECT_EQ(window->GetHideCtrl(), nullptr); // a label is not a button
}

// Drawing, on headless GL with the fixture's fonts: art font 0 draws every
// glyph as a full 10 x 12 quad, so the drawn quads span exactly the
// measured text.
class LabelRender : public FontFixture
{
protected:
    LabelRender() : FontFixture(256, 128) {}
    void SetUp() override
    {
        FontFixture::SetUp();
        // Both sizes match the 256 x 128 given to the font fixture and the adapter is off, so
        // positions given to PlaceControl are screen pixels.
        NPConfig::mGUIDesktop = NPVector2(256, 128);
        NPConfig::mOriDesktop = NPVector2(256, 128);
        NPConfig::mGUIAdapter = 0;
        NPGUIDesktop::Init();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order: the desktop and its labels go before the font fixture
        // they were built on.
        NPGUIDesktop::ShutDown();
        FontFixture::TearDown();
    }
    // The desktop owns the returned label, so the pointer is good until the label is deleted from
    // it or the desktop shuts down.
    NPGUILabel* AddLabel(const std::wstring& text, uint8_t align, const NPFontInfo& font)
    {
        auto* label = static_cast<NPGUILabel*>(NPGUIDesktop::sInstance->AddChild(NPGUILabel::NewControl(), true));
        PlaceControl(*label, 20, 10, 200, 60);
        // Insets for left, top, right and bottom. The client rectangle runs from 20 + 4 = 24 to 20
        // + 200 - 8 = 212 across and from 10 + 6 = 16 to 10 + 60 - 10 = 60 down, so 188 x 44 is
        // left for text.
        label->m_ClientPD = NPRect(4, 6, 8, 10);
        label->m_strText = text;
        label->m_uTextAlign = align;
        label->m_TextFontInfoList[0] = font;
        return label;
    }
    static NPRect Bounds(const NP2DSRenderPool& pool)
    {
        // Starts inside out so that the first vertex sets all four sides. With no vertices it
        // comes back that way, left greater than right, so callers must make sure that something
        // was drawn.
        NPRect r(1 << 20, 1 << 20, -(1 << 20), -(1 << 20));
        for (const NP2DSRenderPool::RenderElem* e : pool.GetElements())
            for (const NP2DSRenderPool::Vertex& v : e->vertices) {
                r.left = std::min(r.left, static_cast<int>(v.x));
                r.top = std::min(r.top, static_cast<int>(v.y));
                r.right = std::max(r.right, static_cast<int>(v.x));
                r.bottom = std::max(r.bottom, static_cast<int>(v.y));
            }
        return r;
    }
};

TEST_F(LabelRender, AlignmentPlacesTheMeasuredTextInTheClientRectangle)
{
    // Client rectangle in screen pixels: 24..212 across, 16..60 down.
    const struct
    {
        // In left and top, -2 means against the right or bottom edge. Alignment 9 lies past the
        // highest placed code tested here, 8, and must land like 0, at the top left.
        uint8_t align;
        int left; // -1: centred
        int top;  // -1: centred
    } cases[] = {{0, 24, 16}, {2, -2, 16}, {4, -1, -1}, {8, -2, -2}, {9, 24, 16}};
    for (const auto& c : cases) {
        NPGUILabel* label = AddLabel(L"Hello", c.align, Art());
        // Measuring has to use the resolved font and style, since an outline or a size from the
        // font unit can change the extent of the text.
        const NPFontInfo font = label->GetRealFontInfo();
        const NPFontDraw draw = label->GetRealFontDraw();
        const int w = Font().MearsureSizeW(L"Hello", font, draw);
        const int h = Font().MearsureSizeH(L"Hello", font, draw, NPRect(0, 0, 188, 44), true);
        ASSERT_GT(w, 0);
        label->Render();
        const NPRect drawn = Bounds(label->GetForePool());
        // For a width of 50 the left edge would be 212 - 50 = 162 when right-aligned and 24 + (188
        // - 50) / 2 = 93 when centred. Integer division and the truncation in Bounds are why the
        // checks allow one pixel.
        const int left = c.left == 24 ? 24 : (c.left == -2 ? 212 - w : 24 + (188 - w) / 2);
        const int top = c.top == 16 ? 16 : (c.top == -2 ? 60 - h : 16 + (44 - h) / 2);
        EXPECT_NEAR(drawn.left, left, 1) << int(c.align);
        EXPECT_NEAR(drawn.right, left + w, 1) << int(c.align);
        EXPECT_NEAR(drawn.top, top, 1) << int(c.align);
        EXPECT_NEAR(drawn.bottom, top + h, 1) << int(c.align);
        // Takes the label off the desktop so that the next case starts without it; the pointer
        // must not be used after this.
        NPGUIDesktop::sInstance->DelChild(label, true);
    }
}

TEST_F(LabelRender, EmptyTextDrawsNothingWhateverTheStyle)
{
    NPGUILabel* label = AddLabel(L"", 4, Art());
    // Several flag bits, the stroke bit among them, so that any extra layer drawn around letters
    // would leave an element if empty text did not stop it.
    label->SetTextBackDraw(Stroked(0x13, 2));
    label->Render();
    EXPECT_TRUE(label->GetForePool().GetElements().empty());
}

TEST_F(LabelRender, SystemFontTextSpansItsMeasuredWidth)
{
    NPGUILabel* label = AddLabel(L"Wide text", 0, NPFontInfo(0, 12));
    // The unit gives 0 * 128 + 20 = 20, which must win over the 12 in the font info.
    label->m_TextFontUnitList[0] = NPGUIUnit(0.0f, 20.0f);
    const NPFontInfo font = label->GetRealFontInfo();
    EXPECT_EQ(font.size, 20);
    const int w = Font().MearsureSizeW(L"Wide text", font, label->GetRealFontDraw());
    ASSERT_GT(w, 0);
    label->Render();
    const NPRect drawn = Bounds(label->GetForePool());
    ASSERT_FALSE(label->GetForePool().GetElements().empty());
    // Glyph quads sit inside the advances: within a few pixels of both ends.
    EXPECT_GE(drawn.left, 24);
    EXPECT_LE(drawn.right, 24 + w);
    EXPECT_GT(drawn.right - drawn.left, w - 6);
}

} // namespace

namespace {
TEST(GUILibLabel, BundleCarriesTheLabelTemplateInEitherForm)
{
    for (bool binary : {false, true}) {
        // The order matters: Reset would undo the switch if it came later, and Init reads the
        // switch to choose the form.
        NPConfig::Reset();
        NPConfig::mBinaryLoad = binary;
        NPGUILib::Init();
        auto* title = NPObjectRef::DynamicCast<NPGUILabel>(NPGUILabel::sGetTemplate("TitleLabel"));
        ASSERT_NE(title, nullptr) << (binary ? "binary" : "XML");
        EXPECT_EQ(title->m_uTextAlign, 4);
        // Dark letters without an outline, as every caption on a light panel.
        EXPECT_EQ(title->GetRealFontInfo().outline, 0);
        EXPECT_EQ(title->GetTextBackDraw().normalColor, NPColor(0.3f, 0.16f, 0.04f, 1.0f));
        NPGUILib::ShutDown();
        // The template must be gone after shutdown. Otherwise the binary pass could find the one
        // left by the XML pass and prove nothing.
        EXPECT_EQ(NPGUILabel::sGetTemplate("TitleLabel"), nullptr);
        NPGUIControl::ClearControlFactories();
    }
    NPConfig::Reset();
}
} // namespace
