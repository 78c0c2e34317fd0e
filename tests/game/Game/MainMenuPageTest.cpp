#include "BoxProbe.h"
#include "ConfigCenter.h"
#include "Event.h"
#include "EventDefs.h"
#include "FriendListData.h"
#include "GameEvents.h"
#include "GUIComponent.h"
#include "GUIManager.h"
#include "GameData.h"
#include "GameHelper.h"
#include "KestrelPlatformUtil.h"
#include "LogReporter.h"
#include "LumoraAuthRecord.h"
#include "LumoraInterfaceImpl.h"
#include "LumoraPlatform.h"
#include "GameSocketService.h"
#include "MenuPageFixture.h"
#include "MenuPageStores.h"
#include "NPMemberSlot2.h"
#include "NPSocketManager.h"
#include "NoticeManager.h"
#include "RollingInfoPanelUITemplate.h"
#include "NPGUIButton.h"
#include "NPGUIDesktop.h"
#include "NPGUILabel.h"
#include "NPGUIListBoxCol.h"
#include "NPGUIPictureCondition.h"
#include "PanelCenter.h"
#include "PlayerData.h"
#include "RankItem.h"
#include "RankItemVisual.h"
#include "SplashUIImp.h"
#include "StoreQueries.h"
#include "TextureManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using Lumora::PanelCenter;
using Lumora::RankItemVisual;
using Lumora::SplashUI;
using Lumora::SplashUIImp;

namespace {

// The main menu page loaded from the bundle's layout (the binary or the XML
// form), without its wrapper: the rows are handed to it directly.
class MainMenuPageTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        stores = std::make_unique<ScopedMenuPageStores>(GetParam());
        PanelCenter::self->SetCreator(Lumora::PT_SPLASH, &SplashUIImp::CreateInstance);
        Lumora::GameData::self->SetGameMode(1);
        page = dynamic_cast<SplashUIImp*>(PanelCenter::self->GetPanel(Lumora::PT_SPLASH, true));
        ASSERT_NE(page, nullptr);
    }
    void TearDown() override { stores.reset(); }

    SplashUI::RankData& Friend(int rank, const std::string& id)
    {
        SplashUI::RankData& row = rows.Add(1, SplashUI::ROW_FRIEND);
        row.rank = rank;
        row.playerId = id;
        row.name = "friend " + id;
        row.score = 1000 * rank;
        return row;
    }
    void Fill(int rankMode = SplashUIImp::RANK_MODE_TOP) { page->SetRankData(1, rankMode, rows.Rows()); }
    static bool Shown(const NPGUIControl* c) { return c != nullptr && c->m_bVisible; }
    // The quick list's row of the player, scrolled into view: the list ends
    // above the start button, and later rows are reached by scrolling, as a
    // player does.
    RankItemVisual* RowScrolledTo(const std::string& id)
    {
        NPGUIListBoxCol* list = page->m_pRankBox1_ListBoxCol;
        for (int scroll = 0; list != nullptr && scroll <= list->GetItemPixel(); scroll += 20) {
            list->SetVScrollValue(scroll);
            NPGUIDesktop::sInstance->Update(0.0f);
            if (RankItemVisual* visual = page->FindRankItemVisualByPlayerId(id))
                return visual;
        }
        return nullptr;
    }

    std::unique_ptr<ScopedMenuPageStores> stores;
    SplashUIImp* page = nullptr;
    SplashUI::RankDataPack rows;
};

// The main panel's show end is the main menu entered: its one-time
// textures are let go (the stores' flag says so from then on).
TEST_P(MainMenuPageTest, MainPanelShownEntersTheMainMenu)
{
    struct Textures
    {
        Textures() { Lumora::TextureManager::Create(); }
        ~Textures() { Lumora::TextureManager::Destroy(); }
    } textures;
    ASSERT_FALSE(Lumora::StoreQueries::Get().IsMainMenuTextureLoaded());
    NPGUIEventArgs shown(page->m_pNPanel);
    shown.fireEvent = NPGUIEvent::Show;
    page->OnEventAnimStop(shown);
    EXPECT_TRUE(Lumora::StoreQueries::Get().IsMainMenuTextureLoaded());
}

// A picture answer that names no player is ignored.
TEST_P(MainMenuPageTest, APictureAnswerWithoutAPlayerIsIgnored)
{
    EXPECT_NO_THROW(Lumora::SplashUIImp::PlayerIconCall(nullptr, 0));
}

TEST_P(MainMenuPageTest, LayoutHoldsTheRowTemplateAndTheKeyFramesThePageWaitsFor)
{
    ASSERT_NE(page->m_pRankBox1_ListBoxCol, nullptr);
    ASSERT_NE(page->m_pRankBox2_ListBoxCol, nullptr);
    EXPECT_NE(page->m_pRankBox1_ListBoxCol->GetItemTemplate(), nullptr);
    EXPECT_NE(page->m_pRankBox2_ListBoxCol->GetItemTemplate(), nullptr);
    // Page changes wait for the main panel's show (329) and hide (336) ends.
    ASSERT_NE(page->m_pNPanel, nullptr);
    EXPECT_FALSE(page->m_pNPanel->m_ShowAnimData.IsEmpty());
    EXPECT_FALSE(page->m_pNPanel->m_HideAnimData.IsEmpty());
    for (NPGUIControl* mark : {static_cast<NPGUIControl*>(page->m_pLoading1_Panel), static_cast<NPGUIControl*>(page->m_pLoading2_Panel),
                               static_cast<NPGUIControl*>(page->m_pLoading3_Panel), static_cast<NPGUIControl*>(page->m_pLoading4_Panel),
                               static_cast<NPGUIControl*>(page->m_pBtnList_Picture)}) {
        ASSERT_NE(mark, nullptr);
        EXPECT_FALSE(mark->m_ShowAnimData.IsEmpty()) << mark->GetName();
        EXPECT_FALSE(mark->m_HideAnimData.IsEmpty()) << mark->GetName();
    }
}

TEST_P(MainMenuPageTest, CountdownShowsDaysPlusOneOrHoursAndMinutes)
{
    struct Case
    {
        float seconds;
        std::string text;
    };
    const Case cases[] = {
        {86399.5f, "Resets in 2 days"}, // rounds up to a whole day
        {90000.0f, "Resets in 2 days"},
        {3600.0f * 24 * 3 + 5, "Resets in 4 days"},
        {3660.2f, "Resets in 1h 1m"},
        {0.0f, "Resets in 0h 0m"},
        {-5.0f, "Resets in 0h 0m"},
        {-3725.0f, "Resets in 0h 0m"}, // past the reset: no negative hours or minutes
    };
    ASSERT_NE(page->m_pTime_Label, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        page->SetRankTime(c.seconds);
        EXPECT_EQ(page->m_pTime_Label->GetTextA(), c.text);
    }
}

TEST_P(MainMenuPageTest, RowsShowMedalsForTheFirstThreeOfEachPage)
{
    struct Case
    {
        int rank;
        bool medal;
        bool newMedal;
        uint32_t frame;
        std::string label;
    };
    const Case cases[] = {
        {1, true, false, 0, ""}, {2, true, false, 1, ""},   {3, true, false, 2, ""},
        {31, false, true, 0, "31"}, {30, false, false, 0, "30"}, {34, false, false, 0, "34"},
    };
    for (const Case& c : cases)
        Friend(c.rank, "p" + std::to_string(c.rank)).isNpc = true;
    Fill();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rank);
        RankItemVisual* visual = RowScrolledTo("p" + std::to_string(c.rank));
        ASSERT_NE(visual, nullptr);
        EXPECT_EQ(Shown(visual->m_pMedal_PictureCondition), c.medal);
        EXPECT_EQ(Shown(visual->m_pNewMedal_PictureCondition), c.newMedal);
        EXPECT_EQ(Shown(visual->m_pRank_Label), !c.medal);
        if (c.medal)
            EXPECT_EQ(visual->m_pMedal_PictureCondition->GetIndex(), c.frame);
        else
            EXPECT_EQ(visual->m_pRank_Label->GetTextA(), c.label);
        if (c.newMedal)
            EXPECT_EQ(visual->m_pNewMedal_PictureCondition->GetIndex(), c.frame);
        // A built-in character never shows heart controls.
        EXPECT_FALSE(Shown(visual->m_pHeart_Panel));
    }
}

// A row without a score this week holds no place: no medal, no number,
// wherever the list put it.
TEST_P(MainMenuPageTest, RowsWithoutAScoreShowNoMedalAndNoRank)
{
    const int ranks[] = {1, 3, 32, 40};
    for (int rank : ranks)
        Friend(rank, "p" + std::to_string(rank)).score = 0;
    Fill();
    for (int rank : ranks) {
        SCOPED_TRACE(rank);
        RankItemVisual* visual = page->FindRankItemVisualByPlayerId("p" + std::to_string(rank));
        ASSERT_NE(visual, nullptr);
        EXPECT_FALSE(Shown(visual->m_pMedal_PictureCondition));
        EXPECT_FALSE(Shown(visual->m_pNewMedal_PictureCondition));
        EXPECT_FALSE(Shown(visual->m_pRank_Label));
        EXPECT_TRUE(Shown(visual->m_pNone_Friend_Label)) << "the row says it has no score";
    }
}

// Each ranking row writes its player's name, level and week's score in its
// own half: a friend's row in the friend's labels, the player's own row in
// the self labels.
TEST_P(MainMenuPageTest, RowsShowTheirPlayersNameLevelAndScore)
{
    Friend(2, "bea").level = 17;
    SplashUI::RankData& own = rows.Add(1, SplashUI::ROW_SELF);
    own.rank = 1;
    own.playerId = "me";
    own.name = "Myself";
    own.level = 9;
    own.score = 12345;
    Fill();
    const struct
    {
        const char* id;
        const char* half;
        const char* name;
        const char* level;
        const char* score;
    } cases[] = {{"bea", "Friend", "friend bea", "Lv.17", "2,000"}, {"me", "Self", "Myself", "Lv.9", "12,345"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        RankItemVisual* visual = RowScrolledTo(c.id);
        ASSERT_NE(visual, nullptr);
        const auto text = [&](const char* what) {
            const std::string name = std::string(what) + "_" + c.half + "_Label";
            const auto* label = dynamic_cast<const NPGUILabel*>(visual->RecChildByName(name));
            return label != nullptr ? label->GetTextA() : "<no " + name + ">";
        };
        EXPECT_EQ(text("Name"), c.name);
        EXPECT_EQ(text("Lv"), c.level);
        EXPECT_EQ(text("Score"), c.score);
    }
}

// Opened on the player's own place, the ranking scrolls so that his row is
// in view with the row above it at the top of the list.
TEST_P(MainMenuPageTest, OwnPlaceOpensWithTheOwnRowInViewBelowTheOneAbove)
{
    constexpr int kAbove = 12;
    for (int rank = 1; rank <= kAbove; ++rank)
        Friend(rank, "p" + std::to_string(rank));
    SplashUI::RankData& own = rows.Add(1, SplashUI::ROW_SELF);
    own.rank = kAbove + 1;
    own.playerId = "me";
    own.name = "Myself";
    own.score = 500;
    for (int rank = kAbove + 2; rank <= kAbove + 12; ++rank)
        Friend(rank, "p" + std::to_string(rank));
    Fill(SplashUIImp::RANK_MODE_SELF);
    NPGUIListBoxCol* list = page->m_pRankBox1_ListBoxCol;
    ASSERT_NE(list, nullptr);
    NPGUIDesktop::sInstance->Update(0.0f);
    RankItemVisual* mine = page->FindRankItemVisualByPlayerId("me");
    ASSERT_NE(mine, nullptr) << "the own row is in view";
    RankItemVisual* above = page->FindRankItemVisualByPlayerId("p" + std::to_string(kAbove));
    ASSERT_NE(above, nullptr);
    EXPECT_EQ(page->FindRankItemVisualByPlayerId("p" + std::to_string(kAbove - 1)), nullptr) << "scrolled past";
    EXPECT_LT(above->GetRenderRealRTAbs().top, mine->GetRenderRealRTAbs().top);
}

TEST_P(MainMenuPageTest, CoolDownShowsHoursMinutesSecondsRoundedUp)
{
    Friend(4, "cool").heartTime = 3599.2f;
    Friend(5, "short").heartTime = 59.0f;
    Fill();
    struct Case
    {
        const char* id;
        const char* text;
    };
    for (const Case& c : {Case{"cool", "1:00:00"}, Case{"short", "0:00:59"}}) {
        SCOPED_TRACE(c.id);
        RankItemVisual* visual = page->FindRankItemVisualByPlayerId(c.id);
        ASSERT_NE(visual, nullptr);
        EXPECT_TRUE(Shown(visual->m_pHeartsendover_Button));
        EXPECT_FALSE(visual->m_pHeartsendover_Button->m_bEnable);
        ASSERT_TRUE(Shown(visual->m_pHearttime_Label));
        EXPECT_EQ(visual->m_pHearttime_Label->GetTextA(), c.text);
        EXPECT_FALSE(Shown(visual->m_pHeartsending_Button));
    }
}

// Neither the background animation nor the ranking list whose foot the start
// button overlaps takes a tap on the button's centre.
TEST_P(MainMenuPageTest, StartButtonIsInFrontOfTheBackgroundAndTheRanking)
{
    ASSERT_NE(page->m_pStart_Button, nullptr);
    NPGUIDesktop::sInstance->Update(0.0f);
    const NPRect r = page->m_pStart_Button->GetRenderRealRTAbs();
    const NPVector2 centre(float(r.left + r.right) / 2.0f, float(r.top + r.bottom) / 2.0f);
    EXPECT_EQ(page->GetControlAtPosition(centre), page->m_pStart_Button);
}

// The fold-out list: folded, its two halves meet around the arrow; unfolded,
// its body takes the upper half's place and the mail, achievement and fold
// buttons in it take their taps, in front of the frame pictures; folded
// again, the halves come back.
TEST_P(MainMenuPageTest, FoldOutListFramesItsButtonsFoldedAndUnfolded)
{
    ASSERT_TRUE(page->m_pShowBtnList_Button && page->m_pHideBtnList_Button && page->m_pHalfup_Picture &&
                page->m_pHalfdown_Picture && page->m_pBtnList_Picture && page->m_pHeartBox_Button &&
                page->m_pAchive_Button);
    const auto settle = [] {
        for (int i = 0; i < 30; ++i)
            NPGUIDesktop::sInstance->Update(0.05f);
    };
    const auto centre = [](NPGUIControl* c) {
        const NPRect r = c->GetRenderRealRTAbs();
        return NPVector2(float(r.left + r.right) / 2.0f, float(r.top + r.bottom) / 2.0f);
    };
    const auto click = [&](NPGUIControl* c) {
        NPGUIEventArgs args(c);
        page->OnEventButtonClick(args);
        settle();
    };
    const auto expectFolded = [&] {
        EXPECT_TRUE(Shown(page->m_pShowBtnList_Button));
        EXPECT_TRUE(Shown(page->m_pHalfup_Picture));
        EXPECT_TRUE(Shown(page->m_pHalfdown_Picture));
        EXPECT_FALSE(Shown(page->m_pBtnList_Picture));
        const NPRect up = page->m_pHalfup_Picture->GetRenderRealRTAbs();
        const NPRect down = page->m_pHalfdown_Picture->GetRenderRealRTAbs();
        const NPRect arrow = page->m_pShowBtnList_Button->GetRenderRealRTAbs();
        EXPECT_EQ(up.bottom, down.top) << "the halves meet";
        EXPECT_TRUE(up.top <= arrow.top && arrow.bottom <= down.bottom) << "around the arrow";
        EXPECT_EQ(page->GetControlAtPosition(centre(page->m_pShowBtnList_Button)), page->m_pShowBtnList_Button);
    };
    settle();
    expectFolded();

    click(page->m_pShowBtnList_Button);
    EXPECT_FALSE(Shown(page->m_pHalfup_Picture));
    EXPECT_TRUE(Shown(page->m_pHalfdown_Picture));
    EXPECT_TRUE(Shown(page->m_pBtnList_Picture));
    const NPRect body = page->m_pBtnList_Picture->GetRenderRealRTAbs();
    EXPECT_EQ(body.bottom, page->m_pHalfdown_Picture->GetRenderRealRTAbs().top);
    for (NPGUIControl* button : {static_cast<NPGUIControl*>(page->m_pHeartBox_Button),
                                 static_cast<NPGUIControl*>(page->m_pAchive_Button),
                                 static_cast<NPGUIControl*>(page->m_pHideBtnList_Button)}) {
        SCOPED_TRACE(button->GetName());
        EXPECT_TRUE(Shown(button));
        const NPRect r = button->GetRenderRealRTAbs();
        EXPECT_TRUE(body.left <= r.left && r.right <= body.right && body.top <= r.top) << "inside the list";
        EXPECT_EQ(page->GetControlAtPosition(centre(button)), button);
    }

    click(page->m_pHideBtnList_Button);
    expectFolded();
}

// The count of new mails rides on the folded list's button; unfolded, the
// list's own mail button holds it and the badge goes; folded again, the
// badge comes back with the count.
TEST_P(MainMenuPageTest, NewMailBadgeGoesWhileTheListIsUnfolded)
{
    ASSERT_TRUE(page->m_pShowBtnList_Button && page->m_pHideBtnList_Button && page->m_pButton_Label);
    for (uint64_t id : {91u, 92u}) {
        CSProto::NoticeEntry notice{};
        notice.ullNoticeID = id;
        std::snprintf(notice.szText1, sizeof(notice.szText1), "%s", "Notice");
        Lumora::GameData::self->AddNoticeMailInfo(&notice);
    }
    const auto settle = [] {
        for (int i = 0; i < 30; ++i)
            NPGUIDesktop::sInstance->Update(0.05f);
    };
    const auto click = [&](NPGUIControl* c) {
        NPGUIEventArgs args(c);
        page->OnEventButtonClick(args);
        settle();
    };
    settle();
    page->RefreshMailNum();
    settle();
    EXPECT_TRUE(Shown(page->m_pButton_Label));
    EXPECT_EQ(page->m_pButton_Label->GetTextA(), "2");
    click(page->m_pShowBtnList_Button);
    EXPECT_FALSE(Shown(page->m_pButton_Label)) << "the badge stays over the open list";
    click(page->m_pHideBtnList_Button);
    EXPECT_TRUE(Shown(page->m_pButton_Label));
    EXPECT_EQ(page->m_pButton_Label->GetTextA(), "2");
}

// A row's background is drawn first and takes no tap meant for the row:
// its texts, avatar and heart button are in front of it, and a tap on the
// heart button reaches the button.
TEST_P(MainMenuPageTest, RowBackgroundIsBehindTheRowsTextAndHeartButton)
{
    Friend(4, "warm").heartTime = 0.0f;
    SplashUI::RankData& self = rows.Add(1, SplashUI::ROW_SELF);
    self.rank = 5;
    self.playerId = "me";
    self.name = "me";
    Fill();
    NPGUIDesktop::sInstance->Update(0.0f);
    struct Case
    {
        const char* id;
        bool self;
    };
    for (const Case& c : {Case{"warm", false}, Case{"me", true}}) {
        SCOPED_TRACE(c.id);
        RankItemVisual* row = page->FindRankItemVisualByPlayerId(c.id);
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(Shown(row->m_pBG_PictureCondition));
        ASSERT_GT(row->GetChildCount(), 0u);
        EXPECT_EQ(row->GetChild(row->GetChildCount() - 1), row->m_pBG_PictureCondition) << "drawn first, under the rest";
        NPGUIControl* content = c.self ? row->m_pIn_Self_Panel : row->m_pIn_Friend_Panel;
        ASSERT_TRUE(Shown(content));
        auto at = [row](const NPGUIControl* child) {
            for (size_t i = 0; i < row->GetChildCount(); ++i)
                if (row->GetChild(i) == child)
                    return i;
            return row->GetChildCount();
        };
        EXPECT_LT(at(content), at(row->m_pBG_PictureCondition));
        NPGUIButton* heart = c.self ? row->m_pHearton_Button : row->m_pHeartsending_Button;
        ASSERT_TRUE(Shown(heart));
        const NPRect r = heart->GetRenderRealRTAbs();
        const NPVector2 centre(float(r.left + r.right) / 2.0f, float(r.top + r.bottom) / 2.0f);
        EXPECT_EQ(page->GetControlAtPosition(centre), heart);
    }
}

// The player's own row, a friend's and the invitation each draw a
// background of their own: an entry of the row's picture (its frame in its
// colour), not the same for two kinds and not none.
TEST_P(MainMenuPageTest, EachKindOfRowDrawsABackgroundOfItsOwn)
{
    Friend(4, "warm");
    SplashUI::RankData& self = rows.Add(1, SplashUI::ROW_SELF);
    self.rank = 5;
    self.playerId = "me";
    self.name = "me";
    rows.Add(1, SplashUI::ROW_INVITE).playerId = "invite";
    Fill();
    NPGUIDesktop::sInstance->Update(0.0f);
    std::vector<NPGUIFrameRefWrap> drawn;
    for (const char* id : {"warm", "me", "invite"}) {
        SCOPED_TRACE(id);
        RankItemVisual* row = page->FindRankItemVisualByPlayerId(id);
        ASSERT_NE(row, nullptr);
        const NPGUIPictureCondition* background = row->m_pBG_PictureCondition;
        ASSERT_TRUE(Shown(background));
        ASSERT_LT(background->GetIndex(), background->m_RenderDataList.size()) << "the row draws no background";
        const NPGUIPictureCondition::RenderData& entry = background->m_RenderDataList[background->GetIndex()];
        EXPECT_NE(entry.m_Frame.m_uFrameID, NPGUIFrameRef::kNone);
        const NPGUIFrameRefWrap look(entry.m_Frame, entry.m_Color);
        for (const NPGUIFrameRefWrap& other : drawn)
            EXPECT_FALSE(look == other) << "two kinds of row look alike";
        drawn.push_back(look);
    }
}

// The page's update rewrites the heart clocks of the rows in view, at the
// top of a long list and after scrolling to its bottom; rows out of view
// have no item to write to.
TEST_P(MainMenuPageTest, UpdateShowsTheHeartClocksOfTheRowsInView)
{
    constexpr int kRows = 40;
    for (int rank = 1; rank <= kRows; ++rank)
        Friend(rank, "p" + std::to_string(rank)).heartTime = 600.0f + float(rank);
    Fill();
    NPGUIListBoxCol* list = page->m_pRankBox1_ListBoxCol;
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->GetVScrollMax(), 0);
    for (const bool bottom : {false, true}) {
        SCOPED_TRACE(bottom ? "bottom" : "top");
        if (bottom)
            list->SetVScrollValue(list->GetVScrollMax());
        for (size_t i = 0; i < rows.Size(); ++i) // what the component's clock does
            rows.At(i)->heartTime -= 100.0f;
        page->Update(0.0f);
        const uint32_t first = list->GetViewStart();
        const uint32_t last = list->GetViewFinal();
        EXPECT_EQ(first == 0, !bottom);
        EXPECT_EQ(last == kRows - 1u, bottom);
        for (int rank = 1; rank <= kRows; ++rank) {
            SCOPED_TRACE(rank);
            RankItemVisual* visual = page->FindRankItemVisualByPlayerId("p" + std::to_string(rank));
            const bool inView = uint32_t(rank - 1) >= first && uint32_t(rank - 1) <= last;
            ASSERT_EQ(visual != nullptr, inView);
            if (!inView)
                continue;
            ASSERT_TRUE(Shown(visual->m_pHearttime_Label));
            EXPECT_EQ(visual->m_pHearttime_Label->GetTextA(), RankItemVisual::HeartTimeText(rows.At(rank - 1)->heartTime));
        }
    }
}

// How a ranking page arrived decides the mark that flashes over its list:
// the first when a page back brought another page than the one asked, or a
// page forward only the held rows of the one asked (its fetch failed); the
// second for the held rows of a page back, or another page than asked going
// forward. A page fetched fresh and the player's own page flash none. The
// quick list has marks 1 and 2, the endless 3 and 4.
TEST_P(MainMenuPageTest, ArrivalOfARankingPageFlashesItsMark)
{
    using S = SplashUIImp;
    const struct
    {
        int rankMode;
        int mark; // 0: none, 1: the first, 2: the second
    } cases[] = {
        {S::RANK_MODE_SELF, 0},        {S::RANK_MODE_BACK, 0},          {S::RANK_MODE_FORWARD, 0},
        {S::RANK_MODE_BACK_OTHER, 1},  {S::RANK_MODE_FORWARD_CACHED, 1}, {S::RANK_MODE_BACK_CACHED, 2},
        {S::RANK_MODE_FORWARD_OTHER, 2},
    };
    for (int i = 1; i <= 40; ++i)
        Friend(i, "p" + std::to_string(i));
    for (const int mode : {1, 2}) {
        const NPGUIControl* first = mode == 1 ? page->m_pLoading1_Panel : page->m_pLoading3_Panel;
        const NPGUIControl* second = mode == 1 ? page->m_pLoading2_Panel : page->m_pLoading4_Panel;
        ASSERT_TRUE(first != nullptr && second != nullptr);
        for (const auto& c : cases) {
            SCOPED_TRACE(mode * 100 + c.rankMode);
            page->SetRankData(mode, c.rankMode, rows.Rows());
            NPGUIDesktop::sInstance->Update(0.0f);
            EXPECT_EQ(Shown(first), c.mark == 1);
            EXPECT_EQ(Shown(second), c.mark == 2);
        }
    }
}

// A row's heart clock is written only into its own item: a cooling row
// scrolled out of view (its item now shows another row), or one never
// shown, writes into none.
TEST_P(MainMenuPageTest, HeartClockOfARowOutOfViewWritesIntoNoItem)
{
    constexpr int kRows = 40;
    for (int rank = 1; rank <= kRows; ++rank)
        Friend(rank, "p" + std::to_string(rank)).heartTime = 600.0f + float(rank);
    Fill();
    NPGUIListBoxCol* list = page->m_pRankBox1_ListBoxCol;
    ASSERT_NE(list, nullptr);
    list->SetVScrollValue(list->GetVScrollMax());
    NPGUIDesktop::sInstance->Update(0.0f);
    ASSERT_GT(list->GetViewStart(), 0u);
    ASSERT_EQ(page->FindRankItemVisualByPlayerId("p1"), nullptr);
    // The first row, its item now taken by the first row in view.
    rows.At(0)->heartTime = 5.0f;
    Lumora::RankItem scrolled(rows.At(0));
    scrolled.m_pListBox = list;
    scrolled.m_nIndex = int(list->GetViewStart());
    scrolled.Update(0.0f);
    Lumora::RankItem loose(rows.At(0));
    loose.ShowHeartTime();
    for (int rank = 1; rank <= kRows; ++rank)
        if (RankItemVisual* visual = page->FindRankItemVisualByPlayerId("p" + std::to_string(rank))) {
            SCOPED_TRACE(rank);
            EXPECT_EQ(visual->m_pHearttime_Label->GetTextA(), RankItemVisual::HeartTimeText(rows.At(rank - 1)->heartTime));
        }
}

// A mail or a heart that arrives while the main menu shows brings its mail
// count up to date at the next update: either change is enough.
TEST_P(MainMenuPageTest, MailCountFollowsANewMailOrANewHeart)
{
    Lumora::GameData& data = *Lumora::GameData::self;
    const struct
    {
        const char* name;
        bool heart; // else only the mail changes
        const char* count;
    } cases[] = {{"mail", false, "1"}, {"heart", true, "3"}}; // two mails and the heart
    uint64_t id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSProto::MailEntry mail{}; // an unread mail without attachments
        mail.ullMailID = id++;
        data.AddMail(&mail);
        if (c.heart) {
            data.SetMailInfoUnchanged(); // counted before: only the heart is new
            CSProto::HeartRec heart{};
            heart.dwHeartID = uint32_t(id++);
            data.AddHeart(&heart);
        }
        page->Update(0.0f);
        EXPECT_TRUE(Shown(page->m_pMail_Label));
        EXPECT_EQ(page->m_pMail_Label->GetTextA(), c.count);
    }
}

// Leaving the main menu for the mailbox ends the rolling notice's pass: the
// strip hides, and a notice to be shown once leaves the rolling list.
TEST_P(MainMenuPageTest, LeavingForTheMailboxEndsTheRollingNoticesPass)
{
    Lumora::RollingInfoPanelUITemplate::ResetStatics();
    Lumora::NoticeManager::Create();
    CSProto::NoticeEntry notice{};
    notice.ullNoticeID = 4;
    notice.bNoticeType = Lumora::NoticeManager::NOTICE_NO_STATUS;
    Lumora::NoticeManager::self->GetRollingNoticeList().push_back(notice);
    for (int frame = 0; frame < 3; ++frame)
        page->Update(0.06f);
    ASSERT_TRUE(Shown(page->m_ptopTips_Panel)) << "the notice rolls";
    NPGUIEventArgs args(page->m_pHeartBox_Button);
    page->OnEventButtonClick(args);
    for (int frame = 0; frame < 30; ++frame) {
        NPGUIDesktop::sInstance->Update(0.1f);
        NPGUIDesktop::sInstance->ProcGUIMsg();
    }
    EXPECT_FALSE(Shown(page->m_ptopTips_Panel));
    EXPECT_TRUE(Lumora::NoticeManager::self->GetRollingNoticeList().empty());
    Lumora::NoticeManager::Destroy();
    Lumora::RollingInfoPanelUITemplate::ResetStatics();
    // The heart box asked for the heart list: the socket service it made,
    // with no server, goes as a logout leaves it.
    GameSocketService::DestroyInstance();
    NPSocketManager::ShutDown();
}

// The page outlives its component while a game runs; the rows it was shown
// die with the component, so the page must not update or draw them after.
TEST_P(MainMenuPageTest, DetachedComponentTakesItsRowsOffThePage)
{
    Friend(4, "cool").heartTime = 30.0f;
    Fill();
    ASSERT_NE(page->FindRankItemVisualByPlayerId("cool"), nullptr);
    page->SetComponent(nullptr);
    rows.Clear();
    EXPECT_TRUE(page->GetRankInfo(1).m_Items.empty());
    EXPECT_EQ(page->FindRankItemVisualByPlayerId("cool"), nullptr);
    page->Update(0.5f);
}

// The feedback bubble over the mascot takes no touches on the main menu
// (the feedback page opens from the options): a bubble that looks like a
// button and does nothing is not shown.
TEST_P(MainMenuPageTest, FeedbackBubbleThatTakesNoTouchesIsNotShown)
{
    NPGUIDesktop::sInstance->Update(0.0f);
    ASSERT_NE(page->m_pFeedB_Button, nullptr);
    EXPECT_FALSE(page->m_pFeedB_Button->m_bEnable);
    EXPECT_FALSE(Shown(page->m_pFeedB_Button));
}

// Sharing not open to the player's account: the first tap on Add friend says
// so, and from then on Add friend shows as unavailable, also when the menu
// draws its ranking again and on a menu made anew; nothing says it twice.
TEST_P(MainMenuPageTest, ClosedSharingIsSaidOnceThenAddFriendShowsUnavailable)
{
    Lumora::PlayerData::self->SetCurrentInviteInfo(3);
    ASSERT_FALSE(Lumora::PlayerData::self->CanShare());
    Fill();
    ASSERT_NE(page->m_pFriend_Button, nullptr);
    ASSERT_TRUE(page->m_pFriend_Button->m_bEnable) << "the invitation count is there";
    NPGUIEventArgs args(page->m_pFriend_Button);
    page->OnEventButtonClick(args);
    ASSERT_EQ(BoxProbe::Open().size(), 1u);
    EXPECT_EQ(BoxProbe::Text(BoxProbe::Open()[0]), Lumora::GetTranslation(214));
    EXPECT_FALSE(BoxProbe::Text(BoxProbe::Open()[0]).empty());
    EXPECT_FALSE(page->m_pFriend_Button->m_bEnable);
    BoxProbe::CloseAll();

    Fill();
    EXPECT_FALSE(page->m_pFriend_Button->m_bEnable) << "the ranking drawn again";
    PanelCenter::self->DelPanel(Lumora::PT_SPLASH);
    NPGUIDesktop::sInstance->ProcGUIMsg();
    page = dynamic_cast<SplashUIImp*>(PanelCenter::self->GetPanel(Lumora::PT_SPLASH, true));
    ASSERT_NE(page, nullptr);
    Fill();
    EXPECT_FALSE(page->m_pFriend_Button->m_bEnable) << "a new menu";
    page->Invitation(); // the ranking's invite row goes this way
    EXPECT_TRUE(BoxProbe::Open().empty()) << "said once";
}

// A tap that takes the player to another page (the options, the achievement
// ranking) turns the whole menu off while it hides, Add friend with the rest:
// a second tap lands on nothing.
TEST_P(MainMenuPageTest, LeavingForAnotherPageTurnsEveryMenuButtonOffAddFriendToo)
{
    Lumora::PlayerData::self->SetCurrentInviteInfo(3);
    for (const bool achievements : {false, true}) {
        SCOPED_TRACE(achievements ? "achievement ranking" : "options");
        if (achievements) {
            PanelCenter::self->DelPanel(Lumora::PT_SPLASH);
            NPGUIDesktop::sInstance->ProcGUIMsg();
            page = dynamic_cast<SplashUIImp*>(PanelCenter::self->GetPanel(Lumora::PT_SPLASH, true));
            ASSERT_NE(page, nullptr);
        }
        Fill();
        ASSERT_TRUE(page->m_pFriend_Button && page->m_pStart_Button && page->m_pOption_Button && page->m_pAchive_Button);
        ASSERT_TRUE(page->m_pFriend_Button->m_bEnable) << "the invitation count is there";
        ASSERT_TRUE(page->m_pStart_Button->m_bEnable);
        NPGUIEventArgs args(achievements ? static_cast<NPGUIControl*>(page->m_pAchive_Button)
                                         : static_cast<NPGUIControl*>(page->m_pOption_Button));
        page->OnEventButtonClick(args);
        EXPECT_FALSE(page->m_pStart_Button->m_bEnable);
        EXPECT_FALSE(page->m_pAchive_Button->m_bEnable);
        EXPECT_FALSE(page->m_pFriend_Button->m_bEnable);
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, MainMenuPageTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Binary" : "Xml"; });

constexpr uint16_t kShareStatusCmd = 198;

// What the main menu's wrapper does with a row's change event: every row of
// that player is drawn again.
class RowRedrawer : public Vezaz::GUIComponent
{
public:
    void OnEvent(Vezaz::Event* event) override
    {
        if (page != nullptr && event->category == Vezaz::EVENT_CATEGORY_PAGE &&
            event->type == Lumora::EVENT_ROW_CHANGED)
            page->SyncRankData(static_cast<const SplashUI::RankData*>(event->data));
    }
    SplashUIImp* page = nullptr;
};

// The main menu over the fake game server with a ready friend "pal" (rank
// 4) and the player's own row "me" (rank 5); the rows' change events redraw
// them as the wrapper would. Taps go through the GUI's touch path.
class MainMenuRowServer : public MenuPageFixture
{
protected:
    void SetUp() override
    {
        MenuPageFixture::SetUp();
        Lumora::FriendListData::Create();
        Vezaz::GUIManager::Create();
        Vezaz::GUIManager::self->components[1] = &redrawer;
        Lumora::PlayerData::self->SetPlayerID("me");
        Lumora::GameData::self->SetGameMode(1);
        page = Open<SplashUIImp>(Lumora::PT_SPLASH);
        ASSERT_NE(page, nullptr);
        redrawer.page = page;
        pal = &rows.Add(1, SplashUI::ROW_FRIEND);
        pal->rank = 4;
        pal->playerId = "pal";
        pal->name = "Pal";
        pal->score = 4000;
        self = &rows.Add(1, SplashUI::ROW_SELF);
        self->rank = 5;
        self->playerId = "me";
        self->name = "Me";
        page->SetRankData(1, SplashUIImp::RANK_MODE_TOP, rows.Rows());
        Frames(5);
    }
    void TearDown() override
    {
        BoxProbe::CloseAll();
        redrawer.page = nullptr;
        Lumora::PanelCenter::self->DelPanel(Lumora::PT_SPLASH);
        NPGUIDesktop::sInstance->ProcGUIMsg();
        Vezaz::GUIManager::Destroy();
        Lumora::FriendListData::Destroy();
        MenuPageFixture::TearDown();
    }
    RankItemVisual* Row(const std::string& id) { return page->FindRankItemVisualByPlayerId(id); }
    // The server's share status: `total` shares a day, choices stored for
    // `chosen`; the friend data asks for it and takes the answer.
    bool ShareStatus(uint32_t total, const std::vector<std::string>& chosen)
    {
        server.SetScript(kShareStatusCmd, [total, chosen](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
            CSProto::GetShareStatusRes& res = reply.body->stGetShareStatusRes;
            res.dwValue = total;
            res.stList.iCount = int32_t(chosen.size());
            for (size_t i = 0; i < chosen.size(); ++i) {
                std::snprintf(res.stList.astStatus[i].szPlayerID, sizeof(res.stList.astStatus[i].szPlayerID), "%s",
                              chosen[i].c_str());
                res.stList.astStatus[i].dwValue = 1;
            }
        });
        const int before = RequestCount(kShareStatusCmd);
        Lumora::FriendListData::self->RequestShareStatusList();
        const int left = int(total) - int(chosen.size());
        return Pump([&] {
            return RequestCount(kShareStatusCmd) > before && Lumora::FriendListData::self->GetSharesLeft() == left;
        });
    }
    // The friend row's send button tapped; the row then waits for the reply
    // or the share prompt's answer.
    void TapSend()
    {
        RankItemVisual* row = Row("pal");
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(PageVisible(row->m_pHeartsending_Button));
        Tap(row->m_pHeartsending_Button);
        Frames(1);
    }
    // The friend's row has no request in flight.
    bool SendSettled()
    {
        RankItemVisual* row = Row("pal");
        return row != nullptr && row->GetRankItem() != nullptr && row->GetRankItem()->m_nSendHeartSeq == 0;
    }

    RowRedrawer redrawer;
    SplashUIImp* page = nullptr;
    SplashUI::RankDataPack rows;
    SplashUI::RankData* pal = nullptr;
    SplashUI::RankData* self = nullptr;
};

// The heart's send kind follows the share prompt: its send button shares
// (2), its second button does not (3); without shares left, or with a
// choice already stored for the friend, no prompt opens and the heart goes
// plainly (1). A prompt closed by its close button sends nothing and the
// row leaves its loading picture for the send button again.
TEST_P(MainMenuRowServer, SharePromptAnswerSetsTheHeartsSendKind)
{
    struct Case
    {
        const char* name;
        uint32_t shares;
        std::vector<std::string> chosen;
        int answer; // the prompt's button; -1: no prompt expected
        uint32_t kind; // 0: nothing sent
    };
    const Case cases[] = {
        {"send button", 3, {}, Lumora::MessageBoxUI::RESULT_CONFIRM, Lumora::RankItem::SEND_SHARE},
        {"second button", 3, {}, Lumora::MessageBoxUI::RESULT_CANCEL, Lumora::RankItem::SEND_NO_SHARE},
        {"no shares left", 0, {}, -1, Lumora::RankItem::SEND_PLAIN},
        {"choice stored", 4, {"pal"}, -1, Lumora::RankItem::SEND_PLAIN},
        {"close button", 3, {}, Lumora::MessageBoxUI::RESULT_CLOSE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ShareStatus(c.shares, c.chosen));
        const int sentBefore = RequestCount(Lumora::RankItem::CMD_GIVE_HEART);
        TapSend();
        ASSERT_TRUE(PageVisible(Row("pal")->m_pLoading_Picture));
        Lumora::MessageBoxUI* prompt = BoxProbe::Only();
        if (c.answer < 0) {
            EXPECT_EQ(prompt, nullptr);
        } else {
            ASSERT_NE(prompt, nullptr);
            EXPECT_EQ(RequestCount(Lumora::RankItem::CMD_GIVE_HEART), sentBefore) << "nothing sent before the answer";
            if (c.answer == Lumora::MessageBoxUI::RESULT_CLOSE) {
                // The prompt's layout keeps its close button hidden; its
                // click is what the close answer comes from.
                ASSERT_NE(prompt->m_pClose_Button, nullptr);
                NPGUIEventArgs args(prompt->m_pClose_Button);
                prompt->m_pClose_Button->HandleEvent(NPGUIEvent::ButtonClick, args);
            } else {
                ASSERT_TRUE(BoxProbe::Press(prompt, c.answer));
            }
            EXPECT_TRUE(BoxProbe::Open().empty());
        }
        if (c.kind == 0) {
            EXPECT_TRUE(SendSettled()) << "no request";
            Frames(10);
            RankItemVisual* row = Row("pal");
            ASSERT_NE(row, nullptr);
            EXPECT_FALSE(PageVisible(row->m_pLoading_Picture));
            EXPECT_TRUE(PageVisible(row->m_pHeartsending_Button));
            EXPECT_EQ(RequestCount(Lumora::RankItem::CMD_GIVE_HEART), sentBefore);
            continue;
        }
        ASSERT_TRUE(Pump([&] { return RequestCount(Lumora::RankItem::CMD_GIVE_HEART) == sentBefore + 1 && SendSettled(); }));
        const std::vector<FakeGameServer::Request> sent = RequestsOf(Lumora::RankItem::CMD_GIVE_HEART);
        ASSERT_FALSE(sent.empty());
        ASSERT_EQ(sent.back().decodeResult, 0);
        EXPECT_STREQ(sent.back().body->stGiveHeartReq.szPlayerID, "pal");
        EXPECT_EQ(sent.back().body->stGiveHeartReq.dwValue, c.kind);
        // The zeroed reply: sent, no cool-down; the row is ready again.
        Frames(10);
        EXPECT_TRUE(PageVisible(Row("pal")->m_pHeartsending_Button));
        EXPECT_FALSE(PageVisible(Row("pal")->m_pLoading_Picture));
    }
}

// The heart reply redraws the friend's row: refused (17) shows the refused
// picture, a cool-down (13) its clock, any other result the send button.
TEST_P(MainMenuRowServer, HeartReplyRedrawsTheFriendsRow)
{
    struct Case
    {
        const char* name;
        uint16_t result;
        uint16_t coolDown;
        bool refused;
        bool cooling;
    };
    const Case cases[] = {
        {"cooling", Lumora::RankItem::RESULT_COOLING, 90, false, true},
        {"other result", 5, 0, false, false},
        {"refused", Lumora::RankItem::RESULT_REFUSED, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pal->canSendHeart = true;
        pal->heartTime = 0.0f;
        page->SyncRankData(pal);
        Frames(10);
        server.SetScript(Lumora::RankItem::CMD_GIVE_HEART, [c](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
            reply.body->stGiveHeartRes.wValue1 = c.result;
            reply.body->stGiveHeartRes.wValue2 = c.coolDown;
            std::snprintf(reply.body->stGiveHeartRes.szPlayerID, sizeof(reply.body->stGiveHeartRes.szPlayerID), "pal");
        });
        const int sentBefore = RequestCount(Lumora::RankItem::CMD_GIVE_HEART);
        TapSend(); // no shares: sent at once
        ASSERT_TRUE(Pump([&] { return RequestCount(Lumora::RankItem::CMD_GIVE_HEART) == sentBefore + 1 && SendSettled(); }));
        Frames(10);
        RankItemVisual* row = Row("pal");
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(pal->canSendHeart, !c.refused);
        EXPECT_EQ(PageVisible(row->m_pHeartrefuse_Picture), c.refused);
        EXPECT_EQ(PageVisible(row->m_pHearttime_Label), c.cooling);
        EXPECT_EQ(PageVisible(row->m_pHeartsending_Button), !c.refused && !c.cooling);
        EXPECT_FALSE(PageVisible(row->m_pLoading_Picture));
        if (c.cooling)
            EXPECT_EQ(row->m_pHearttime_Label->GetTextA(), RankItemVisual::HeartTimeText(float(c.coolDown)));
    }
}

// The heart reply stores the friend's heart switch where the next ranking
// reads it (his toggle word's bit 0, kept as the difference from the
// default): a friend stored as refusing whose heart went or cools down
// accepts hearts again, a refusal turns it off; his other switches stay.
TEST_P(MainMenuRowServer, HeartReplyStoresTheFriendsHeartSwitchKeepingTheOthers)
{
    Lumora::FriendListData::FriendInfo* info = Lumora::FriendListData::self->AddFriendIntoList("pal");
    ASSERT_NE(info, nullptr);
    const struct
    {
        const char* name;
        uint16_t result;
        uint16_t coolDown;
        bool heartOn;
    } cases[] = {
        {"sent", Lumora::RankItem::RESULT_SENT, 0, true},
        {"cooling", Lumora::RankItem::RESULT_COOLING, 90, true},
        {"refused", Lumora::RankItem::RESULT_REFUSED, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored as refusing hearts, with his quick counter switched off.
        info->toggleSetting = 1u | 2u;
        ASSERT_FALSE(info->IsHeartOn());
        pal->canSendHeart = true;
        pal->heartTime = 0.0f;
        page->SyncRankData(pal);
        Frames(10);
        server.SetScript(Lumora::RankItem::CMD_GIVE_HEART, [c](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
            reply.body->stGiveHeartRes.wValue1 = c.result;
            reply.body->stGiveHeartRes.wValue2 = c.coolDown;
            std::snprintf(reply.body->stGiveHeartRes.szPlayerID, sizeof(reply.body->stGiveHeartRes.szPlayerID), "pal");
        });
        const int sentBefore = RequestCount(Lumora::RankItem::CMD_GIVE_HEART);
        TapSend();
        ASSERT_TRUE(Pump([&] { return RequestCount(Lumora::RankItem::CMD_GIVE_HEART) == sentBefore + 1 && SendSettled(); }));
        EXPECT_EQ(info->IsHeartOn(), c.heartOn);
        EXPECT_EQ(info->toggleSetting & 2u, 2u) << "the quick counter's switch is kept";
        EXPECT_EQ(info->heartCoolDown, float(c.coolDown));
    }
}

// The own row's heart switch sends the new state (request 134, bit 0,
// value 1 to refuse hearts and 0 to accept them) and shows it at once; when
// the server refuses it or the request fails, the row's state and the
// player's setting go back and the row shows the switch as it was.
TEST_P(MainMenuRowServer, OwnHeartSwitchSendsItsStateAndGoesBackWhenNotStored)
{
    enum Outcome
    {
        STORED,
        REFUSED,      // a non-zero result
        WRONG_REPLY,  // an answer that is not the switch's reply
        CONNECTION_CLOSED,
    };
    struct Case
    {
        const char* name;
        bool turnOn;
        Outcome outcome;
    };
    // The closed connection last: the cases share the login.
    const Case cases[] = {
        {"off, stored", false, STORED},
        {"on, stored", true, STORED},
        {"off, refused", false, REFUSED},
        {"on, refused", true, REFUSED},
        {"off, wrong reply", false, WRONG_REPLY},
        {"on, wrong reply", true, WRONG_REPLY},
        {"on, connection closed", true, CONNECTION_CLOSED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The switch in the state the tap changes.
        self->canSendHeart = !c.turnOn;
        Lumora::PlayerData::self->ModifyToggleSetting(0, !c.turnOn);
        page->SyncRankData(self);
        Frames(10);
        server.SetScript(Lumora::RankItem::CMD_SET_TOGGLE, [c](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
            if (c.outcome == REFUSED)
                reply.body->stSetToggleBitRes.nResult = 3;
            else if (c.outcome == WRONG_REPLY)
                reply.cmd = uint16_t(Lumora::RankItem::CMD_GIVE_HEART + 1);
        });
        server.CloseOnRequest(Lumora::RankItem::CMD_SET_TOGGLE, c.outcome == CONNECTION_CLOSED);

        RankItemVisual* row = Row("me");
        ASSERT_NE(row, nullptr);
        const size_t sentBefore = RequestsOf(Lumora::RankItem::CMD_SET_TOGGLE).size();
        if (c.turnOn) {
            ASSERT_TRUE(PageVisible(row->m_pHeartoff_Button));
            Tap(row->m_pHeartoff_Button);
        } else {
            // Refusing hearts is asked first.
            ASSERT_TRUE(PageVisible(row->m_pHearton_Button));
            Tap(row->m_pHearton_Button);
            ASSERT_TRUE(BoxProbe::Press(Lumora::MessageBoxUI::RESULT_CONFIRM));
        }
        EXPECT_EQ(self->canSendHeart, c.turnOn) << "shown at once";
        EXPECT_EQ(Lumora::PlayerData::self->GetToggleSetting(0), c.turnOn);
        ASSERT_NE(row->GetRankItem(), nullptr);
        ASSERT_NE(row->GetRankItem()->m_nSelfHeartSeq, 0u);

        ASSERT_TRUE(Pump([&] { return row->GetRankItem()->m_nSelfHeartSeq == 0; }));
        const std::vector<FakeGameServer::Request> sent = RequestsOf(Lumora::RankItem::CMD_SET_TOGGLE);
        ASSERT_EQ(sent.size(), sentBefore + 1);
        ASSERT_EQ(sent.back().decodeResult, 0);
        EXPECT_EQ(sent.back().body->stSetToggleBitReq.bBit, 0);
        EXPECT_EQ(sent.back().body->stSetToggleBitReq.bValue, c.turnOn ? 0 : 1);

        const bool state = c.outcome == STORED ? c.turnOn : !c.turnOn;
        EXPECT_EQ(self->canSendHeart, state);
        EXPECT_EQ(Lumora::PlayerData::self->GetToggleSetting(0), state);
        Frames(10);
        row = Row("me");
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(PageVisible(row->m_pHearton_Button), state);
        EXPECT_EQ(PageVisible(row->m_pHeartoff_Button), !state);
    }
}

// Add friend, with invitations left and sharing open to the account, sends
// the invitation at once (the tutorial's invitation step is not there):
// the share table's first message with its picture, to the messaging product
// the player signed in on, under the invite key.
TEST_P(MainMenuRowServer, AddFriendSendsTheInvitationThroughThePlayersPlatform)
{
    struct Answers : LumoraPlatformObserver
    {
        void OnLoginNotify(LoginRet&) override {}
        void OnShareNotify(ShareRet& ret) override { shares.push_back(ret); }
        void OnWakeupNotify(WakeupRet&) override {}
        std::vector<ShareRet> shares;
    } answers;
    // Taken down however the test ends, so that no case leaves a signed-in
    // platform to the next.
    struct SignedIn
    {
        SignedIn()
        {
            Lumora::LogReporter::Create();
            Lumora::ConfigCenter::Create();
            Lumora::ConfigCenter::self->Init();
        }
        ~SignedIn()
        {
            LumoraPlatform::ResetInstance();
            LumoraInterfaceImpl::destroyAllInstance();
            LumoraAuthRecord::DeleteLoginRecord();
            Lumora::KestrelPlatformUtil::DestroyIns();
            Lumora::ConfigCenter::Destroy();
            Lumora::LogReporter::Destroy();
        }
    } signedIn;
    CSProto::CltPlayer record{};
    record.dwValue = 4; // may share
    Lumora::PlayerData::self->DealCltPlayer(record, false);
    Lumora::PlayerData::self->SetCurrentInviteInfo(3);
    LoginRet login;
    login.platform = 1;
    login.open_id = "me";
    Lumora::KestrelPlatformUtil::GetIns()->ApplyLogin(login);
    LumoraInterfaceImpl::destroyAllInstance();
    ASSERT_EQ(1, LumoraAuthRecord::SaveLoginRecord(login));
    LumoraPlatform::GetInstance().LumoraSetObserver(&answers);
    for (const int platform : {1, 2}) {
        SCOPED_TRACE(platform);
        login.platform = platform;
        Lumora::KestrelPlatformUtil::GetIns()->ApplyLogin(login);
        Lumora::ConfigCenter::self->LoadShareConfig(platform);
        Lumora::LogReporter::self->SetCurShareKey("");
        answers.shares.clear();
        page->SetRankData(1, SplashUIImp::RANK_MODE_TOP, rows.Rows());
        Frames(2);
        ASSERT_NE(page->m_pFriend_Button, nullptr);
        ASSERT_TRUE(page->m_pFriend_Button->m_bEnable) << "the invitation count is there";
        Tap(page->m_pFriend_Button);
        EXPECT_TRUE(BoxProbe::Open().empty());
        EXPECT_EQ(Lumora::LogReporter::self->GetCurShareKey(), "MSG_INVITE");
        ASSERT_EQ(answers.shares.size(), 1u);
        EXPECT_EQ(answers.shares[0].platform, platform);
        BoxProbe::CloseAll();
    }
}

// The failure codes of requests, as the socket service hands them over.
struct FailureLog
{
    void OnFailure(int code, unsigned int) { codes.push_back(code); }
    std::vector<int> codes;
};

// A ranking row that never sent a request withdraws none when it goes: the
// socket service's first request, pending then (no server is set, so it
// waits for a login), still ends in its failure slot.
TEST(RankItemRequests, ARowThatSentNothingWithdrawsNoRequestWhenItGoes)
{
    GameSocketService::DestroyInstance();
    GameSocketService* service = GameSocketService::GetInstance();
    double now = 1000.0;
    service->SetClock([&now] { return now; });
    FailureLog log;
    const unsigned int first = service->SendCrsMsg(
        Lumora::RankItem::CMD_GIVE_HEART, nullptr, 0, nullptr,
        std::make_unique<NPMemberSlot2<FailureLog, int, unsigned int>>(&log, &FailureLog::OnFailure));
    ASSERT_EQ(first, 1u);
    ASSERT_TRUE(log.codes.empty());
    {
        Lumora::RankItem row;
    }
    now += NPSocketService::REQUEST_TIMEOUT + 1.0;
    service->Update(0.0f);
    EXPECT_EQ(log.codes.size(), 1u);
    GameSocketService::DestroyInstance();
    NPSocketManager::ShutDown();
}

INSTANTIATE_TEST_SUITE_P(Forms, MainMenuRowServer, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Binary" : "Xml"; });

} // namespace
