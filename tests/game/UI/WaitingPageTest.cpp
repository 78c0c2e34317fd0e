/*
 * Drives the waiting page, two alert boxes and the star background through the GUI desktop and
 * checks what is visible, which texts show and which callbacks run. The page tests fetch the page
 * from PanelCenter, call ShowMessage, let Settle advance the animations and then send clicks
 * through HandleEvent. Confirmed callbacks end up in gConfirms, which SetUp empties before each
 * page test. The star tests build UIBackgroundAnime over panels of their own and feed it
 * animation-stop events by hand.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameHelper.h"
#include "MessageBoxUI.h"
#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "PanelCenter.h"
#include "RandomGenerator.h"
#include "UIBackgroundAnime.h"
#include "UIFunction.h"
#include "UITestSupport.h"
#include "WaitingUIImp.h"

using namespace Lumora;

namespace {

// One (target, argument) pair per callback run, so a test can check the number of calls as well as
// the pointers handed through.
std::vector<std::pair<void*, void*>> gConfirms;

void Confirmed(void* target, void* argument)
{
    gConfirms.emplace_back(target, argument);
}

void ClickWaitingControl(NPGUIControl* control)
{
    // A failed ASSERT returns from this helper only: a null control fails the test without being
    // dereferenced, and the calling test goes on.
    ASSERT_NE(control, nullptr);
    NPGUIEventArgs args(control);
    control->HandleEvent(NPGUIEvent::ButtonClick, args);
}

class WaitingPageTest : public UIFixture
{
protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        gConfirms.clear();
        page = NPObjectRef::DynamicCast<WaitingUIImp>(PanelCenter::self->GetPanel(PT_WAITING, true));
        ASSERT_NE(page, nullptr);
    }
    // Runs the page's key animations to their ends.
    void Settle()
    {
        // Sixty updates of 0.1 add up to 6.0 of animation time. That has to outlast the page's
        // animations, or the visibility checks that follow would look at a half-finished state.
        for (int i = 0; i < 60; ++i)
            Desktop().Update(0.1f);
    }

    WaitingUIImp* page = nullptr;
};

TEST_F(WaitingPageTest, MessageWithoutButtonShowsTheInertCancelButton)
{
    int target = 0;
    page->ShowMessage("Sending", false, &target, &Confirmed, nullptr);
    Settle();
    EXPECT_TRUE(page->m_bVisible);
    EXPECT_TRUE(page->m_pMessage_Panel->m_bVisible);
    EXPECT_FALSE(page->m_ploading_Picture->m_bVisible);
    EXPECT_EQ(page->m_pMessage_LabelLabel->GetTextA(), "Sending");
    EXPECT_TRUE(page->m_pCancel_Button->m_bVisible);
    EXPECT_FALSE(page->m_pMessage_Button->m_bVisible);
    // A callback was registered although no confirm button shows, so an empty gConfirms proves
    // that the cancel button neither runs it nor closes the page.
    ClickWaitingControl(page->m_pCancel_Button);
    Settle();
    EXPECT_TRUE(gConfirms.empty());
    EXPECT_TRUE(page->m_bVisible);
    EXPECT_TRUE(page->m_pMessage_Panel->m_bVisible);
    // Its owner ends it.
    page->Reset();
    Settle();
    EXPECT_TRUE(page->m_ploading_Picture->m_bVisible);
    EXPECT_FALSE(page->m_pMessage_Panel->m_bVisible);
    EXPECT_TRUE(page->m_bVisible);
}

TEST_F(WaitingPageTest, ConfirmCallsBackOnceThenHidesInLoadingState)
{
    // Both passes use the same page, so the second one also shows that a page hidden by a
    // confirmation can be shown again.
    for (bool withCallback : {true, false}) {
        SCOPED_TRACE(withCallback ? "with a callback" : "without a callback");
        gConfirms.clear();
        int target = 0;
        int argument = 0;
        page->ShowMessage("Done", true, &target, withCallback ? &Confirmed : nullptr, &argument);
        Settle();
        EXPECT_TRUE(page->m_pMessage_Button->m_bVisible);
        EXPECT_FALSE(page->m_pCancel_Button->m_bVisible);
        ClickWaitingControl(page->m_pMessage_Button);
        Settle();
        if (withCallback) {
            ASSERT_EQ(gConfirms.size(), 1u);
            EXPECT_EQ(gConfirms[0].first, &target);
            EXPECT_EQ(gConfirms[0].second, &argument);
        } else {
            EXPECT_TRUE(gConfirms.empty());
        }
        EXPECT_FALSE(page->m_bVisible);
        EXPECT_TRUE(page->m_ploading_Picture->m_bVisible);
        EXPECT_FALSE(page->m_pMessage_Panel->m_bVisible);
        // The stored call is gone: a second click calls nothing.
        page->OnClickConfirmButton();
        EXPECT_EQ(gConfirms.size(), withCallback ? 1u : 0u);
    }
}

TEST_F(WaitingPageTest, AlertsAreOneButtonBoxesWithTheirTexts)
{
    // The message box pool is set up before the first alert and released only after all its boxes
    // were found free.
    MessageBoxUI::InitMessageBox();
    const struct
    {
        void (*alert)(NPGUIWindow*);
        unsigned long text;
    } cases[] = {{&UIFunction::ShowWhiteListAlert, 214}, {&UIFunction::ShowInviteLimitAlert, 471}};
    for (const auto& c : cases) {
        c.alert(page);
        // The alert's box must be the first child of the page. Closing it at the end of the pass
        // lets the next alert's box take that place.
        MessageBoxUI* box = NPObjectRef::DynamicCast<MessageBoxUI>(page->GetChild(0));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->m_pContent1_Label->GetTextA(), GetTranslation(c.text));
        EXPECT_FALSE(GetTranslation(c.text).empty());
        EXPECT_TRUE(box->m_pBtn_Panel->m_bVisible);
        EXPECT_FALSE(box->m_pBtn2_Panel->m_bVisible);
        box->Close();
    }
    // An alert without a parent window must not take a box from the pool.
    UIFunction::ShowWhiteListAlert(nullptr);
    for (MessageBoxUI* box : MessageBoxUI::GetPool())
        EXPECT_TRUE(box->IsFree());
    EXPECT_TRUE(UIFunction::SetIcon(nullptr, "u1"));
    MessageBoxUI::ReleaseMessageBox();
    EndFrame();
}

using BackgroundAnimeTest = UIFixture;

TEST_F(BackgroundAnimeTest, NextStarIsAlwaysOneOfTheOtherTwo)
{
    // A fixed seed makes the 300 draws repeatable, so the distribution check below gives the same
    // result on every run.
    RandomGenerator::Init(20261212u);
    NPOwned<NPGUIPanel> host = NPMakeOwned<NPGUIPanel>();
    // With false the stars get a panel of their own, different from the host. The next test passes
    // true and gets its own panel back.
    UIBackgroundAnime stars(host.get(), false);
    ASSERT_NE(stars.GetPanel(), nullptr);
    ASSERT_NE(stars.GetPanel(), host.get());
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(stars.GetStar(i), nullptr);
    int seen[3] = {};
    int previous = stars.GetCurrent();
    EXPECT_TRUE(stars.GetStar(previous)->m_bVisible);
    for (int step = 0; step < 300; ++step) {
        // The sender must be the current star for the event to count. Hide and Show alternate, as
        // either one ending has to move on to another star.
        NPGUIEventArgs args(stars.GetStar(previous));
        args.fireEvent = step % 2 ? NPGUIEvent::Show : NPGUIEvent::Hide;
        stars.OnEventAnimStop(args);
        const int current = stars.GetCurrent();
        ASSERT_NE(current, previous) << "step " << step;
        ASSERT_GE(current, 0);
        ASSERT_LT(current, 3);
        ++seen[current];
        previous = current;
    }
    // 300 steps over three stars average 100 each, so more than 60 apiece shows that no star is
    // neglected.
    for (int n : seen)
        EXPECT_GT(n, 60);
    // Another sender changes nothing.
    NPGUIEventArgs other(host.get());
    stars.OnEventAnimStop(other);
    EXPECT_EQ(stars.GetCurrent(), previous);
}

TEST_F(BackgroundAnimeTest, PanelWithoutStarsStaysStill)
{
    // A panel without star children leaves the star pointers null, and both the stop event and
    // Update must cope with that.
    NPOwned<NPGUIPanel> bare = NPMakeOwned<NPGUIPanel>();
    UIBackgroundAnime stars(bare.get(), true);
    EXPECT_EQ(stars.GetPanel(), bare.get());
    EXPECT_EQ(stars.GetStar(0), nullptr);
    NPGUIEventArgs args(bare.get());
    stars.OnEventAnimStop(args);
    stars.Update(0.1f);
    UIBackgroundAnime none(nullptr, false);
    EXPECT_EQ(none.GetPanel(), nullptr);
}

} // namespace
