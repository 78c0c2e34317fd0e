#include <string>

#include <gtest/gtest.h>

#include "AchieveManager.h"
#include "NPGUIPictureCondition.h"
#include "BoxProbe.h"
#include "ItemSelectUIImp.h"
#include "MessageBoxUI.h"
#include "MenuPageFixture.h"
#include "NPConfig.h"
#include "NPGUIButton.h"
#include "NPGUILabelCondition.h"
#include "NP2DSTextureCache.h"
#include "NPGUIDesktop.h"
#include "NPGUIEventArgs.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIPictureCondition.h"
#include "NPRect.h"
#include "NPVector2.h"
#include "PanelCenter.h"
#include "SplashUIImp.h"
#include "TextureManager.h"
#include "TutorialManager.h"
#include "TutorialUIImp.h"

namespace {

using Lumora::TutorialManager;
using Lumora::TutorialUIImp;

// The tutorial overlay from its layout over the fake game server, with the
// tutorial manager whose steps it ends.
class TutorialPage : public MenuPageFixture
{
protected:
    void SetUp() override
    {
        MenuPageFixture::SetUp();
        TutorialManager::Create();
        Lumora::AchieveManager::Create();
        Lumora::GameData::self->SetGameMode(1);
        // Every step pending.
        Lumora::PlayerData::self->SetToggleSetting(Lumora::TOGGLE_SETTING, true);
        TutorialManager::self->SetTutorialBits();
        page = Open<TutorialUIImp>(Lumora::PT_TUTORIAL);
        ASSERT_NE(page, nullptr);
    }
    void TearDown() override
    {
        Lumora::AchieveManager::Destroy();
        TutorialManager::Destroy();
        MenuPageFixture::TearDown();
    }
    // The toggle requests that reached the server: (setting, stored bit).
    std::vector<std::pair<int, int>> ToggleRequests() const
    {
        std::vector<std::pair<int, int>> bits;
        const std::vector<FakeGameServer::Request> requests = server.Requests();
        for (size_t i = requestBase; i < requests.size(); ++i)
            if (requests[i].head.wCmd == 134 && requests[i].body != nullptr)
                bits.emplace_back(requests[i].body->stSetToggleBitReq.bBit, requests[i].body->stSetToggleBitReq.bValue);
        return bits;
    }
    static void Frame(float dt)
    {
        NPGUIDesktop::sInstance->ProcGUIMsg();
        NPGUIDesktop::sInstance->Update(dt);
    }

    TutorialUIImp* page = nullptr;
};

TEST_P(TutorialPage, StepsStartHiddenAndTheSendCarrotArrowPointsAtThePosition)
{
    for (NPGUIControl* step : {static_cast<NPGUIControl*>(page->m_pCarrot_Panel),
                               static_cast<NPGUIControl*>(page->m_pCarrot_Panel2),
                               static_cast<NPGUIControl*>(page->m_pStealHeart_Panel),
                               static_cast<NPGUIControl*>(page->m_pAchive_Panel)}) {
        ASSERT_NE(step, nullptr);
        EXPECT_FALSE(step->m_bVisible);
    }
    ASSERT_TRUE(TutorialManager::self->TutorialInSplashSendCarrotProc(NPVector2(400.0f, 300.0f)));
    EXPECT_TRUE(page->m_pCarrot_Panel->m_bVisible);
    EXPECT_TRUE(page->m_pClick_Button->m_bVisible);
    const NPRect arrow = page->m_pCarrotArrow_Picture->GetRenderRealRTAbs();
    EXPECT_EQ(arrow.right, 400);
    EXPECT_NEAR((arrow.top + arrow.bottom) / 2.0, 300.0, 1.0);
}

// Each hint step holds its buttons in its own box: the OK in the box's foot
// (a tap there reaches it), the second confirm over the whole box and
// nowhere else (no button left at the screen's corner).
TEST_P(TutorialPage, EveryHintStepHoldsItsConfirmInItsBox)
{
    const struct
    {
        const char* name;
        void (*show)(TutorialUIImp&);
        NPGUIPanel* TutorialUIImp::*box;
        int item; // the item panel's index, for the item steps
    } steps[] = {
        {"carrot hint", [](TutorialUIImp& p) { p.TutorialInSplashCarrotHint(); }, &TutorialUIImp::m_pCarrot_Panel2, -1},
        {"send carrot", [](TutorialUIImp& p) { p.TutorialInSplashSendCarrot(NPVector2(500.0f, 460.0f)); },
         &TutorialUIImp::m_pCarrot_Panel, -1},
        {"first item", [](TutorialUIImp& p) { p.TutorialInItemSelectUnlock(0); }, nullptr, 0},
        {"third item", [](TutorialUIImp& p) { p.TutorialInItemSelectUnlock(2); }, nullptr, 2},
        {"fifth item", [](TutorialUIImp& p) { p.TutorialInItemSelectUnlock(4); }, nullptr, 4},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        page->HideAll();
        step.show(*page);
        Frame(0.0f);
        NPGUIControl* box = step.box != nullptr ? static_cast<NPGUIControl*>(page->*step.box)
                                                : static_cast<NPGUIControl*>(page->m_pItem_Panel[step.item]);
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->m_bVisible);
        ASSERT_TRUE(page->m_pClick_Button->m_bVisible);
        const NPRect r = box->GetRenderRealRTAbs();
        const NPRect ok = page->m_pClick_Button->GetRenderRealRTAbs();
        EXPECT_TRUE(ok.left > r.left && ok.right < r.right && ok.top > r.top && ok.bottom < r.bottom)
            << "the OK " << ok.left << "," << ok.top << " lies outside its box " << r.left << "," << r.top << " - "
            << r.right << "," << r.bottom;
        // In the box's foot, clear of the words above it, and centred under
        // them.
        EXPECT_GT(ok.top, (r.top + r.bottom) / 2);
        EXPECT_NEAR((ok.left + ok.right) / 2.0, (r.left + r.right) / 2.0, 1.0);
        EXPECT_TRUE(page->m_pClick2_Button->GetRenderRealRTAbs() == r) << "the second confirm lies apart from the box";
        EXPECT_FALSE(page->m_pClick2_Button->m_bDrawFrame) << "a second button drawn over the tip";
        // A tap on the OK reaches it, not the box or a control in front.
        page->m_bAcceptHits = true;
        page->BringToFront();
        const NPVector2 at((ok.left + ok.right) / 2.0f, (ok.top + ok.bottom) / 2.0f);
        EXPECT_EQ(NPGUIDesktop::sInstance->GetControlAtPosition(at), page->m_pClick_Button);
    }
}

// The hand that points at the heart a player sent shows only where the
// heart can be seen: with the share prompt open over it, it points at
// nothing and stays away.
TEST_P(TutorialPage, TheSendCarrotHandHidesUnderAnOpenBox)
{
    page->TutorialInSplashSendCarrot(NPVector2(500.0f, 460.0f));
    EXPECT_TRUE(page->m_pCarrotArrow_Picture->m_bVisible);
    page->HideAll();
    Frame(1.0f);
    NPGUIWindow* menu = Lumora::PanelCenter::self->GetPanel(Lumora::PT_SPLASH, true);
    ASSERT_NE(menu, nullptr);
    Lumora::MessageBoxUI::ShowMessageBoxSendHeartTipConfirm(menu, 1, nullptr, [](void*, int, void*) {});
    Frame(0.0f);
    page->TutorialInSplashSendCarrot(NPVector2(500.0f, 460.0f));
    EXPECT_TRUE(page->m_pCarrot_Panel->m_bVisible);
    EXPECT_FALSE(page->m_pCarrotArrow_Picture->m_bVisible);

    // A prompt that opens after the hand showed takes it away.
    BoxProbe::CloseAll();
    page->HideAll();
    Frame(1.0f);
    page->TutorialInSplashSendCarrot(NPVector2(500.0f, 460.0f));
    ASSERT_TRUE(page->m_pCarrotArrow_Picture->m_bVisible);
    Lumora::MessageBoxUI::ShowMessageBoxSendHeartTipConfirm(menu, 1, nullptr, [](void*, int, void*) {});
    Frame(1.0f);
    EXPECT_FALSE(page->m_pCarrotArrow_Picture->m_bVisible);
}

// The carrot hint ends on its button: bit 2 goes to the server as setting
// 5, the step is over and the touches go through again.
TEST_P(TutorialPage, CarrotHintConfirmStoresItsBitAndStartsTheGame)
{
    ASSERT_TRUE(TutorialManager::self->TutorialInSplashCarrotHintProc());
    EXPECT_EQ(TutorialManager::self->GetTutorialClickCond(), TutorialManager::TCC_StartButton);
    EXPECT_TRUE(page->m_pCarrot_Panel2->m_bVisible);
    page->m_bAcceptHits = true; // as the manager leaves it while the step shows
    page->BringToFront();
    Tap(page->m_pClick_Button);

    EXPECT_FALSE(page->m_pCarrot_Panel2->m_bVisible);
    EXPECT_FALSE(page->m_bAcceptHits);
    EXPECT_EQ(TutorialManager::self->GetTutorialClickCond(), TutorialManager::TCC_None);
    EXPECT_TRUE(TutorialManager::self->GetTutorialSingleBit(TutorialManager::TSB_CarrotHint));
    // The start went through the main menu, made for it.
    EXPECT_NE(Lumora::PanelCenter::self->GetPanel(Lumora::PT_SPLASH, false), nullptr);
    ASSERT_TRUE(Pump([&] { return !ToggleRequests().empty(); }));
    EXPECT_EQ(ToggleRequests(), (std::vector<std::pair<int, int>>{{5, 1}}));
}

// A player's first Start is the carrot hint's: the hint shows over the
// menu, whose Start goes off (the hint's own button is the way on), and
// the start button's step is stored as done.
TEST_P(TutorialPage, FirstStartShowsTheCarrotHintWithTheMenusStartOff)
{
    ASSERT_FALSE(TutorialManager::self->GetTutorialSingleBit(Lumora::SplashUIImp::TUTORIAL_BIT_START_BUTTON));
    auto* menu = dynamic_cast<Lumora::SplashUIImp*>(Lumora::PanelCenter::self->GetPanel(Lumora::PT_SPLASH, true));
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->m_pStart_Button, nullptr);
    ASSERT_TRUE(menu->m_pStart_Button->m_bEnable);
    NPGUIEventArgs start(menu->m_pStart_Button);
    menu->OnEventButtonClick(start);
    EXPECT_TRUE(page->m_pCarrot_Panel2->m_bVisible);
    EXPECT_EQ(TutorialManager::self->GetTutorialClickCond(), TutorialManager::TCC_StartButton);
    EXPECT_FALSE(menu->m_pStart_Button->m_bEnable);
    EXPECT_TRUE(TutorialManager::self->GetTutorialSingleBit(Lumora::SplashUIImp::TUTORIAL_BIT_START_BUTTON));
}

// A hint step ended on its button is the tutorial's last use of its
// pictures: the six tutorial sheets and the tutorial board's go to the
// texture manager's release queue.
TEST_P(TutorialPage, EndingAHintStepReleasesTheTutorialsTextures)
{
    const bool ownCache = NP2DSTextureCache::sInstance == nullptr;
    if (ownCache)
        NP2DSTextureCache::Init();
    Lumora::TextureManager::Create();
    struct Drop
    {
        bool ownCache;
        ~Drop()
        {
            Lumora::TextureManager::Destroy();
            if (ownCache)
                NP2DSTextureCache::ShutDown();
        }
    } drop{ownCache};
    ASSERT_TRUE(TutorialManager::self->TutorialInSplashCarrotHintProc());
    page->m_bAcceptHits = true;
    page->BringToFront();
    const size_t before = Lumora::TextureManager::self->GetDeleteQueue().size();
    Tap(page->m_pClick_Button);
    EXPECT_FALSE(page->m_pCarrot_Panel2->m_bVisible);
    EXPECT_EQ(Lumora::TextureManager::self->GetDeleteQueue().size(), before + 7);
}

TEST_P(TutorialPage, ConfirmWithoutAStepOnlyHidesAndReleases)
{
    TutorialManager::self->SetTutorialClickCond(TutorialManager::TCC_None);
    page->TutorialInSplashCarrotHint();
    page->m_bAcceptHits = true;
    page->BringToFront();
    Tap(page->m_pClick2_Button);
    EXPECT_FALSE(page->m_pCarrot_Panel2->m_bVisible);
    EXPECT_FALSE(page->m_bAcceptHits);
    EXPECT_EQ(Lumora::PanelCenter::self->GetPanel(Lumora::PT_SPLASH, false), nullptr);
    PumpFor(100);
    EXPECT_TRUE(ToggleRequests().empty());
}

// Only an item unlock's confirm raises the item page: a confirm without a
// step leaves the open item page behind the overlay, and no slot unlocks.
TEST_P(TutorialPage, ConfirmWithoutAStepLeavesTheItemPageBehind)
{
    auto* items = Open<Lumora::ItemSelectUIImp>(Lumora::PT_ITEM_SELECT);
    ASSERT_NE(items, nullptr);
    TutorialManager::self->SetTutorialClickCond(TutorialManager::TCC_None);
    page->TutorialInSplashCarrotHint();
    page->m_bAcceptHits = true;
    page->BringToFront();
    // Where a page lies among its siblings: the first is in front.
    auto place = [](const NPGUIControl* window) {
        const NPGUIControl* parent = window->GetParent();
        for (size_t i = 0; parent != nullptr && i < parent->GetChildCount(); ++i)
            if (parent->GetChild(i) == window)
                return int(i);
        return -1;
    };
    ASSERT_EQ(items->GetParent(), page->GetParent());
    ASSERT_GT(place(items), place(page));
    Tap(page->m_pClick2_Button);
    EXPECT_FALSE(page->m_pCarrot_Panel2->m_bVisible);
    EXPECT_GT(place(items), place(page)) << "the item page came to the front";
    PumpFor(100);
    EXPECT_TRUE(ToggleRequests().empty());
}

// Three new achievements: three banners one after another, each hidden 3.0
// s (counted in frames) after its slide-in ended.
TEST_P(TutorialPage, ThreeAchievementsShowThreeBannersOfThreeSecondsEach)
{
    Lumora::AchieveManager::self->DealAchieveUnlock(0x07); // ids 0, 1, 2
    page->AchieveShow();
    ASSERT_TRUE(page->m_pAchive_Panel->m_bVisible);
    EXPECT_EQ(page->GetPendingAchieves().size(), 2u);

    const float dt = 1.0f / 32.0f; // exact in binary: the sum counts frames
    int banners = 0;
    float shownFor = -1.0f;
    std::vector<float> times;
    bool wasOn = false;
    for (int frame = 0; frame < 32 * 20 && page->m_pAchive_Panel->m_bVisible; ++frame) {
        Frame(dt);
        const bool on = page->IsAchieveTimerOn();
        if (on && !wasOn) {
            ++banners;
            shownFor = 0.0f;
        } else if (on) {
            shownFor += dt;
        } else if (wasOn) {
            times.push_back(shownFor + dt);
        }
        wasOn = on;
    }
    EXPECT_EQ(banners, 3);
    ASSERT_EQ(times.size(), 3u);
    // Frames from the one whose update ended the slide-in to the one that
    // started the slide-out: 3.0 s, the first frame counted or not.
    for (float t : times)
        EXPECT_NEAR(t, TutorialUIImp::ACHIEVE_SHOW_SECONDS, dt);
    EXPECT_FALSE(page->m_pAchive_Panel->m_bVisible) << "hidden after the last";
    EXPECT_TRUE(page->GetPendingAchieves().empty());
}

// Each achievement's banner shows its own panel of the four and names it
// by that panel: the quick mode's ids 0, 1, 2 on panels 0, 2, 3, the
// endless mode's ids 3, 4, 5 on panels 1, 2, 3.
TEST_P(TutorialPage, AnAchievementBannerShowsItsOwnPanel)
{
    const struct
    {
        int mode;
        int achieve;
        int panel;
    } cases[] = {
        {Lumora::AchieveManager::MODE_QUICK, 0, 0},   {Lumora::AchieveManager::MODE_QUICK, 1, 2},
        {Lumora::AchieveManager::MODE_QUICK, 2, 3},   {Lumora::AchieveManager::MODE_ENDLESS, 3, 1},
        {Lumora::AchieveManager::MODE_ENDLESS, 4, 2}, {Lumora::AchieveManager::MODE_ENDLESS, 5, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.achieve);
        Lumora::GameData::self->SetGameMode(c.mode);
        Lumora::AchieveManager::self->DealAchieveUnlock(1 << c.achieve);
        page->AchieveShow();
        ASSERT_TRUE(page->m_pAchive_Panel->m_bVisible);
        for (int i = 0; i < 4; ++i) {
            ASSERT_NE(page->m_pAchieve_Panel[i], nullptr);
            EXPECT_EQ(page->m_pAchieve_Panel[i]->m_bVisible, i == c.panel) << "panel " << i;
        }
        // The name in words (language 1) or as the art's picture (0).
        ASSERT_TRUE(NPConfig::mGlobalLang == 0 || NPConfig::mGlobalLang == 1);
        ASSERT_TRUE(page->m_pAchiveName1_LabelCondition != nullptr && page->m_pAchieveName1_PictureCondition != nullptr);
        EXPECT_EQ(NPConfig::mGlobalLang == 1 ? page->m_pAchiveName1_LabelCondition->GetIndex()
                                             : page->m_pAchieveName1_PictureCondition->GetIndex(),
                  static_cast<unsigned long>(c.panel));
        page->StopAchieveShow();
    }
}

// A score achievement's banner names the score the player reached, the
// threshold of the level just won, grouped as every score is.
TEST_P(TutorialPage, AnAchievementBannerNamesTheScoreReachedGrouped)
{
    const CSProto::AchieveConfig config{7, 50000, 120000, 300000, 1000000};
    Lumora::AchieveManager::self->InitAchieveConfig(0, &config);
    const uint8_t levels[Lumora::AchieveManager::ACHIEVE_COUNT] = {2};
    Lumora::AchieveManager::self->DealAchieveAddition(levels);
    Lumora::AchieveManager::self->DealAchieveUnlock(0x01);
    page->AchieveShow();
    ASSERT_TRUE(page->m_pAchive_Panel->m_bVisible);
    const std::string banner = PageLabelText(page->m_pAchieve1_Label);
    EXPECT_NE(banner.find("120,000"), std::string::npos) << banner;
}

// A score achievement's banner shows the medal of the level won: the
// pictures of its own panel only, at frame 4 less the level (level 4 is
// the highest medal, frame 0).
TEST_P(TutorialPage, AnAchievementBannerShowsTheMedalOfTheLevelWon)
{
    for (uint8_t level : {1, 2, 4}) {
        SCOPED_TRACE(int(level));
        const uint8_t levels[Lumora::AchieveManager::ACHIEVE_COUNT] = {level};
        Lumora::AchieveManager::self->DealAchieveAddition(levels);
        Lumora::AchieveManager::self->DealAchieveUnlock(0x01);
        page->AchieveShow();
        ASSERT_TRUE(page->m_pAchive_Panel->m_bVisible);
        int shown = 0;
        for (int panel = 0; panel < 4; ++panel) {
            if (page->m_pAchieve_Panel[panel] == nullptr || !page->m_pAchieve_Panel[panel]->m_bVisible)
                continue;
            ++shown;
            for (const NPGUIPictureCondition* medal :
                 {page->m_pAchive_PictureCondition[panel], page->m_pAchive1_PictureCondition[panel]}) {
                ASSERT_NE(medal, nullptr) << panel;
                EXPECT_EQ(medal->GetIndex(), uint32_t(4 - level)) << panel;
            }
        }
        EXPECT_EQ(shown, 1);
    }
}

// A newly unlocked item's "New item!" tip lies over that item on the item
// page (the tutorial is a window of its own over the page): in the quick
// mode each slot's item, in the endless mode the item of its second slot,
// which the tip of its own marks, and the items of both modes in their
// own slots.
TEST_P(TutorialPage, NewItemTipLiesOverTheUnlockedItem)
{
    auto* items = Open<Lumora::ItemSelectUIImp>(Lumora::PT_ITEM_SELECT);
    ASSERT_NE(items, nullptr);
    const struct
    {
        int mode;
        int unlocked; // what the tutorial manager hands the page
        int slot;     // where the item page shows that item
    } cases[] = {
        {Lumora::AchieveManager::MODE_QUICK, 0, 0},   {Lumora::AchieveManager::MODE_QUICK, 1, 1},
        {Lumora::AchieveManager::MODE_QUICK, 2, 2},   {Lumora::AchieveManager::MODE_QUICK, 3, 3},
        {Lumora::AchieveManager::MODE_QUICK, 4, 4},   {Lumora::AchieveManager::MODE_ENDLESS, 1, 1},
        {Lumora::AchieveManager::MODE_ENDLESS, 0, 0}, {Lumora::AchieveManager::MODE_ENDLESS, 4, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + ", item " + std::to_string(c.unlocked));
        Lumora::GameData::self->SetGameMode(c.mode);
        page->HideAll();
        Frame(0.0f);
        page->TutorialInItemSelectUnlock(c.unlocked);
        Frame(0.0f);
        NPGUIPanel* tip = nullptr;
        for (NPGUIPanel* panel : page->m_pItem_Panel)
            if (panel != nullptr && panel->m_bVisible)
                tip = panel;
        ASSERT_NE(tip, nullptr) << "no tip shows";
        NPGUIControl* item = items->m_ItemControls[c.slot].m_pItemn_Panel;
        ASSERT_NE(item, nullptr);
        const NPRect at = tip->GetRenderRealRTAbs(), want = item->GetRenderRealRTAbs();
        // Over the item, and on below it to hold the tip's OK.
        EXPECT_TRUE(at.left == want.left && at.top == want.top && at.right == want.right && at.bottom > want.bottom)
            << "the tip covers (" << at.left << ", " << at.top << ") - (" << at.right << ", " << at.bottom
            << "), the item (" << want.left << ", " << want.top << ") - (" << want.right << ", " << want.bottom << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Layout, TutorialPage, ::testing::Bool());

} // namespace
