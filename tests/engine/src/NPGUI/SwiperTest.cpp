/*
 * Tests the paged swiper: how it lays its pages side by side, how drags, flicks and SetCurrPage
 * choose a page, and how its page dots are drawn. Touches go in through the touch processor while
 * the desktop's updates advance the time, so a gesture's speed is set by the updates between its
 * touches. A release or an animated page change starts a glide that runs over later updates, while
 * a change without animation moves the pages at the next one. A counting subclass records the
 * events, which the tests compare with the current page and the pages' positions.
 */
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "../NP2DSprite/Asset/AssetTexts.h"
#include "DesktopOnGL.h"
#include "GUITestSupport.h"
#include "NP2DSRenderStep.h"
#include "NPGUILib.h"
#include "NPGUISwiper.h"
#include "NPXmlHelper.h"
#include "SpriteFixture.h"

namespace {
constexpr float kSwiperFrame = 0.033f; // one key frame of the glides
constexpr float kPause = 0.1f;   // longer than the swiper's pause

// Counts page changes and the glides' tagged animation events.
class CountingSwiper : public NPGUISwiper
{
public:
    void OnEventSwiperChanged(NPGUIEventArgs& args) override
    {
        // GetCurrPage() already gives the new page when the event arrives, so the list reads as
        // the pages moved to, in order.
        changes.push_back(GetCurrPage());
        NPGUISwiper::OnEventSwiperChanged(args);
    }
    void OnEventAnimStop(NPGUIEventArgs& args) override
    {
        // The end of a page's glide carries SwiperChanged as its tag, which tells it from other
        // animations. The pages report one by one, so one glide of three shown pages adds 3.
        glideStops += args.fireEvent == NPGUIEvent::SwiperChanged ? 1 : 0;
        NPGUISwiper::OnEventAnimStop(args);
    }
    std::vector<int32_t> changes;
    int glideStops = 0;
};

// A 400 x 200 swiper at (100, 100) with three pages.
class Swiper : public GUITest
{
protected:
    void SetUp() override
    {
        GUITest::SetUp();
        NPGUIWindow* window = AddWindow(NPMakeOwned<NPGUIWindow>(), 0, 0, 1136, 640);
        swiper = static_cast<CountingSwiper*>(window->AddChild(NPGUIControlOwned(new CountingSwiper()), true));
        Place(*swiper, 100, 100, 400, 200);
        for (int i = 0; i < 3; ++i) {
            pages[i] = swiper->AddChild(NPGUIPanel::NewControl(), true);
            // The 10 x 10 does not last: at the update below the swiper gives its pages the place
            // and size of its view.
            Place(*pages[i], 0, 0, 10, 10);
        }
        Desktop().Update(0.0f);
    }
    NPGUITouchProc& Touch() { return *NPGUITouchProc::sInstance; }
    // Left edge of page i relative to the swiper: without padding, the page that fills the view is
    // at 0.
    float X(int i) const { return pages[i]->m_RenderPT.ToReal(pages[i]->m_bAcceptPTLS).x; }
    // A drag from x = 300 by `travel` pixels in 20-pixel steps with a pause
    // after each: no speed is left at the release.
    void SlowDrag(int travel)
    {
        // `travel` has to be a multiple of 20, or the last part of it would come with the release
        // instead of a move. -220 takes 11 moves and ends at x = 80, outside the swiper, which
        // still follows the touch.
        const int step = travel < 0 ? -20 : 20;
        Touch().OnTouchDown(1, 300, 200, 0, 0);
        for (int moved = step; std::abs(moved) <= std::abs(travel); moved += step) {
            Touch().OnTouchMove(1, 300 + moved, 200, 0, 0);
            Desktop().Update(kPause);
        }
        Touch().OnTouchRise(1, 300 + travel, 200, 0, 0);
    }
    void Settle()
    {
        // Three updates to spare beyond the glide's frames, so positions read afterwards are
        // final.
        for (int i = 0; i < NPGUISwiper::kGlideFrames + 3; ++i)
            Desktop().Update(kSwiperFrame);
    }

    CountingSwiper* swiper = nullptr;
    NPGUIControl* pages[3] = {};
};

// The view is 400 - 10 - 20 = 370 by 200 - 5 - 15 = 180 pixels. The pages follow each other at the
// view's width, not the swiper's, so page 1 starts at 10 + 370 = 380.
TEST_F(Swiper, PagesFillTheViewInsideThePaddingSideBySide)
{
    swiper->m_ClientPD = NPRect(10, 5, 20, 15);
    NPGUIEventArgs args(swiper);
    // The padding was written straight to the field, so its change handler is called by hand
    // before the update.
    swiper->OnClientPDChanged(args);
    Desktop().Update(0.0f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pages[i]->m_RenderPT.ToReal(pages[i]->m_bAcceptPTLS), NPVector2(10.0f + 370.0f * i, 5.0f)) << i;
        EXPECT_EQ(pages[i]->m_RenderSZ.ToReal(pages[i]->m_bAcceptSZLS), NPVector2(370, 180)) << i;
    }
}

// The cases share one swiper and depend on their order: the third starts on page 1, where the
// second ended, and the fourth on page 0. Half the width is 200 pixels, so 160 falls back and 220
// moves on. The pauses in SlowDrag keep speed out of the decision.
TEST_F(Swiper, SlowDragReturnsUnderHalfTheWidthAndMovesOnePageBeyondIt)
{
    const struct
    {
        const char* name;
        int travel;
        int32_t page;
        std::vector<int32_t> changes;
    } cases[] = {
        {"40 % left returns", -160, 0, {}},
        {"past half left moves on", -220, 1, {1}},
        {"past half right from page 1 moves back", 220, 0, {0}},
        {"past half right on page 0 stays", 220, 0, {}},
    };
    for (const auto& c : cases) {
        swiper->changes.clear();
        swiper->glideStops = 0;
        const int32_t from = swiper->GetCurrPage();
        SlowDrag(c.travel);
        EXPECT_EQ(swiper->GetCurrPage(), c.page) << c.name;
        EXPECT_EQ(swiper->changes, c.changes) << c.name;
        Settle();
        EXPECT_EQ(swiper->glideStops, 3) << c.name << ": every page glides, also back to its place";
        // With page 1 current the pages rest at -400, 0 and 400.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(X(i), 400.0f * (i - c.page)) << c.name << " page " << i << " from " << from;
    }
}

// 40 pixels are far below the 200 a slow drag needs, so speed alone changes the page here. The
// limit is half the width per second, 200 px/s.
TEST_F(Swiper, FastFlickMovesOnePageEvenWhenShort)
{
    Touch().OnTouchDown(1, 300, 200, 0, 0);
    Desktop().Update(0.01f);
    Touch().OnTouchMove(1, 290, 200, 0, 0);
    Desktop().Update(0.02f);
    Touch().OnTouchMove(1, 260, 200, 0, 0);
    Desktop().Update(0.01f);
    Touch().OnTouchRise(1, 260, 200, 0, 0);
    EXPECT_EQ(swiper->GetCurrPage(), 1) << "40 pixels in 40 ms is 1000 px/s, over half the width per second";
    EXPECT_EQ(swiper->changes, (std::vector<int32_t>{1}));
}

// Whether a move is slowed depends on where the page stands before it. The first 20 pixels start
// from 0 and count in full; the next 20 start right of the pad and count half, which gives 20 + 10
// = 30.
TEST_F(Swiper, DraggingRightOnTheFirstPageFollowsAtHalfSpeedAndSettlesBack)
{
    Touch().OnTouchDown(1, 300, 200, 0, 0);
    Touch().OnTouchMove(1, 320, 200, 0, 0);
    EXPECT_EQ(X(0), 20.0f) << "the page is not yet right of the pad";
    Touch().OnTouchMove(1, 340, 200, 0, 0);
    EXPECT_EQ(X(0), 30.0f);
    EXPECT_EQ(X(2), 830.0f) << "every page moves";
    Desktop().Update(kPause);
    Touch().OnTouchRise(1, 340, 200, 0, 0);
    Settle();
    EXPECT_EQ(swiper->GetCurrPage(), 0);
    EXPECT_TRUE(swiper->changes.empty());
    EXPECT_EQ(X(0), 0.0f);
}

// Mirrors the drag on the first page: the last page goes to -20 and then to -30. Page 0, two
// widths to the left, ends at -800 - 30 = -830.
TEST_F(Swiper, DraggingLeftOnTheLastPageFollowsAtHalfSpeed)
{
    swiper->SetCurrPage(2, false);
    // Without this update the pages would still lie as for page 0, and the drag would start from
    // there.
    Desktop().Update(0.0f);
    Touch().OnTouchDown(1, 300, 200, 0, 0);
    Touch().OnTouchMove(1, 280, 200, 0, 0);
    EXPECT_EQ(X(2), -20.0f) << "the page is not yet left of the pad";
    Touch().OnTouchMove(1, 260, 200, 0, 0);
    EXPECT_EQ(X(2), -30.0f);
    EXPECT_EQ(X(0), -830.0f) << "every page moves";
    Touch().OnTouchRise(1, 260, 200, 0, 0);
}

// With a page hidden the current page is counted among the shown ones: on
// the last shown page a drag left follows at full speed until that page
// passes the pad, as without the hidden one.
TEST_F(Swiper, AHiddenPageDoesNotMoveTheEndsOfTheShownOnes)
{
    pages[0]->Hide(false);
    // 1 means the second shown page, which is pages[2], because pages[0] is not counted. pages[1]
    // then lies one width to the left.
    swiper->SetCurrPage(1, false);
    Desktop().Update(0.0f);
    ASSERT_EQ(X(2), 0.0f) << "the last shown page fills the view";
    Touch().OnTouchDown(1, 300, 200, 0, 0);
    Touch().OnTouchMove(1, 280, 200, 0, 0);
    EXPECT_EQ(X(2), -20.0f);
    Touch().OnTouchMove(1, 260, 200, 0, 0);
    EXPECT_EQ(X(2), -30.0f) << "past the end: half speed";
    Touch().OnTouchRise(1, 260, 200, 0, 0);
    Settle();
    EXPECT_EQ(X(2), 0.0f) << "the shown pages glide back, the hidden one takes no place";
    EXPECT_EQ(X(1), -400.0f);
}

// With every page hidden no shown page is current, so no end holds the
// drag back: the (hidden) pages follow the finger at its own speed, and
// the swiper looks up no page past its children.
TEST_F(Swiper, ADragWithEveryPageHiddenHasNoEndToSlowIt)
{
    for (NPGUIControl* page : pages)
        page->Hide(false);
    Desktop().Update(0.0f);
    // The drag is measured from where it found the pages. Its moves of -20 and +40 leave +20; at
    // half speed for either of them the sum would differ.
    const float before[3] = {X(0), X(1), X(2)};
    Touch().OnTouchDown(1, 300, 200, 0, 0);
    Touch().OnTouchMove(1, 280, 200, 0, 0);
    Touch().OnTouchMove(1, 320, 200, 0, 0);
    Touch().OnTouchRise(1, 320, 200, 0, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(X(i), before[i] + 20.0f) << "page " << i;
}

// A release's speed counts the finger's time from the touch, however long
// the swiper sat untouched before it: 20 pixels in 110 ms (a 40 ms rest
// first) is under half the width per second, and stays.
TEST_F(Swiper, SameShortDragStaysWhateverTheWaitBeforeIt)
{
    // 20 pixels in 110 ms is about 182 px/s, under the limit of 200. Counted from the first move
    // it would be 20 pixels in 70 ms, about 286 px/s, and the page would change, so the rest
    // before that move has to count.
    for (float wait : {0.0f, 1.0f}) {
        Desktop().Update(wait);
        Touch().OnTouchDown(1, 300, 200, 0, 0);
        Desktop().Update(0.04f);
        Touch().OnTouchMove(1, 290, 200, 0, 0);
        Desktop().Update(0.035f);
        Touch().OnTouchMove(1, 280, 200, 0, 0);
        Desktop().Update(0.035f);
        Touch().OnTouchRise(1, 280, 200, 0, 0);
        EXPECT_EQ(swiper->GetCurrPage(), 0) << "after " << wait << " s";
        Settle();
    }
    EXPECT_TRUE(swiper->changes.empty());
}

// A release at exactly half the width per second (25 pixels in 125 ms)
// stays on its page, the swiper's first gesture as well as a later one.
TEST_F(Swiper, ReleaseAtExactlyHalfTheWidthPerSecondStays)
{
    swiper->SetCurrPage(1, false);
    Desktop().Update(0.0f);
    // SetCurrPage has recorded a change of its own, which must not count against the gestures.
    swiper->changes.clear();
    for (int gesture = 0; gesture < 2; ++gesture) {
        Touch().OnTouchDown(1, 300, 200, 0, 0);
        // 0.03125 s is 1/32, which a float holds exactly, so four steps make 0.125 s without
        // rounding and the speed is exactly 200 px/s. The limit has to be passed, not just met;
        // otherwise this drag to the right would lead to page 0.
        for (int x : {310, 315, 320, 325}) {
            Desktop().Update(0.03125f);
            Touch().OnTouchMove(1, x, 200, 0, 0);
        }
        Touch().OnTouchRise(1, 325, 200, 0, 0);
        EXPECT_EQ(swiper->GetCurrPage(), 1) << "gesture " << gesture;
        Settle();
    }
    EXPECT_TRUE(swiper->changes.empty());
}

// One update sets the pages moving, so the touch meets a running glide. No update comes between
// the two reads of X(0), so a difference could come from the drag alone.
TEST_F(Swiper, DragsAreIgnoredWhileThePagesGlide)
{
    swiper->SetCurrPage(2, true);
    Desktop().Update(kSwiperFrame);
    const float before = X(0);
    Touch().OnTouchDown(1, 300, 200, 0, 0);
    Touch().OnTouchMove(1, 200, 200, 0, 0);
    EXPECT_EQ(X(0), before);
    EXPECT_EQ(Desktop().GetEventCtrl(), nullptr);
    Touch().OnTouchRise(1, 200, 200, 0, 0);
    Settle();
    EXPECT_EQ(swiper->GetCurrPage(), 2);
    EXPECT_EQ(X(0), -800.0f);
}

// The event is raised inside SetCurrPage, while the pages still lie as before. Code that reads
// positions right after the call sees the old layout until the next update.
TEST_F(Swiper, SetCurrPageRaisesOneChangePerNewPage)
{
    swiper->SetCurrPage(1, false);
    swiper->SetCurrPage(1, false);
    EXPECT_EQ(swiper->changes, (std::vector<int32_t>{1}));
    EXPECT_EQ(X(1), 400.0f) << "placed at the next update, not at once";
    Desktop().Update(0.0f);
    EXPECT_EQ(X(1), 0.0f);
    EXPECT_EQ(X(0), -400.0f);
    EXPECT_EQ(swiper->glideStops, 0) << "no glide without animation";
}

// Page 2 closes up from 800 to 400 while the hidden page 1 keeps its 400, so the two have the same
// position. The page count goes by the shown pages.
TEST_F(Swiper, HidingAPageRelaysOutTheOthers)
{
    pages[1]->Hide(false);
    Desktop().Update(0.0f);
    EXPECT_EQ(swiper->GetPageCount(), 2);
    EXPECT_EQ(X(0), 0.0f);
    EXPECT_EQ(X(2), 400.0f);
    EXPECT_EQ(X(1), 400.0f) << "a hidden page is not moved";
}

// The binary and XML copies are compared by frame id. The ids 9 and 4 differ, so two swapped
// frames would show. A clone is made in memory and is compared with the whole reference, file
// included.
TEST(SwiperFile, FramesTravelThroughXmlBinaryAndClones)
{
    NPGUISwiper source;
    source.m_CurrPageFrame = NPGUIFrameRef(3, 9);
    source.m_GrayPageFrame = NPGUIFrameRef(3, 4);
    StringStream out;
    source.SaveBinProperty(out);
    StringStream in(out.Bytes());
    NPGUISwiper bin;
    ASSERT_TRUE(bin.LoadBinProperty(in));
    // The file travels as its GUID; without loaded frame files only the id
    // comes back.
    EXPECT_EQ(bin.m_CurrPageFrame.m_uFrameID, 9u);
    EXPECT_EQ(bin.m_GrayPageFrame.m_uFrameID, 4u);
    // The cuts run from an empty stream to one byte short of the end. The longer ones may hold a
    // complete frame, and even then the load has to leave the default in place.
    for (size_t n = 0; n < out.Bytes().size(); ++n) {
        StringStream cut(out.Bytes().substr(0, n));
        NPGUISwiper damaged;
        EXPECT_FALSE(damaged.LoadBinProperty(cut)) << n << " bytes";
        EXPECT_EQ(damaged.m_CurrPageFrame, NPGUIFrameRef::Invalid) << "nothing kept from a short stream";
    }

    TiXmlDocument doc;
    // The document owns the element linked into it, so nothing is deleted here. The properties are
    // written into that element and read back from it.
    doc.LinkEndChild(new TiXmlElement("NPGUISwiper"));
    source.SaveXmlProperty(doc.FirstChildElement());
    NPGUISwiper xml;
    xml.LoadXmlProperty(doc.FirstChildElement());
    EXPECT_EQ(xml.m_CurrPageFrame.m_uFrameID, 9u);
    EXPECT_EQ(xml.m_GrayPageFrame.m_uFrameID, 4u);

    NPGUISwiper clone;
    clone.CloningProperty(&source);
    EXPECT_EQ(clone.m_CurrPageFrame, source.m_CurrPageFrame);
    EXPECT_EQ(clone.m_GrayPageFrame, source.m_GrayPageFrame);
}

// The form has to be set before Init(), which brings up the templates. The factories are cleared
// after ShutDown() so that the second pass registers them anew.
TEST(SwiperFile, BundleCarriesASwiperTemplateInEitherForm)
{
    for (bool binary : {false, true}) {
        NPConfig::Reset();
        NPConfig::mBinaryLoad = binary;
        NPGUILib::Init();
        const NPGUIControl* t = NPGUISwiper::sGetTemplate("PageSwiper");
        ASSERT_NE(t, nullptr) << (binary ? "binary" : "XML");
        EXPECT_STREQ(t->GetClassName(), "NPGUISwiper");
        EXPECT_EQ(static_cast<const NPGUISwiper*>(t)->m_CurrPageFrame.m_uFrameID, 2u);
        NPGUILib::ShutDown();
        NPGUIControl::ClearControlFactories();
    }
    NPConfig::Reset();
}

// Dots drawn with a 30 x 20 frame on a 256 x 128 screen.
class SwiperDots : public DesktopOnGL
{
protected:
    SwiperDots() : DesktopOnGL(256, 128) {}
    void SetUp() override
    {
        using namespace AssetTexts;
        SpriteFixture::SetUp();
        // Both frames show the same 30 x 20 image, so a dot has the same size whether its page is
        // current or not.
        StartDesktop(Image(0, "dot", 0, 0, 30, 20),
                     Frame(0, "curr", ImageRef(7, 0, 0, 0)) + Frame(1, "gray", ImageRef(7, 0, 0, 0)));
    }
};

// The row stands on the bottom pad: 100 - 5 = 95 is its lower edge, and 95 - 20 = 75 its upper
// one. The tail pool holds one element per dot, so its size gives the number of dots drawn.
TEST_F(SwiperDots, RowIsCentredOnTheBottomEdgeAndShrinksWithAHiddenPage)
{
    NPGUIDesktop& desktop = *NPGUIDesktop::sInstance;
    NPGUISwiper* swiper = static_cast<NPGUISwiper*>(desktop.AddChild(NPGUISwiper::NewControl(), true));
    PlaceControl(*swiper, 0, 0, 200, 100);
    swiper->m_ClientPD = NPRect(10, 0, 10, 5);
    swiper->m_CurrPageFrame = NPGUIFrameRef(0, 0);
    swiper->m_GrayPageFrame = NPGUIFrameRef(0, 1);
    NPGUIControl* pages[3];
    for (NPGUIControl*& p : pages)
        p = swiper->AddChild(NPGUIPanel::NewControl(), true);
    desktop.Update(0.0f);
    desktop.Render();
    EXPECT_EQ(swiper->GetTailPool().GetElements().size(), 3u);
    // Three 30-pixel dots in 180 pixels between the pads start at 10 + 45.
    EXPECT_EQ(swiper->GetPageDotRect(0, 3), NPRect(55, 75, 85, 95));
    EXPECT_EQ(swiper->GetPageDotRect(2, 3), NPRect(115, 75, 145, 95));

    pages[2]->Hide(false);
    desktop.Update(0.0f);
    desktop.Render();
    EXPECT_EQ(swiper->GetTailPool().GetElements().size(), 2u);
    // Two dots take 60 of the 180 pixels, which leaves 60 on either side: 10 + 60 = 70.
    EXPECT_EQ(swiper->GetPageDotRect(0, 2), NPRect(70, 75, 100, 95));
    // The render step is one shared instance, emptied here while the swiper drawn through it still
    // exists.
    NP2DSRenderStep::sInstance->Clear();
}
} // namespace
