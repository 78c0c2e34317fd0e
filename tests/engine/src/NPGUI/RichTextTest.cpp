/*
 * Checks how a rich text turns its list of text and icon elements into lines of placed pieces, and
 * how that list is translated, saved and cloned. SplitElem does the layout without drawing, Render
 * does both, and the tests read the result from GetLines, GetBlockOrigin and the fore pool. Piece
 * rectangles are relative to the text block, the block origin is relative to the control, and
 * screen positions add the control's own place. The fixture writes a small set of sprite files and
 * starts fonts and desktop on them; the file test at the end needs none of that.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "../NP2DSprite/Asset/AssetTexts.h"
#include "GUITestSupport.h"
#include "NPFTDraw.h"
#include "NPFontImpl.h"
#include "NPGUILanguage.h"
#include "NPGUIRichText.h"
#include "SpriteFixture.h"

namespace {
// Builds a text element. Without a key it keeps its own text when the language changes.
NPGUIRichText::RichElem Text(const std::wstring& text, const std::string& key = "")
{
    NPGUIRichText::RichElem e;
    e.m_strText = text;
    e.m_strTextKey = key;
    return e;
}

// Carries a text as well as an icon on purpose: the layout must prefer the icon and leave its
// piece without text.
NPGUIRichText::RichElem Icon()
{
    NPGUIRichText::RichElem e;
    e.m_Icon = NPGUIFrameRef(0, 0);
    e.m_strText = L"not shown";
    return e;
}

// All text of the laid-out pieces, in order.
std::wstring Joined(const NPGUIRichText& rich)
{
    std::wstring all;
    for (const NPGUIRichText::Line& line : rich.GetLines())
        for (const NPGUIRichText::LineElem& piece : line)
            all += piece.m_strText;
    return all;
}

// A rich text whose 200 x 100 client area sits at (5, 5) inside the
// control at (20, 10), lines 20 pixels high; DejaVu Sans as system font 0
// and frame 0 a 30 x 20 icon; a 256 x 128 screen.
class RichText : public SpriteFixture
{
protected:
    static constexpr const char* kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    RichText() : SpriteFixture(256, 128) {}
    void SetUp() override
    {
        using namespace AssetTexts;
        SpriteFixture::SetUp();
        // Both desktop sizes match the 256 x 128 screen, so positions given to PlaceControl are
        // screen pixels and need no scaling in the expected values.
        NPConfig::mGUIDesktop = NPVector2(256, 128);
        NPConfig::mOriDesktop = NPVector2(256, 128);
        NPConfig::mGUIAdapter = 0;
        NPConfig::mSysFontVec = {kSystemFont};
        // The files must exist before Start loads them. Catalogue entry 7 is the image file, and
        // the frame in entry 11 refers to it by that number, so the two must agree.
        WritePng("Image/tex.png", 32, 32, [](int, int) { return 0xFFFFFFFFu; });
        Write("Image/img.xml", ImageFile(Root() + "Image/", "tex.png", Image(0, "icon", 0, 0, 30, 20)));
        Write("Sprite/a.xml", FrameFile(Frame(0, "icon", ImageRef(7, 0, 0, 0))));
        WriteCatalogue(Meta(7, "Image/", "img.xml"), Meta(11, "Sprite/", "a.xml"), "");
        Start();
        NPFTDraw::Init();
        NPGUIDesktop::Init();
        rich = static_cast<NPGUIRichText*>(NPGUIDesktop::sInstance->AddChild(NPGUIRichText::NewControl(), true));
        // A control of 210 x 110 less 5 pixels on each side gives the 200 x 100 client area that
        // the expected values build on.
        PlaceControl(*rich, 20, 10, 210, 110);
        rich->m_ClientPD = NPRect(5, 5, 5, 5);
        rich->m_UnitHeight = NPGUIUnit(0.0f, 20.0f);
    }
    // Empties the render step before the desktop and its controls go, and leaves the base fixture
    // to the end because it was set up first. The language table is shut down here even for tests
    // that did not start it.
    void TearDown() override
    {
        NP2DSRenderStep::sInstance->Clear();
        NPGUIDesktop::ShutDown();
        NPFTDraw::ShutDown();
        NPGUILanguage::ShutDown();
        SpriteFixture::TearDown();
    }
    // Measures a text with face 0 at the pixel size of the control's own font unit, as the layout
    // should. Expected positions are computed from this, so they do not depend on glyph widths
    // written into the tests.
    int Width(const std::wstring& text)
    {
        NPFontInfo font(0, 0);
        font.size = static_cast<int32_t>(NPGUIUnitVec2(NPGUIUnit(), rich->GetTextFontUnit()).ToReal(true).y);
        return NPFontImpl::sInstance->MearsureSizeW(text, font, NPFontDraw::Default);
    }
    static NPRect Bounds(const NP2DSRenderPool& pool)
    {
        // Starts inside out, so that the first vertex replaces all four sides. An empty pool gives
        // this inverted rectangle back, so a caller has to check for elements separately.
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

    // Owned by the desktop, which is shut down in TearDown.
    NPGUIRichText* rich = nullptr;
};

// An empty list is a valid state: rendering it leaves neither an empty line nor an element behind.
TEST_F(RichText, NoElementsDrawNothingAndMakeNoLines)
{
    rich->Render();
    EXPECT_TRUE(rich->GetLines().empty());
    EXPECT_TRUE(rich->GetForePool().GetElements().empty());
}

// The single line is centred both ways: (100 - 20) / 2 = 40 pixels down and (200 - w) / 2 across.
// The piece itself stays at (0, 0), because alignment moves the block origin and not the pieces.
TEST_F(RichText, ShortTextCentredSitsFortyPixelsBelowTheClientTop)
{
    rich->m_uTextAlign = 4;
    rich->m_RichElemList = {Text(L"Hi there")};
    rich->Render();
    ASSERT_EQ(rich->GetLines().size(), 1u);
    const int w = Width(L"Hi there");
    ASSERT_GT(w, 0);
    EXPECT_EQ(rich->GetLines()[0][0].m_Rect, NPRect(0, 0, w, 20));
    // The division is between integers, so an odd remainder loses half a pixel: a width of 51
    // gives 149 / 2 = 74.
    EXPECT_EQ(rich->GetBlockOrigin(), NPVector2(5.0f + (200 - w) / 2, 5.0f + 40.0f));
    // On screen the glyphs lie inside that 20-pixel line: 10 + 45 .. 10 + 65.
    const NPRect drawn = Bounds(rich->GetForePool());
    ASSERT_FALSE(rich->GetForePool().GetElements().empty());
    EXPECT_GE(drawn.top, 55);
    EXPECT_LE(drawn.bottom, 75);
    EXPECT_GE(drawn.left, 25 + (200 - w) / 2);
    EXPECT_LE(drawn.right, 25 + (200 - w) / 2 + w);
}

// Alignment across the width applies to a text of one line. With two lines the block starts at the
// client's left edge, 5, although the alignment is not 0.
TEST_F(RichText, SeveralLinesStartAtTheLeftWhateverTheColumn)
{
    rich->m_uTextAlign = 2;
    rich->m_RichElemList = {Text(L"one\ntwo")};
    rich->SplitElem();
    ASSERT_EQ(rich->GetLines().size(), 2u);
    EXPECT_EQ(rich->GetLines()[0][0].m_strText, L"one\n") << "the line feed ends the first piece";
    EXPECT_EQ(rich->GetLines()[1][0].m_strText, L"two");
    EXPECT_EQ(rich->GetLines()[1][0].m_Rect.top, 20);
    EXPECT_EQ(rich->GetBlockOrigin(), NPVector2(5, 5));
}

// Its letters, as the composed-screen check asks for them, lie over every
// line it makes, however it is aligned; it makes its lines when asked.
TEST_F(RichText, ShownLettersCoverEveryLineWhereItIsDrawn)
{
    rich->m_uTextAlign = 4;
    rich->m_RichElemList = {Text(L"Hi there")};
    const int w = Width(L"Hi there");
    // Asked for without a prior Render or SplitElem. The offset 25 is the control's 20 plus 5 of
    // padding, and 55 is 10 + 5 + 40.
    EXPECT_EQ(rich->GetShownTextRectAbs(), NPRect(25 + (200 - w) / 2, 55, 25 + (200 - w) / 2 + w, 75));
    rich->m_uTextAlign = 0;
    rich->m_RichElemList = {Text(L"one\ntwo")};
    // The element list was replaced since the last question, so this answer must come from a new
    // layout: two lines from 15 to 55, as wide as the wider one.
    const NPRect shown = rich->GetShownTextRectAbs();
    ASSERT_EQ(rich->GetLines().size(), 2u);
    EXPECT_EQ(shown.left, 25);
    EXPECT_EQ(shown.top, 15);
    EXPECT_EQ(shown.bottom, 55) << "both lines, 20 pixels each";
    EXPECT_EQ(shown.right, 25 + std::max(rich->GetLines()[0][0].m_Rect.right, rich->GetLines()[1][0].m_Rect.right));
}

// The client areas are 50, 1 and 0 pixels wide. Each line has to take at least one character even
// if that is too wide, or the rest of the word would never get shorter and the layout would not
// end.
TEST_F(RichText, WordWiderThanTheClientAreaIsCutAtLeastOneCharacterPerLine)
{
    const std::wstring word = L"Supercalifragilisticexpialidocious";
    const struct
    {
        const char* name;
        float width; // the control's; the client area is 10 narrower
    } cases[] = {{"narrower than the word", 60}, {"narrower than one character", 11}, {"no width at all", 10}};
    for (const auto& c : cases) {
        PlaceControl(*rich, 20, 10, c.width, 110);
        rich->m_RichElemList = {Text(L"ab"), Text(word)};
        rich->Render(); // ends: the layout consumes the word
        const auto& lines = rich->GetLines();
        ASSERT_GT(lines.size(), 1u) << c.name;
        for (size_t i = 1; i < lines.size(); ++i) {
            ASSERT_EQ(lines[i].size(), 1u) << c.name;
            EXPECT_FALSE(lines[i][0].m_strText.empty()) << c.name << " line " << i;
            // A line of one character is allowed to stick out, so the width limit is checked for
            // longer pieces only.
            if (lines[i][0].m_strText.size() > 1) {
                EXPECT_LE(Width(lines[i][0].m_strText), static_cast<int>(c.width) - 10) << c.name;
            }
        }
        EXPECT_EQ(Joined(*rich), L"ab" + word) << c.name << ": nothing is dropped";
    }
}

// Without any system font, text measures nothing and takes no room: it is
// cut only at its line feeds, and an icon after it sits beside it.
TEST_F(RichText, WithoutAFontTextKeepsItsLinesAndTakesNoRoom)
{
    const std::vector<std::string> fonts = NPConfig::mSysFontVec;
    // The font list is emptied just for the layout and put back before the first assertion,
    // because a failing ASSERT leaves the test at once.
    NPConfig::mSysFontVec.clear();
    rich->m_RichElemList = {Text(L"one two\nthree"), Icon()};
    rich->SplitElem();
    NPConfig::mSysFontVec = fonts;
    const auto& lines = rich->GetLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0][0].m_strText, L"one two\n");
    ASSERT_EQ(lines[1].size(), 2u);
    EXPECT_EQ(lines[1][0].m_strText, L"three");
    // The text "three" measures 0, so the icon's left edge is still 0 on the second line.
    EXPECT_EQ(lines[1][1].m_Rect, NPRect(0, 20, 30, 40)) << "the icon at the line's start";
}

// In 70 pixels two icons of 30 fit and a third would need 90. In 20 pixels not even one fits, yet
// each is placed on a line of its own, without an empty line before it, and is still drawn.
TEST_F(RichText, IconsMoveToANewLineWhenTheSpaceLeftIsTooSmall)
{
    PlaceControl(*rich, 20, 10, 80, 110); // 70 pixels across: two icons
    rich->m_RichElemList = {Icon(), Icon(), Icon()};
    rich->SplitElem();
    ASSERT_EQ(rich->GetLines().size(), 2u);
    ASSERT_EQ(rich->GetLines()[0].size(), 2u);
    ASSERT_EQ(rich->GetLines()[1].size(), 1u);
    EXPECT_EQ(rich->GetLines()[0][1].m_Rect, NPRect(30, 0, 60, 20));
    EXPECT_EQ(rich->GetLines()[1][0].m_Rect, NPRect(0, 20, 30, 40));
    EXPECT_TRUE(rich->GetLines()[0][0].m_strText.empty()) << "an icon's text is not shown";

    PlaceControl(*rich, 20, 10, 30, 110); // 20 across: narrower than an icon
    rich->m_RichElemList = {Icon(), Icon()};
    rich->SplitElem();
    ASSERT_EQ(rich->GetLines().size(), 2u) << "each icon alone on its line, no empty line";
    EXPECT_EQ(rich->GetLines()[0].size(), 1u);
    EXPECT_EQ(rich->GetLines()[1].size(), 1u);
    rich->Render();
    EXPECT_EQ(rich->GetForePool().GetElements().size(), 2u);
}

TEST_F(RichText, TextPiecesUseFontZeroAndTheLabelsSize)
{
    // The stored font info holds 3 and 40 so that a wrong source would show: the piece must come
    // out with face 0 and the size 16 from the font unit, while its outline of 2 comes from the
    // element's stroke.
    rich->m_TextFontInfoList[0] = NPFontInfo(3, 40, 0, 1);
    rich->m_TextFontUnitList[0] = NPGUIUnit(0.0f, 16.0f);
    NPGUIRichText::RichElem stroked = Text(L"x");
    stroked.m_TextDraw.drawFlag = NPGUILabel::kStrokeFlag;
    stroked.m_TextDraw.strokeWidth = 2;
    rich->m_RichElemList = {stroked};
    rich->m_fAlpha = 0.5f;
    // Brings the alpha set above into the render colour; the layout then copies it into the piece,
    // where it is checked as 0.5.
    rich->RecalcRecur();
    rich->SplitElem();
    const NPGUIRichText::LineElem& piece = rich->GetLines().at(0).at(0);
    EXPECT_EQ(piece.m_FontInfo.face, 0u);
    EXPECT_EQ(piece.m_FontInfo.artfile, 0u);
    EXPECT_EQ(piece.m_FontInfo.size, 16);
    EXPECT_EQ(piece.m_FontInfo.outline, 2);
    EXPECT_EQ(piece.m_FontDraw.normalColor.a, 0.5f) << "tinted by the render colour";
}

TEST_F(RichText, KeyedElementsTakeTheLanguageTableText)
{
    // The process id in the name keeps test runs at the same time out of each other's folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("lumora-richtext-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before Init reads it. The folder can go right after Init because the table is in memory by
    // then.
    std::ofstream(dir / "Language.csv") << "key,number,en,de\nhello,7,Hi,Hallo\n";
    NPConfig::mGUILanguagePath = dir.string() + "/";
    NPGUILanguage::Init();
    std::filesystem::remove_all(dir);
    rich->m_strText = L"own";
    rich->m_RichElemList = {Text(L"stored", "hello"), Text(L"plain")};
    rich->RetextRecur();
    // The key "hello" finds the English column. The element without a key and the control's own
    // text stay as they were.
    EXPECT_EQ(rich->m_RichElemList[0].m_strText, L"Hi");
    EXPECT_EQ(rich->m_RichElemList[1].m_strText, L"plain");
    EXPECT_EQ(rich->m_strText, L"own");
}

// Sends one source through three routes and holds the results to the same expectations, so a
// property left out of one route shows up.
TEST(RichTextFile, ElementsAndLineHeightTravelThroughXmlBinaryAndClones)
{
    NPGUIRichText source;
    source.m_uLineHeight = 24;
    source.m_UnitHeight = NPGUIUnit(0.0f, 24.0f);
    source.m_RichElemList = {Text(L"a", "k"), Icon()};
    source.m_RichElemList[0].m_TextDraw.strokeWidth = 4;

    TiXmlDocument doc;
    // The document takes ownership of the new element.
    doc.LinkEndChild(new TiXmlElement("NPGUIRichText"));
    source.SaveXmlProperty(doc.FirstChildElement());
    NPGUIRichText xml;
    xml.LoadXmlProperty(doc.FirstChildElement());

    StringStream out;
    source.SaveBinProperty(out);
    StringStream in(out.Bytes());
    NPGUIRichText bin;
    ASSERT_TRUE(bin.LoadBinProperty(in));

    NPGUIRichText clone;
    clone.CloningProperty(&source);

    for (const NPGUIRichText* c : {&xml, &bin, &clone}) {
        EXPECT_EQ(c->m_uLineHeight, 24u);
        EXPECT_EQ(c->m_UnitHeight, NPGUIUnit(0.0f, 24.0f));
        ASSERT_EQ(c->m_RichElemList.size(), 2u);
        EXPECT_EQ(c->m_RichElemList[0].m_strText, L"a");
        EXPECT_EQ(c->m_RichElemList[0].m_strTextKey, "k");
        EXPECT_EQ(c->m_RichElemList[0].m_TextDraw.strokeWidth, 4u);
        // The file travels as its GUID; without loaded frame files only the
        // id comes back.
        EXPECT_EQ(c->m_RichElemList[1].m_Icon.m_uFrameID, 0u);
    }

    // Cuts the stream at every length short of the full one. A failed load must leave the object
    // as constructed, with no elements and the line height of 20, even if the cut comes after some
    // elements were read.
    for (size_t n = 0; n < out.Bytes().size(); ++n) {
        StringStream cut(out.Bytes().substr(0, n));
        NPGUIRichText damaged;
        EXPECT_FALSE(damaged.LoadBinProperty(cut)) << n << " bytes";
        EXPECT_TRUE(damaged.m_RichElemList.empty()) << "nothing kept from a short stream";
        EXPECT_EQ(damaged.m_uLineHeight, 20u);
    }
}
} // namespace
