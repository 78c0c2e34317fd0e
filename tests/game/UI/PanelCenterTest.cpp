/*
 * Exercises the page registry: one window per type, creation on request, deletion and re-texting
 * after a language change. Some tests go through PanelCenter::self and its real pages, others
 * build a local registry over kTestTable, whose windows need no layout. A deleted page leaves the
 * registry at once but stays on the desktop until EndFrame() runs the message pass, so several
 * tests look at both places before and after it. The remaining tests check the game's page table
 * and load the waiting layout in its XML and binary forms.
 */
#include <vector>

#include <gtest/gtest.h>

#include "LinePanel.h"
#include "LineUIImp.h"
#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "PanelCenter.h"
#include "ScreenMetrics.h"
#include "UITestSupport.h"
#include "WaitingUIImp.h"

using namespace Lumora;

namespace {

// A page that counts its re-texts.
class CountingWindow : public NPGUIWindow
{
public:
    // Counts the call, then runs the base version so that the window is still re-texted like an
    // ordinary page.
    void Retext() override
    {
        ++retexts;
        NPGUIWindow::Retext();
    }
    int retexts = 0;
};

// Gives the window to the desktop and returns a borrowed pointer. The raw pointer is taken first
// because release() empties the owner; it is valid only while the desktop holds the window.
NPGUIWindow* MakeCounting()
{
    NPOwned<CountingWindow> w = NPMakeOwned<CountingWindow>();
    CountingWindow* raw = w.get();
    NPGUIDesktop::sInstance->AddChild(NPGUIControlOwned(w.release()), true);
    return raw;
}

// Pages 3, 9 and 15 made in code, so that the registry's rules can be seen
// apart from any layout.
const PageTableRow kTestRows[] = {
    {PT_SPLASH, nullptr, nullptr, &MakeCounting},
    {PT_ITEM_SELECT, nullptr, nullptr, &MakeCounting},
    {PT_WAITING, nullptr, nullptr, &MakeCounting},
};
// The count is written by hand and has to follow the number of rows in kTestRows.
const PageTable kTestTable = {kTestRows, 3};

using PanelCenterTest = UIFixture;

TEST_F(PanelCenterTest, TwoRequestsGiveOneWindowFromOneLoad)
{
    // The desktop may already hold children, so the test measures growth from this count instead
    // of an absolute number.
    const size_t before = Desktop().GetChildCount();
    NPGUIWindow* first = PanelCenter::self->GetPanel(PT_WAITING, true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(PanelCenter::self->GetPanel(PT_WAITING, true), first);
    EXPECT_EQ(PanelCenter::self->GetPanel(PT_WAITING, false), first);
    EXPECT_EQ(Desktop().GetChildCount(), before + 1);
}

TEST_F(PanelCenterTest, TypesWithoutAPageGiveNullAndRegisterNothing)
{
    const size_t before = Desktop().GetChildCount();
    // Type 2 lies inside the range 1 to 31 used by the game's table but has no row; the other
    // values lie outside that range.
    for (int type : {0, 2, 32, -1, 1000}) {
        EXPECT_EQ(PanelCenter::self->GetPanel(type, true), nullptr) << type;
        EXPECT_EQ(PanelCenter::self->CreatePanel(type), nullptr) << type;
    }
    EXPECT_TRUE(PanelCenter::self->GetPanels().empty());
    EXPECT_EQ(Desktop().GetChildCount(), before);
}

// A page whose behaviour class lives above the registry's library makes
// its pages through its own creator; only types with a page take one.
TEST_F(PanelCenterTest, OwnCreatorReplacesTheTablesUntilItIsTakenBack)
{
    PanelCenter::self->SetCreator(PT_WAITING, &MakeCounting);
    PanelCenter::self->SetCreator(2, &MakeCounting);
    NPGUIWindow* own = PanelCenter::self->GetPanel(PT_WAITING, true);
    EXPECT_NE(dynamic_cast<CountingWindow*>(own), nullptr);
    EXPECT_EQ(PanelCenter::self->GetPanel(2, true), nullptr) << "type 2 has no page";
    // A null creator brings back the table's one, but this matters only when a page is next made:
    // the registered window is still returned until DelPanel() forgets it.
    PanelCenter::self->SetCreator(PT_WAITING, nullptr);
    EXPECT_EQ(PanelCenter::self->GetPanel(PT_WAITING, true), own) << "a registered page stays";
    PanelCenter::self->DelPanel(PT_WAITING);
    NPGUIWindow* table = PanelCenter::self->GetPanel(PT_WAITING, true);
    EXPECT_NE(dynamic_cast<WaitingUIImp*>(table), nullptr) << "the table's creator again";
}

TEST_F(PanelCenterTest, AbsentTypeWithoutCreateGivesNullAndMakesNothing)
{
    EXPECT_EQ(PanelCenter::self->GetPanel(PT_WAITING, false), nullptr);
    EXPECT_TRUE(PanelCenter::self->GetPanels().empty());
    // Deleting a type that was not registered must not queue a message, which the empty message
    // queue shows.
    PanelCenter::self->DelPanel(PT_WAITING);
    EXPECT_EQ(Desktop().GetMsgCount(), 0u);
}

TEST_F(PanelCenterTest, DelAllKeepsOnlyTheItemSelectionPage)
{
    // The local registry makes all three types as plain counting windows, so the outcome depends
    // on the registry's rules alone.
    PanelCenter registry(kTestTable);
    NPGUIWindow* splash = registry.GetPanel(PT_SPLASH, true);
    NPGUIWindow* items = registry.GetPanel(PT_ITEM_SELECT, true);
    NPGUIWindow* waiting = registry.GetPanel(PT_WAITING, true);
    ASSERT_TRUE(splash && items && waiting);
    registry.DelAll();
    ASSERT_EQ(registry.GetPanels().size(), 1u);
    EXPECT_EQ(registry.GetPanel(PT_ITEM_SELECT, false), items);
    // Forgotten at once, deleted at the desktop's next message pass.
    EXPECT_TRUE(OnDesktop(splash));
    EXPECT_TRUE(OnDesktop(waiting));
    EndFrame();
    EXPECT_FALSE(OnDesktop(splash));
    EXPECT_FALSE(OnDesktop(waiting));
    EXPECT_TRUE(OnDesktop(items));
}

TEST_F(PanelCenterTest, DeletedPageLivesUntilTheMessagePassWhileANewOneIsMade)
{
    NPGUIWindow* old = PanelCenter::self->GetPanel(PT_WAITING, true);
    ASSERT_NE(old, nullptr);
    PanelCenter::self->DelPanel(PT_WAITING);
    EXPECT_EQ(PanelCenter::self->GetPanel(PT_WAITING, false), nullptr);
    NPGUIWindow* fresh = PanelCenter::self->GetPanel(PT_WAITING, true);
    ASSERT_NE(fresh, nullptr);
    // The old window is still alive here, so its address cannot have been reused and different
    // pointers do mean different windows.
    EXPECT_NE(fresh, old);
    EXPECT_TRUE(OnDesktop(old));
    EndFrame();
    // From here the old pointer is only compared by address, since its window is gone.
    EXPECT_FALSE(OnDesktop(old));
    EXPECT_TRUE(OnDesktop(fresh));
    // The late deletion of the old window must not remove the new one registered under the same
    // type.
    EXPECT_EQ(PanelCenter::self->GetPanel(PT_WAITING, false), fresh);
}

TEST_F(PanelCenterTest, LanguageChangeRetextsEachPageOnceAtTheNextUpdate)
{
    PanelCenter registry(kTestTable);
    // The static casts hold because each row of kTestTable creates a CountingWindow.
    auto* splash = static_cast<CountingWindow*>(registry.GetPanel(PT_SPLASH, true));
    auto* waiting = static_cast<CountingWindow*>(registry.GetPanel(PT_WAITING, true));
    registry.Update();
    EXPECT_EQ(splash->retexts, 0);
    // Changing the language does nothing by itself; the registry notices it in Update(). The
    // second Update() below shows that one change gives one re-text, not one per frame.
    NPConfig::mGlobalLang = 1;
    EXPECT_EQ(splash->retexts, 0);
    registry.Update();
    registry.Update();
    EXPECT_EQ(splash->retexts, 1);
    EXPECT_EQ(waiting->retexts, 1);
    // This page is made after the change was handled, so the next Update() owes it no re-text.
    auto* later = static_cast<CountingWindow*>(registry.GetPanel(PT_ITEM_SELECT, true));
    registry.Update();
    EXPECT_EQ(later->retexts, 0);
    EXPECT_EQ(splash->retexts, 1);
}

TEST_F(PanelCenterTest, LinePageIsAHiddenWindowWhoseOneChildCoversTheScreen)
{
    NPGUIWindow* line = PanelCenter::self->GetPanel(PT_LINE, true);
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->m_bVisible);
    ASSERT_EQ(line->GetChildCount(), 1u);
    NPGUIControl* child = line->GetChild(0);
    EXPECT_EQ(child->GetName(), "EmptyCrossPanel");
    EXPECT_NE(NPObjectRef::DynamicCast<LinePanel>(child), nullptr);
    const NPRect screen = Desktop().GetRenderRealRTAbs();
    const NPRect covered = child->GetRenderRealRTAbs();
    EXPECT_EQ(covered.left, screen.left);
    EXPECT_EQ(covered.top, screen.top);
    EXPECT_EQ(covered.right, screen.right);
    EXPECT_EQ(covered.bottom, screen.bottom);
    // Two empty rectangles would also compare equal, so the width has to be checked as well.
    EXPECT_GT(covered.right - covered.left, 0);
}

TEST(PageTable, QuickGameLoadsThePortraitLayoutWhenNotLandscape)
{
    // The flag is global, so it is saved here and put back at the end. The checks between are
    // EXPECT, not ASSERT, so a failed one still reaches the restoring line.
    const bool landscape = g_LANDSCAPE;
    g_LANDSCAPE = true;
    EXPECT_STREQ(PageLayoutPath(GamePageTable(), PT_QUICK_GAME), "Art/Pairlink/Layout/QuickGameStage.npLayout");
    g_LANDSCAPE = false;
    EXPECT_STREQ(PageLayoutPath(GamePageTable(), PT_QUICK_GAME), "Art/Pairlink/Layout/QuickGame_2.npLayout");
    // The waiting page gives its usual path even in portrait mode.
    EXPECT_STREQ(PageLayoutPath(GamePageTable(), PT_WAITING), "Art/Pairlink/Layout/waiting.npLayout");
    g_LANDSCAPE = landscape;
}

TEST(PageTable, EveryTypeWithAPageHasOneRowInAscendingOrder)
{
    const PageTable& table = GamePageTable();
    ASSERT_EQ(table.count, 30u);
    // Starting at 0 with a strict comparison rejects types below 1, duplicates and wrong order.
    // The range 1 to 31 without 2 has exactly 30 values, so together with the count of 30 each of
    // them must have its row.
    int previous = 0;
    for (size_t i = 0; i < table.count; ++i) {
        EXPECT_GT(table.rows[i].type, previous);
        EXPECT_NE(table.rows[i].type, 2);
        EXPECT_LE(table.rows[i].type, 31);
        previous = table.rows[i].type;
    }
}

using WaitingLayout = UIFormFixture;

// Runs once per layout form. The pointers are asserted first because the last two checks
// dereference them: at load the loading picture shows and the message panel is hidden.
TEST_P(WaitingLayout, LoadsAndBindsEveryControlInLoadingState)
{
    auto* page = NPObjectRef::DynamicCast<WaitingUIImp>(PanelCenter::self->GetPanel(PT_WAITING, true));
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->m_ploading_Picture, nullptr);
    ASSERT_NE(page->m_pMessage_Panel, nullptr);
    ASSERT_NE(page->m_pMessage_LabelLabel, nullptr);
    ASSERT_NE(page->m_pMessage_Button, nullptr);
    ASSERT_NE(page->m_pCancel_Button, nullptr);
    EXPECT_TRUE(page->m_ploading_Picture->m_bVisible);
    EXPECT_FALSE(page->m_pMessage_Panel->m_bVisible);
}

INSTANTIATE_TEST_SUITE_P(Forms, WaitingLayout, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Binary" : "Xml"; });

} // namespace
