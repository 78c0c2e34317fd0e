/*
 * Checks a tab control that draws one toggle button per page in a strip along one of its edges and
 * shows one page at a time. The Tab fixture builds a live tab with three pages; its tests change
 * fields and read back the button rectangles, which follow the current fields, or the page boxes,
 * which they read after PerformLayout. The TabFile tests cover saving, loading and cloning, and
 * TabRender inspects the quads that get drawn. Templates and control factories are global, so both
 * fixtures clear the ones they register.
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
#include "NP2DSRenderStep.h"
#include "NPFTDraw.h"
#include "NPGUIClassTable.h"
#include "NPGUILanguage.h"
#include "NPGUILib.h"
#include "NPGUITab.h"
#include "NPGUITabPage.h"
#include "NPGUIToggle.h"
#include "NPXmlHelper.h"
#include "SpriteFixture.h"

namespace {
// Adds a toggle template of that size (pixels) whose normal frame is
// frame 0 and pressed frame frame 1.
void AddToggleTemplate(const std::string& name, float w, float h)
{
    NPGUIToggle proto;
    proto.SetName(name);
    PlaceControl(proto, 0, 0, w, h);
    proto.SetBackFrame(NPGUIFrameRef(0, 0));
    proto.SetDownFrame(NPGUIFrameRef(0, 1));
    // ASSERT_NE returns from this helper alone, which is why it must return void; a caller carries
    // on after a failure here.
    ASSERT_NE(proto.AddTemplate(), nullptr) << name;
}

// Turns a pixel pair into units under the control's own m_bAcceptPTLS flag. Reading the result
// back with ToReal and that same flag gives the pixels again.
NPGUIUnitVec2 Pixels(const NPGUIControl& c, float x, float y)
{
    return NPGUIUnitVec2::ToUnit(c.m_bAcceptPTLS, NPVector2(x, y));
}

// A 400 x 300 tab at (100, 100) with three pages, page 0 shown; buttons
// 100 x 40 ("TabBtn") with gaps of 10 across and 5 down.
class Tab : public GUITest
{
protected:
    void SetUp() override
    {
        GUITest::SetUp();
        NPGUIClassTable::RegisterFactories();
        AddToggleTemplate("TabBtn", 100, 40);
        AddToggleTemplate("WideBtn", 150, 30);
        NPGUIWindow* window = AddWindow(NPMakeOwned<NPGUIWindow>(), 0, 0, 1136, 640);
        tab = static_cast<NPGUITab*>(window->AddChild(NPGUITab::NewControl(), true));
        Place(*tab, 100, 100, 400, 300);
        // The tab holds its button look by name, so the template of that name has to be registered
        // for buttons to exist.
        tab->m_strToggleTemplate = "TabBtn";
        tab->m_ToggleGrap = Pixels(*tab, 10, 5);
        for (int i = 0; i < 3; ++i) {
            pages[i] = static_cast<NPGUITabPage*>(tab->AddChild(NPGUITabPage::NewControl(), true));
            pages[i]->m_bAcceptPTLS = pages[i]->m_bAcceptSZLS = true;
            // Exactly one page starts visible, so a test can tell a switch from a page that was
            // simply never hidden.
            pages[i]->SetVisible(i == 0);
        }
        Desktop().Update(0.0f);
    }
    void TearDown() override
    {
        // Runs even when a test stops at a fatal assertion, so a language table loaded by one test
        // does not reach the next.
        NPGUILanguage::ShutDown();
        NPGUIClassTable::ClearTemplates();
        NPGUIControl::ClearControlFactories();
        GUITest::TearDown();
    }
    // The button rectangles in the order the tab gives them, measured from the tab's top left
    // corner and not from the desktop's.
    std::vector<NPRect> Buttons()
    {
        std::vector<NPRect> rects;
        for (const auto& entry : tab->GetToggleRects())
            rects.push_back(entry.second);
        return rects;
    }
    // A press and release at one desktop point, so callers add the tab's (100, 100) to a button's
    // own coordinates. The touch id is 1 because the processor ignores id 0.
    void Tap(float x, float y)
    {
        NPGUITouchProc::sInstance->OnTouchDown(1, static_cast<int32_t>(x), static_cast<int32_t>(y), 0, 0);
        NPGUITouchProc::sInstance->OnTouchRise(1, static_cast<int32_t>(x), static_cast<int32_t>(y), 0, 0);
    }
    std::vector<bool> Shown() const { return {pages[0]->m_bVisible, pages[1]->m_bVisible, pages[2]->m_bVisible}; }

    // Plain pointers into the window's tree, which owns the controls.
    NPGUITab* tab = nullptr;
    NPGUITabPage* pages[3] = {};
};

// The gap of 10 counts along a row and the gap of 5 along a column: the second button starts at
// 100 + 10 = 110 across, or 40 + 5 = 45 down. Right and bottom strips are measured back from the
// far edge, 400 - 100 = 300 and 300 - 40 = 260. The pages lose just the strip's thickness, so the
// top dock leaves 300 - 40 = 260 of height.
TEST_F(Tab, ButtonStripFollowsTheDockAndThePagesFillTheRest)
{
    const struct
    {
        const char* name;
        uint8_t dock; // as layout files store it
        std::vector<NPRect> buttons;
        NPVector2 pagePT, pageSZ;
    } cases[] = {
        {"top",
         0,
         {NPRect(0, 0, 100, 40), NPRect(110, 0, 210, 40), NPRect(220, 0, 320, 40)},
         NPVector2(0, 40),
         NPVector2(400, 260)},
        {"left",
         1,
         {NPRect(0, 0, 100, 40), NPRect(0, 45, 100, 85), NPRect(0, 90, 100, 130)},
         NPVector2(100, 0),
         NPVector2(300, 300)},
        {"right",
         2,
         {NPRect(300, 0, 400, 40), NPRect(300, 45, 400, 85), NPRect(300, 90, 400, 130)},
         NPVector2(0, 0),
         NPVector2(300, 300)},
        {"bottom: a row along the bottom edge",
         3,
         {NPRect(0, 260, 100, 300), NPRect(110, 260, 210, 300), NPRect(220, 260, 320, 300)},
         NPVector2(0, 0),
         NPVector2(400, 260)},
    };
    for (const auto& c : cases) {
        tab->m_uToggleDockStyle = c.dock;
        tab->PerformLayout();
        EXPECT_EQ(Buttons(), c.buttons) << c.name;
        // All pages get the same box, hidden ones included, so showing another page needs no new
        // layout.
        for (const NPGUITabPage* p : pages) {
            EXPECT_EQ(p->m_RenderPT.ToReal(true), c.pagePT) << c.name;
            EXPECT_EQ(p->m_RenderSZ.ToReal(true), c.pageSZ) << c.name;
        }
    }
}

// Padding is left 4, top 6, right 8, bottom 10. The button's left is 4 + 3 = 7 and its top 300 -
// 10 - 40 + 2 = 252. The page gets 400 - 4 - 8 = 388 by 300 - 6 - 10 - 40 = 244; the (3, 2) offset
// shifts the buttons but takes nothing from the page.
TEST_F(Tab, PaddingAndOffsetMoveTheFirstButton)
{
    tab->m_ClientPD = NPRect(4, 6, 8, 10);
    tab->m_ToggleRela = Pixels(*tab, 3, 2);
    tab->m_uToggleDockStyle = NPGUITab::kDockBottom;
    EXPECT_EQ(Buttons().front(), NPRect(7, 252, 107, 292));
    tab->PerformLayout();
    EXPECT_EQ(pages[0]->m_RenderPT.ToReal(true), NPVector2(4, 6));
    EXPECT_EQ(pages[0]->m_RenderSZ.ToReal(true), NPVector2(388, 244));
}

// An unknown template name on a page falls back to the tab's default just as an empty one does.
// The strip's top comes from the default height, 300 - 40 = 260, so the 30 high button ends at
// 290, above the bottom edge. Its own width still moves its neighbour: 110 + 150 + 10 = 270.
TEST_F(Tab, PageWithoutItsOwnTemplateUsesTheTabsDefaultSize)
{
    tab->m_uToggleDockStyle = NPGUITab::kDockBottom;
    pages[1]->m_strToggleTemplate = "WideBtn";
    pages[2]->m_strToggleTemplate = "NoSuchTemplate";
    EXPECT_EQ(Buttons(),
              (std::vector<NPRect>{NPRect(0, 260, 100, 300), NPRect(110, 260, 260, 290), NPRect(270, 260, 370, 300)}));
}

TEST_F(Tab, TouchingAButtonShowsItsPageAndTheGapShowsNothing)
{
    tab->m_uToggleDockStyle = NPGUITab::kDockBottom;
    // With the strip at the bottom the shown page must shrink to the upper 260 pixels, or it would
    // lie over the buttons the taps aim at.
    tab->PerformLayout();
    Tap(100 + 105, 100 + 280); // between buttons 0 and 1
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false}));
    // Button rectangles include their left and top edges but not their right and bottom ones.
    // Button 2 spans 220 to 320, so 319 hits it and 320 misses; in the same way 299 is its last
    // row.
    Tap(100 + 110, 100 + 260); // button 1's top left corner is inside
    EXPECT_EQ(Shown(), (std::vector<bool>{false, true, false}));
    Tap(100 + 320, 100 + 280); // button 2's right edge is outside
    EXPECT_EQ(Shown(), (std::vector<bool>{false, true, false}));
    Tap(100 + 319, 100 + 299);
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true}));
}

// The page itself must see to it that its siblings are hidden, since no touch passes through the
// tab here.
TEST_F(Tab, ShowingAPageFromCodeHidesItsSiblings)
{
    pages[2]->Show(false);
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true}));
}

// A missing default template differs from a missing page template: there is nothing to fall back
// on, so the strip is empty. PerformLayout must then leave the pages alone, which the odd position
// (1, 2) reveals, as a page laid out without a strip would sit at (0, 0).
TEST_F(Tab, WithoutADefaultTemplateThereAreNoButtonsAndNoLayout)
{
    tab->m_strToggleTemplate = "NoSuchTemplate";
    PlaceControl(*pages[0], 1, 2, 3, 4);
    tab->PerformLayout();
    EXPECT_TRUE(Buttons().empty());
    EXPECT_EQ(pages[0]->m_RenderPT.ToReal(true), NPVector2(1, 2));
}

TEST_F(Tab, LanguageChangeRewritesKeyedCaptions)
{
    // The process id in the folder name keeps test processes running at the same time from sharing
    // or deleting each other's file.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("lumora-tab-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "Language.csv") << "key,number,en,de\nhello,7,Hi,Hallo\n";
    NPConfig::mGUILanguagePath = dir.string() + "/";
    NPGUILanguage::Init();
    // The file may go as soon as Init returns, so the later switch to German has to be served from
    // memory.
    std::filesystem::remove_all(dir);
    pages[0]->m_strToggleTextKey = "hello";
    pages[1]->m_strToggleText = L"fixed";
    tab->RetextRecur();
    EXPECT_EQ(pages[0]->m_strToggleText, L"Hi");
    // Picks the second language column, "de". Captions do not change until RetextRecur runs again.
    NPConfig::mGlobalLang = 1;
    // Drawing before the second retext means the redraw expected at the end is owed to the changed
    // caption, not to the set-up.
    tab->Render();
    tab->RetextRecur();
    EXPECT_EQ(pages[0]->m_strToggleText, L"Hallo");
    // A page without a text key keeps the text it was given, whatever the language.
    EXPECT_EQ(pages[1]->m_strToggleText, L"fixed");
    EXPECT_TRUE(tab->WasRedrawPending()) << "the tab redraws its captions";
}

// Sends the same values through three routes and compares each result with the source. No template
// is registered here, so the names have to travel as plain text without being looked up.
TEST(TabFile, PropertiesTravelThroughXmlBinaryAndClones)
{
    NPGUITab source;
    source.m_uToggleDockStyle = NPGUITab::kDockRight;
    source.m_ToggleGrap = NPGUIUnitVec2(0, 3, 0, 4);
    // Four different numbers, so parts saved or loaded in the wrong order would show in the
    // comparison.
    source.m_ToggleRela = NPGUIUnitVec2(0.5f, 1, 0, 2);
    source.m_strToggleTemplate = "TabBtn";
    NPGUITabPage page;
    page.m_strToggleText = L"Caption";
    page.m_strToggleTextKey = "key";
    page.m_strToggleTemplate = "WideBtn";

    TiXmlDocument doc;
    // TinyXML's document takes ownership of a linked node and deletes it, so these need no delete.
    doc.LinkEndChild(new TiXmlElement("NPGUITab"));
    doc.LinkEndChild(new TiXmlElement("NPGUITabPage"));
    source.SaveXmlProperty(doc.FirstChildElement("NPGUITab"));
    page.SaveXmlProperty(doc.FirstChildElement("NPGUITabPage"));
    EXPECT_EQ(doc.FirstChildElement("NPGUITabPage")->FirstChildElement("ToggleName"), nullptr) << "never written";
    NPGUITab xml;
    xml.LoadXmlProperty(doc.FirstChildElement("NPGUITab"));
    NPGUITabPage xmlPage;
    xmlPage.LoadXmlProperty(doc.FirstChildElement("NPGUITabPage"));

    // Tab and page share one stream without a separator. The page loads correctly only if the tab
    // reads exactly the bytes it wrote.
    StringStream out;
    source.SaveBinProperty(out);
    page.SaveBinProperty(out);
    StringStream in(out.Bytes());
    NPGUITab bin;
    NPGUITabPage binPage;
    ASSERT_TRUE(bin.LoadBinProperty(in));
    ASSERT_TRUE(binPage.LoadBinProperty(in));

    NPGUITab clone;
    clone.CloningProperty(&source);
    NPGUITabPage clonePage;
    clonePage.CloningProperty(&page);

    for (const NPGUITab* t : {&xml, &bin, &clone}) {
        EXPECT_EQ(t->m_uToggleDockStyle, NPGUITab::kDockRight);
        EXPECT_EQ(t->m_ToggleGrap, source.m_ToggleGrap);
        EXPECT_EQ(t->m_ToggleRela, source.m_ToggleRela);
        EXPECT_EQ(t->m_strToggleTemplate, "TabBtn");
    }
    for (const NPGUITabPage* p : {&xmlPage, &binPage, &clonePage}) {
        EXPECT_EQ(p->m_strToggleText, L"Caption");
        EXPECT_EQ(p->m_strToggleTextKey, "key");
        EXPECT_EQ(p->m_strToggleTemplate, "WideBtn");
    }

    StringStream tabOnly;
    source.SaveBinProperty(tabOnly);
    // Tries each proper prefix, from 0 bytes up to one short of the whole. A load has to report
    // failure at every cut and must not leave a template name behind.
    for (size_t n = 0; n < tabOnly.Bytes().size(); ++n) {
        StringStream cut(tabOnly.Bytes().substr(0, n));
        NPGUITab damaged;
        EXPECT_FALSE(damaged.LoadBinProperty(cut)) << n << " bytes";
        EXPECT_TRUE(damaged.m_strToggleTemplate.empty()) << "nothing kept from a short stream";
    }
}

// ToggleIndent becomes the x part and ToggleOffset the y part of m_ToggleRela, giving (12, 3).
// Saving then writes no ToggleIndent back.
TEST(TabFile, OlderPixelOffsetsBecomeTheFirstButtonsOffset)
{
    TiXmlDocument doc;
    ASSERT_TRUE(NPXmlHelper::ParseText(
        doc, "<NPGUITab><ToggleIndent>12</ToggleIndent><ToggleOffset>3</ToggleOffset></NPGUITab>"));
    NPGUITab tab;
    tab.LoadXmlProperty(doc.FirstChildElement());
    EXPECT_EQ(tab.m_ToggleRela.ToReal(tab.m_bAcceptPTLS), NPVector2(12, 3));
    TiXmlElement saved("NPGUITab");
    tab.SaveXmlProperty(&saved);
    EXPECT_EQ(saved.FirstChildElement("ToggleIndent"), nullptr) << "never written";
}

// A template-linked tab takes its first button's place from its template:
// the older pixel offsets its own file still holds are not read over it,
// while a plain tab's file places the button by them.
TEST_F(Tab, LinkedTabKeepsItsTemplatesPlacementOverOlderOffsetsInItsFile)
{
    NPGUITab proto;
    proto.SetName("PlacedTab");
    proto.m_ToggleRela = Pixels(proto, 7, 9);
    // The template has to be registered before the files are read, because the placement is
    // checked straight after LoadXmlProperty.
    ASSERT_NE(proto.AddTemplate(), nullptr);
    const char* older = "<ToggleIndent>12</ToggleIndent><ToggleOffset>3</ToggleOffset>";
    const struct
    {
        const char* name;
        // The opening tag alone differs between the cases; both are followed by the same two older
        // elements.
        std::string head;
        NPVector2 placed;
    } cases[] = {
        {"linked", R"(<NPGUITab Name="mine" TemplateLink="True" TemplateLinkCtrl="PlacedTab">)", NPVector2(7, 9)},
        {"plain", R"(<NPGUITab Name="mine">)", NPVector2(12, 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TiXmlDocument doc;
        ASSERT_TRUE(NPXmlHelper::ParseText(doc, c.head + older + "</NPGUITab>"));
        NPGUITab read;
        read.LoadXmlProperty(doc.FirstChildElement());
        EXPECT_EQ(read.m_ToggleRela.ToReal(read.m_bAcceptPTLS), c.placed);
    }
}

TEST(TabFile, BundleCarriesATabTemplateThatFindsItsButtonTemplate)
{
    for (bool binary : {false, true}) {
        NPConfig::Reset();
        // Set after Reset, so that it is not undone, and before Init, which loads the bundle.
        NPConfig::mBinaryLoad = binary;
        NPGUILib::Init();
        // The cast gives null both for a missing template and for one of another type, so a single
        // check covers the two.
        auto* t = dynamic_cast<NPGUITab*>(NPGUITab::sGetTemplate("TabTemplate"));
        ASSERT_NE(t, nullptr) << (binary ? "binary" : "XML");
        EXPECT_NE(t->GetToggleTemplate(), nullptr);
        NPGUILib::ShutDown();
        NPGUIControl::ClearControlFactories();
    }
    NPConfig::Reset();
}

// The pressed and normal looks, drawn: frame 0 maps a 30 x 20 image and
// frame 1 a 10 x 10 one of a 32 x 32 texture.
class TabRender : public SpriteFixture
{
protected:
    TabRender() : SpriteFixture(256, 128) {}
    void SetUp() override
    {
        using namespace AssetTexts;
        SpriteFixture::SetUp();
        // Both desktop sizes match the fixture's 256 x 128, so vertex positions can be checked in
        // plain pixels.
        NPConfig::mGUIDesktop = NPVector2(256, 128);
        NPConfig::mOriDesktop = NPVector2(256, 128);
        WritePng("Image/tex.png", 32, 32, [](int, int) { return 0xFFFFFFFFu; });
        Write("Image/img.xml", ImageFile(Root() + "Image/", "tex.png",
                                         Image(0, "normal", 0, 0, 30, 20) + Image(1, "pressed", 0, 0, 10, 10)));
        Write("Sprite/a.xml",
              FrameFile(Frame(0, "normal", ImageRef(7, 0, 0, 0)) + Frame(1, "pressed", ImageRef(7, 1, 0, 0))));
        // Id 7 is the image file that both frames refer to, so it must match the first number of
        // their ImageRef.
        WriteCatalogue(Meta(7, "Image/", "img.xml"), Meta(11, "Sprite/", "a.xml"), "");
        Start();
        NPGUIDesktop::Init();
        NPGUIClassTable::RegisterFactories();
    }
    void TearDown() override
    {
        // Undoes SetUp from the last step back: factories go before the desktop, and the sprite
        // fixture goes last.
        NP2DSRenderStep::sInstance->Clear();
        NPGUIClassTable::ClearTemplates();
        NPGUIControl::ClearControlFactories();
        NPGUIDesktop::ShutDown();
        SpriteFixture::TearDown();
    }
};

// The frames are told apart by the texture coordinate at the right edge: the pressed image is 10
// of 32 texels wide (0.3125), the normal one 30 of 32 (0.9375). The gap keeps its default, so the
// second button starts at 10 + 60 = 70.
TEST_F(TabRender, ShownPagesButtonIsDrawnPressedTheOthersNormal)
{
    AddToggleTemplate("TabBtn", 60, 20);
    auto* tab = static_cast<NPGUITab*>(NPGUIDesktop::sInstance->AddChild(NPGUITab::NewControl(), true));
    PlaceControl(*tab, 10, 10, 200, 100);
    tab->m_strToggleTemplate = "TabBtn";
    NPGUITabPage* pages[2];
    for (NPGUITabPage*& p : pages)
        p = static_cast<NPGUITabPage*>(tab->AddChild(NPGUITabPage::NewControl(), true));
    pages[1]->SetVisible(false);
    NPGUIDesktop::sInstance->Update(0.0f);
    NPGUIDesktop::sInstance->Render();
    const auto& elements = tab->GetTailPool().GetElements();
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_FLOAT_EQ(elements[0]->vertices[1].u, 10.0f / 32.0f) << "the shown page's button: pressed frame";
    EXPECT_FLOAT_EQ(elements[1]->vertices[1].u, 30.0f / 32.0f) << "the hidden page's button: normal frame";
    EXPECT_EQ(elements[1]->vertices[0].x, 10.0f + 60.0f) << "the second button follows the first";
    pages[1]->Show(false); // from code: the tab redraws its strip
    // No Update comes between, so Show itself must have marked the strip for redrawing.
    NPGUIDesktop::sInstance->Render();
    const auto& again = tab->GetTailPool().GetElements();
    ASSERT_EQ(again.size(), 2u);
    EXPECT_FLOAT_EQ(again[0]->vertices[1].u, 30.0f / 32.0f) << "the page hidden since: normal frame";
    EXPECT_FLOAT_EQ(again[1]->vertices[1].u, 10.0f / 32.0f) << "the page shown since: pressed frame";
}

// A button's caption is drawn at its look's text size, the height its
// text unit gives, not at the size its font information names.
TEST_F(TabRender, CaptionIsDrawnAtTheLooksTextSize)
{
    AddToggleTemplate("TabBtn", 200, 60);
    // This is the registered template itself, not a copy, so the edits below reach the button the
    // tab draws.
    auto* look = static_cast<NPGUIToggle*>(NPGUIToggle::sGetTemplate("TabBtn"));
    ASSERT_NE(look, nullptr);
    // The two sizes are far apart on purpose: an H drawn at 48 would stand well over the limit of
    // 14 checked below.
    look->m_TextFontInfoList[0] = NPFontInfo(0, 48);
    look->m_TextFontUnitList[0] = NPGUIUnit(0.0f, 12.0f);
    auto* tab = static_cast<NPGUITab*>(NPGUIDesktop::sInstance->AddChild(NPGUITab::NewControl(), true));
    PlaceControl(*tab, 10, 10, 220, 100);
    tab->m_strToggleTemplate = "TabBtn";
    auto* page = static_cast<NPGUITabPage*>(tab->AddChild(NPGUITabPage::NewControl(), true));
    page->m_strToggleText = L"HH";
    const std::vector<std::string> fonts = NPConfig::mSysFontVec;
    // The font list is global, so the old one is kept and put back. It has to be set before
    // NPFTDraw::Init.
    NPConfig::mSysFontVec = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
    NPFTDraw::Init();
    NPGUIDesktop::sInstance->Update(0.0f);
    NPGUIDesktop::sInstance->Render();
    // The button's frame comes first, in pieces of the sprite texture;
    // the glyphs follow from the font's.
    const auto& elements = tab->GetTailPool().GetElements();
    const uint32_t frameTexture = elements.empty() ? 0u : elements[0]->texture;
    size_t glyphs = 0;
    // Starting values that any vertex replaces. Without glyphs the difference would be about
    // -2,000,000 and pass the height check, so the glyph count is checked too.
    float top = 1e6f;
    float bottom = -1e6f;
    for (const NP2DSRenderPool::RenderElem* e : elements) {
        if (e->texture == frameTexture)
            continue;
        ++glyphs;
        for (const NP2DSRenderPool::Vertex& v : e->vertices) {
            top = std::min(top, v.y);
            bottom = std::max(bottom, v.y);
        }
    }
    // Nothing since Init can leave the test early, so the font library and the list are restored
    // whatever the checks say.
    NPFTDraw::ShutDown();
    NPConfig::mSysFontVec = fonts;
    EXPECT_EQ(glyphs, 2u) << "the caption is drawn";
    EXPECT_LE(bottom - top, 14.0f) << "12-pixel text";
}
} // namespace
