#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../NPFont/FontFixture.h"
#include "GUITestSupport.h"
#include "NPGUIButton.h"
#include "NPGUIComposedCheck.h"
#include "NPGUIDesktop.h"
#include "NPGUIFrameRef.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "NPGUIScrollPanel.h"
#include "NPGUIWindow.h"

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
        {"beside it", 200, 0, 100, 100, false, 1.0f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NPGUIWindow* page = Page("Options");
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
    // A veil over the page's own veil is no box.
    NPGUIWindow* page = Page("Stage");
    Veil(page);
    Veil(page);
    Add<NPGUIButton>(page, "OK", 150, 140, 100, 40);
    EXPECT_EQ(Faults(), (Said{"held OK", "held OK"}));
}

} // namespace
