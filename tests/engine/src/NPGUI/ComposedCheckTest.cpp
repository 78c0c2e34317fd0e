#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../NP2DSprite/Asset/AssetTexts.h"
#include "../NPFont/FontFixture.h"
#include "DesktopOnGL.h"
#include "GUITestSupport.h"
#include "NPGUIButton.h"
#include "NPGUIComposedCheck.h"
#include "NPGUIDesktop.h"
#include "NPGUIFrameRef.h"
#include "NPGUILabel.h"
#include "NPGUIMultiEditBox.h"
#include "NPGUIPanel.h"
#include "NPGUIScrollPanel.h"
#include "NPGUISwiper.h"
#include "NPGUIWindow.h"
#include "SpriteFixture.h"

namespace {

// Screens of a 400 x 300 desktop built control by control, their captions
// in the 10-pixel art font (a glyph 10 wide, a line 12 high), checked as
// composed.
class ComposedCheck : public FontFixture
{
protected:
    ComposedCheck() : FontFixture(400, 300) {}
    void SetUp() override
    {
        FontFixture::SetUp();
        NPConfig::mGUIDesktop = NPVector2(400, 300);
        NPConfig::mOriDesktop = NPVector2(400, 300);
        NPConfig::mGUIAdapter = 0;
        NPGUIDesktop::Init();
    }
    void TearDown() override
    {
        NPGUIDesktop::ShutDown();
        FontFixture::TearDown();
    }

    // A control of class T put in front of what `holder` (the desktop for
    // null) holds already, at (x, y) in the holder, w x h pixels.
    template <class T>
    T* Add(NPGUIControl* holder, const std::string& name, float x, float y, float w, float h)
    {
        auto* c =
            static_cast<T*>((holder != nullptr ? holder : Desktop())->AddChild(NPGUIControlOwned(new T()), false));
        c->SetName(name);
        c->m_bDrawFrame = false;
        PlaceControl(*c, x, y, w, h);
        return c;
    }
    NPGUIControl* Desktop() { return NPGUIDesktop::sInstance; }
    // A page over the whole screen.
    NPGUIWindow* Page(const std::string& name) { return Add<NPGUIWindow>(nullptr, name, 0, 0, 400, 300); }
    // A box that draws its colour, `alpha` opaque.
    NPGUIPanel* Box(NPGUIControl* holder, const std::string& name, float x, float y, float w, float h,
                    float alpha = 1.0f)
    {
        auto* box = Add<NPGUIPanel>(holder, name, x, y, w, h);
        box->m_bDrawColor = true;
        box->m_fAlpha = alpha;
        return box;
    }
    // A veil: a see-through box over the whole screen.
    NPGUIPanel* Veil(NPGUIControl* holder) { return Box(holder, "Veil", 0, 0, 400, 300, 0.5f); }
    template <class T = NPGUILabel>
    T* Caption(NPGUIControl* holder, const std::string& name, float x, float y, float w, const std::wstring& text)
    {
        auto* label = Add<T>(holder, name, x, y, w, 12);
        label->m_TextFontInfoList[0] = Art();
        label->m_strText = text;
        return label;
    }

    // The faults as "RULE NAME".
    std::vector<std::string> Faults()
    {
        NPGUIDesktop::sInstance->Update(0.0f);
        std::vector<std::string> said;
        for (const NPGUIComposedCheck::Fault& f : NPGUIComposedCheck::Check(*Desktop(), NPRect(0, 0, 400, 300)))
            said.push_back(std::string(f.rule) + " " + f.control->GetName());
        return said;
    }
    // The faults of what `root` shows as "RULE NAME: WHAT".
    std::vector<std::string> Told(NPGUIControl* root = nullptr)
    {
        NPGUIDesktop::sInstance->Update(0.0f);
        std::vector<std::string> told;
        for (const NPGUIComposedCheck::Fault& f :
             NPGUIComposedCheck::Check(root != nullptr ? *root : *Desktop(), NPRect(0, 0, 400, 300)))
            told.push_back(std::string(f.rule) + " " + f.control->GetName() + ": " + f.what);
        return told;
    }
};

using Said = std::vector<std::string>;

// A box clips what it holds: a control that runs out of it is cut, and so
// are letters that run past the boxes around their label; a window lies on
// the screen.
TEST_F(ComposedCheck, EveryControlLiesInsideItsBox)
{
    NPGUIWindow* page = Page("Page");
    NPGUIPanel* card = Box(page, "Card", 100, 100, 200, 100);
    Box(card, "Within", 10, 10, 180, 80);
    EXPECT_EQ(Faults(), Said{});

    Box(card, "Below", 10, 90, 180, 30);                           // runs 20 pixels out of the card's foot
    Caption(card, "Long", 10, 40, 300, L"a caption far too long"); // 220 px of letters in a 200 px card
    EXPECT_EQ(Faults(), (Said{"inside Below", "inside Long", "inside Long"}));

    Add<NPGUIWindow>(nullptr, "Off", 300, 0, 200, 100);
    EXPECT_EQ(Faults(), (Said{"inside Below", "inside Long", "inside Long", "inside Off"}));
}

// Rows move through a scrolling panel (clipped where they leave it), a veil
// covers more than the box that holds it, and a control its box does not
// clip is not cut by it: none of them is out of its box. Words cut at the
// edge of a scrolling panel belong to a row the player sees there is more
// of only while the panel shows its scroll bar.
TEST_F(ComposedCheck, ScrolledRowsVeilsAndUnclippedBoxesMayLeaveTheirBox)
{
    NPGUIWindow* page = Page("Page");
    auto* list = Add<NPGUIScrollPanel>(page, "List", 50, 50, 200, 100);
    Box(list, "Row", 0, 80, 200, 40);
    NPGUIPanel* box = Box(page, "MessageBox", 100, 100, 200, 100);
    Box(box, "BoxVeil", -100, -100, 400, 300, 0.5f);
    Add<NPGUIPanel>(box, "Unclipped", -50, -50, 300, 200)->m_bAcceptClip = false;
    EXPECT_EQ(Faults(), Said{});

    Desktop()->DelChild(page, true);
    auto* rows = Add<NPGUIScrollPanel>(Page("Ranking"), "Rows", 50, 50, 200, 100);
    Caption(rows, "RowText", 10, 94, 100, L"cut row"); // its lower half below the list
    EXPECT_EQ(Faults(), Said{"inside RowText"});
    rows->m_bVScrollAutoHide = false;
    rows->m_VScrollMidFrame = NPGUIFrameRef(0, 0);
    EXPECT_EQ(Faults(), Said{});
}

// A box drawn over part of a caption cuts it, unless a veil between the two
// dims the page under the box; a box hiding a caption whole cuts nothing.
TEST_F(ComposedCheck, NoCaptionIsCutByABoxOverItUnlessTheBoxDimsThePage)
{
    struct Case
    {
        const char* name;
        float boxX, boxY, boxW, boxH;
        bool veil;
        float pageAlpha; // of the page that holds the box
        Said said;
    } cases[] = {
        {"over its end", 60, 0, 200, 100, false, 1.0f, {"cut Effects"}}, // "Sound ef" left showing
        {"over its lower half", 0, 26, 200, 100, false, 1.0f, {"cut Effects"}},
        {"over its end, page dimmed", 60, 0, 200, 100, true, 1.0f, {}},
        {"over its end, its page faded out", 60, 0, 200, 100, false, 0.0f, {}},
        {"over it whole", 0, 0, 200, 100, false, 1.0f, {}},
        {"over its end, under a page over it whole", 60, 0, 200, 100, false, 1.0f, {}},
        {"over its end, under a page over it whole with a box over its end", 60, 0, 200, 100, false, 1.0f, {}},
        {"beside it", 200, 0, 100, 100, false, 1.0f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NPGUIWindow* page = Page("Options");
        Box(page, "Backdrop", 0, 0, 400, 300); // behind the caption: it cuts nothing
        Caption(page, "Effects", 10, 20, 150, L"Sound effects");
        NPGUIWindow* over = Page("Box");
        over->m_fAlpha = c.pageAlpha;
        if (c.veil)
            Veil(over);
        Box(over, "Language", c.boxX, c.boxY, c.boxW, c.boxH);
        // A page over both, its opaque backdrop hiding the caption whole.
        NPGUIWindow* next = nullptr;
        if (std::string(c.name).find("under a page") != std::string::npos) {
            next = Page("Next");
            Box(next, "Backdrop", 0, 0, 400, 300);
            if (std::string(c.name).find("with a box") != std::string::npos)
                Box(next, "Tip", 60, 0, 200, 100);
        }
        EXPECT_EQ(Faults(), c.said);
        for (NPGUIControl* shown :
             {static_cast<NPGUIControl*>(next), static_cast<NPGUIControl*>(over), static_cast<NPGUIControl*>(page)})
            if (shown != nullptr)
                Desktop()->DelChild(shown, true);
    }
}

// Over a veil, every button the player may press lies on a box drawn over
// that veil (a tinted highlight is one too): an OK below its box, on the
// dimmed page, does not.
TEST_F(ComposedCheck, ABoxOverADimmedPageHoldsItsButtons)
{
    struct Case
    {
        const char* name;
        float okY;
        bool enabled;
        float boxAlpha;
        Said said;
    } cases[] = {
        {"in the box's foot", 140, true, 1.0f, {}},
        {"in a tinted highlight's foot", 140, true, 0.6f, {}},
        {"below the box", 210, true, 1.0f, {"held OK"}},
        {"below the box, not to be pressed", 210, false, 1.0f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NPGUIWindow* page = Page("Stage");
        Caption(page, "Score", 10, 10, 100, L"1200");
        Veil(page);
        Box(page, "Rules", 100, 50, 200, 140, c.boxAlpha);
        auto* ok = Add<NPGUIButton>(page, "OK", 150, c.okY, 100, 40);
        ok->m_bEnable = c.enabled;
        EXPECT_EQ(Faults(), c.said);
        Desktop()->DelChild(page, true);
    }
    // A button that draws itself is no box for itself.
    NPGUIWindow* stage = Page("Stage");
    Veil(stage);
    Box(stage, "Rules", 100, 50, 200, 140);
    Add<NPGUIButton>(stage, "OK", 150, 210, 100, 40)->m_bDrawColor = true;
    EXPECT_EQ(Faults(), Said{"held OK"});
    Desktop()->DelChild(stage, true);
    // A panel drawing nothing is no box: the button on it lies on the page.
    stage = Page("Stage");
    Veil(stage);
    Box(stage, "Rules", 100, 50, 200, 140);
    Add<NPGUIButton>(Add<NPGUIPanel>(stage, "Foot", 100, 190, 200, 80), "OK", 50, 20, 100, 40);
    EXPECT_EQ(Faults(), Said{"held OK"});
    Desktop()->DelChild(stage, true);
    // A see-through button over the whole screen (a tap anywhere closes the
    // box) dims the page as a veil does: it is not one of the buttons on it.
    stage = Page("Stage");
    auto* anywhere = Add<NPGUIButton>(stage, "Anywhere", 0, 0, 400, 300);
    anywhere->m_bDrawColor = true;
    anywhere->m_fAlpha = 0.5f;
    Add<NPGUIButton>(Box(stage, "Rules", 100, 50, 200, 140), "Close", 50, 90, 100, 40);
    EXPECT_EQ(Faults(), Said{});
    Desktop()->DelChild(stage, true);
    // A button the veil holds itself lies on no box, whether the veil is on
    // the screen looked at or is the root the check looks from.
    NPGUIPanel* dim = Veil(nullptr);
    Add<NPGUIButton>(dim, "OK", 150, 140, 100, 40);
    EXPECT_EQ(Faults(), Said{"held OK"});
    EXPECT_EQ(Told(dim), Said{"held OK: 100x40+150+140 over the veil Veil lies on no box over it"});
    Desktop()->DelChild(dim, true);

    // A veil over the page's own veil is no box.
    NPGUIWindow* page = Page("Stage");
    Veil(page);
    Veil(page);
    Add<NPGUIButton>(page, "OK", 150, 140, 100, 40);
    EXPECT_EQ(Faults(), (Said{"held OK", "held OK"}));
}

// What is not drawn is not looked at: a hidden control, one clipped away
// whole by its box, and what they hold, and letters given no room; a
// see-through box (a highlight) over a caption lets it show; a control of
// no name is told by its class.
TEST_F(ComposedCheck, OnlyWhatIsDrawnCountsAndCuts)
{
    NPGUIWindow* page = Page("Options");
    Caption(page, "Effects", 10, 20, 150, L"Sound effects");
    NPGUIWindow* over = Page("Box");
    NPGUIPanel* hidden = Box(over, "Hidden", 60, 0, 200, 100);
    Box(hidden, "Spill", 150, 0, 100, 50);
    hidden->m_bVisible = false;
    NPGUIPanel* card = Box(over, "Card", 100, 150, 200, 100);
    Box(Box(card, "Away", 250, 0, 100, 50), "AwaysSpill", 80, 0, 100, 50);
    Box(over, "Highlight", 60, 0, 200, 100, 0.5f);
    // Text in a box whose padding leaves its letters no room shows none.
    auto* notes = Add<NPGUIMultiEditBox>(card, "Notes", 10, 60, 100, 30);
    notes->m_TextFontInfoList[0] = Art();
    notes->SetTextA("ab");
    notes->m_ClientPD = NPRect(60, 0, 60, 0);
    EXPECT_EQ(Told(), Said{});

    auto* unnamed = Add<NPGUIPanel>(card, "", 10, 10, 50, 50);
    Add<NPGUIPanel>(unnamed, "Spill", 40, 0, 50, 50);
    Box(Add<NPGUIWindow>(nullptr, "", 0, 0, 400, 300), "", 60, 0, 200, 100); // opaque, on a page of no name
    const std::string panel = unnamed->GetClassName();
    EXPECT_EQ(Told(), (Said{"inside Spill: 50x50+150+160 runs out of " + panel + " 50x50+110+160",
                            "cut Effects: its words 130x12+10+20 lie partly under " + panel + " 200x100+60+0"}));
}

// Each fault says where the control is and what it runs out of or lies
// under, by the holders' names (those without one left out): the first box
// over part of a caption is the one that cuts it.
TEST_F(ComposedCheck, FaultsSayWhereAndWhatCutsThem)
{
    NPGUIWindow* page = Page("Options");
    Caption(page, "Effects", 10, 20, 150, L"Sound effects");
    NPGUIPanel* card = Box(page, "Card", 100, 100, 200, 100);
    Box(card, "Below", 10, 90, 180, 30);
    Add<NPGUIWindow>(nullptr, "Off", 300, 0, 200, 100);
    NPGUIWindow* over = Page("Box");
    Box(Add<NPGUIPanel>(over, "", 0, 0, 400, 300), "Language", 60, 0, 200, 50);
    Box(over, "Later", 80, 0, 200, 50);
    EXPECT_EQ(Told(),
              (Said{"inside Below: 180x30+110+190 runs out of Card 200x100+100+100",
                    "inside Off: 200x100+300+0 runs off the screen",
                    "cut Effects: its words 130x12+10+20 lie partly under Box/Language 200x50+60+0"}));
    Desktop()->DelChild(over, true);

    Veil(page);
    Add<NPGUIButton>(page, "OK", 150, 250, 100, 40);
    EXPECT_EQ(Told().back(), "held OK: 100x40+150+250 over the veil Options/Veil lies on no box over it");
}

// The root the check is given is where it looks from: it is not judged
// against what holds it. A window the screen is not to clip may run off it.
TEST_F(ComposedCheck, TheRootAndUnclippedWindowsAreNotJudged)
{
    NPGUIWindow* sliding = Add<NPGUIWindow>(nullptr, "Sliding", 300, 0, 200, 100);
    Box(sliding, "Inside", 10, 10, 50, 50);
    EXPECT_EQ(Told(sliding), Said{});
    sliding->m_bAcceptClip = false;
    EXPECT_EQ(Told(), Said{});
}

// Words cut at the edge of a scrolling list are a row the player sees there
// is more of while the list shows a scroll bar: one it has art for, turned
// on, and either always shown or shown now (while scrolled).
TEST_F(ComposedCheck, ACutRowCountsOnlyWhileTheListShowsItsBar)
{
    struct Bar
    {
        bool on, art, autoHide;
        float alpha;
    };
    struct Case
    {
        const char* name;
        Bar v, h;
        bool cut;
    } cases[] = {
        {"its bar hidden till scrolled", {true, true, true, 0.0f}, {true, false, true, 0.0f}, true},
        {"its bar shown while scrolled", {true, true, true, 0.5f}, {true, false, true, 0.0f}, false},
        {"its bar always shown", {true, true, false, 0.0f}, {true, false, true, 0.0f}, false},
        {"no art for its bar", {true, false, false, 0.0f}, {true, false, true, 0.0f}, true},
        {"its bar turned off", {false, true, false, 0.0f}, {true, false, true, 0.0f}, true},
        {"a side bar always shown", {false, false, true, 0.0f}, {true, true, false, 0.0f}, false},
        {"a side bar shown while scrolled", {false, false, true, 0.0f}, {true, true, true, 0.5f}, false},
        {"a side bar hidden till scrolled", {false, false, true, 0.0f}, {true, true, true, 0.0f}, true},
        {"no art for a side bar", {false, false, true, 0.0f}, {true, false, false, 0.0f}, true},
        {"a side bar turned off", {false, false, true, 0.0f}, {false, true, false, 0.0f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NPGUIWindow* page = Page("Ranking");
        auto* rows = Add<NPGUIScrollPanel>(page, "Rows", 50, 50, 200, 100);
        Caption(rows, "RowText", 10, 94, 100, L"cut row"); // its lower half below the list
        NPGUIDesktop::sInstance->Update(0.0f);
        rows->m_bVScroll = c.v.on;
        rows->m_VScrollMidFrame = c.v.art ? NPGUIFrameRef(0, 0) : NPGUIFrameRef::Invalid;
        rows->m_bVScrollAutoHide = c.v.autoHide;
        rows->SetVScrollBarAlpha(c.v.alpha);
        rows->m_bHScroll = c.h.on;
        rows->m_HScrollMidFrame = c.h.art ? NPGUIFrameRef(0, 0) : NPGUIFrameRef::Invalid;
        rows->m_bHScrollAutoHide = c.h.autoHide;
        rows->SetHScrollBarAlpha(c.h.alpha);
        EXPECT_EQ(Faults(), c.cut ? Said{"inside RowText"} : Said{});
        Desktop()->DelChild(page, true);
    }
    // A swiper moves its pages through its box as a list its rows: half way
    // through a glide to the second, each is partly in view.
    auto* pages = Add<NPGUISwiper>(Page("Help"), "Pages", 50, 50, 200, 100);
    Box(pages, "First", 0, 0, 200, 100);
    Box(pages, "Second", 0, 0, 200, 100);
    NPGUIDesktop::sInstance->Update(0.0f);
    pages->SetCurrPage(1, true);
    for (int frame = 0; frame < NPGUISwiper::kGlideFrames / 2; ++frame) {
        NPGUIDesktop::sInstance->ProcGUIMsg();
        NPGUIDesktop::sInstance->Update(1.0f / 60.0f);
    }
    const NPRect second = pages->RecChildByName("Second")->GetRenderRealRTAbs();
    const auto across = [&](int edge) { return second.left < edge && second.right > edge; };
    EXPECT_TRUE(across(50) || across(250)) << "not gliding: " << second.left << " to " << second.right;
    EXPECT_EQ(Faults(), Said{});
}

// What a control draws, whether it lets what lies under it show through,
// and a veil: a see-through control drawing over the whole screen; frame 0
// of the sprite file is a 30 x 20 white picture.
class ComposedDraws : public DesktopOnGL
{
protected:
    ComposedDraws() : DesktopOnGL(400, 300) {}
    void SetUp() override
    {
        using namespace AssetTexts;
        SpriteFixture::SetUp();
        NPConfig::mGUIAdapter = 0;
        StartDesktop(Image(0, "white", 0, 0, 30, 20), Frame(0, "white", ImageRef(7, 0, 0, 0)), "", 0xFFFFFFFFu);
    }
};

TEST_F(ComposedDraws, WhatAControlDrawsAndWhetherItIsAVeil)
{
    enum FrameKind
    {
        kNoFrame,
        kFrame,
        kMissingFrame
    };
    struct Case
    {
        const char* name;
        bool colour;
        float colourAlpha, alpha;
        bool drawFrame;
        FrameKind frame;
        float frameAlpha;
        bool visible;
        float height;
        bool draws, seeThrough, veil;
    } cases[] = {
        {"nothing", false, 1, 1, false, kNoFrame, 1, true, 300, false, false, false},
        {"its colour", true, 1, 1, false, kNoFrame, 1, true, 300, true, false, false},
        {"its colour half faded", true, 1, 0.5f, false, kNoFrame, 1, true, 300, true, true, true},
        {"a clear colour", true, 0, 1, false, kNoFrame, 1, true, 300, false, false, false},
        {"its colour faded out", true, 1, 0, false, kNoFrame, 1, true, 300, false, true, false},
        {"half faded, drawing nothing", false, 1, 0.5f, false, kNoFrame, 1, true, 300, false, true, false},
        {"a frame", false, 1, 1, true, kFrame, 1, true, 300, true, false, false},
        {"a tinted frame", false, 1, 1, true, kFrame, 0.5f, true, 300, true, true, true},
        {"a clear frame", false, 1, 1, true, kFrame, 0, true, 300, false, true, false},
        {"a frame not to be drawn", false, 1, 1, false, kFrame, 1, true, 300, false, false, false},
        {"a frame the sprites lack", false, 1, 1, true, kMissingFrame, 1, true, 300, false, false, false},
        {"its colour half faded, hidden", true, 1, 0.5f, false, kNoFrame, 1, false, 300, true, true, false},
        {"its colour half faded, short of the screen", true, 1, 0.5f, false, kNoFrame, 1, true, 200, true, true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* box = static_cast<NPGUIPanel*>(NPGUIDesktop::sInstance->AddChild(NPGUIPanel::NewControl(), true));
        PlaceControl(*box, 0, 0, 400, c.height);
        box->m_bDrawColor = c.colour;
        box->m_Color.a = c.colourAlpha;
        box->m_fAlpha = c.alpha;
        box->m_bDrawFrame = c.drawFrame;
        box->m_BackFrame.clear();
        if (c.frame != kNoFrame)
            box->m_BackFrame.emplace_back(NPGUIFrameRef(0, c.frame == kFrame ? 0 : 9), NPColor(1, 1, 1, c.frameAlpha));
        box->m_bVisible = c.visible;
        NPGUIDesktop::sInstance->Update(0.0f);
        EXPECT_EQ(NPGUIComposedCheck::DrawsItself(*box), c.draws);
        EXPECT_EQ(NPGUIComposedCheck::SeeThrough(*box), c.seeThrough);
        EXPECT_EQ(NPGUIComposedCheck::IsVeil(*box, NPRect(0, 0, 400, 300)), c.veil);
        NPGUIDesktop::sInstance->DelChild(box, true);
    }
}

} // namespace
