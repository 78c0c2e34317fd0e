/*
 * Tests the strip of hearts and coins on a control tree built by hand, without a layout file.
 * FakePanelPorts stands in for the game: a test sets hearts, coins, remaining recovery seconds or
 * existing pages in it, and reads back which shops were opened. After RefreshUI() or a direct call
 * to an event handler, the checks read the visibility and text of the controls. The tree is built
 * before the panel, which receives its root in the constructor.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "FakePanelPorts.h"
#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIWindow.h"
#include "PlayerInfoPanelUITemplate.h"
#include "RandomGenerator.h"

using Lumora::PlayerInfoHeartUIControl;
using Lumora::PlayerInfoPanelUITemplate;

namespace {

// The strip as the page layouts hold it: five heart panels with their seven
// pictures, the loading, max and sparkle pictures, two buttons, two labels.
class PlayerPanelTest : public ::testing::Test
{
protected:
    // The stage pictures carry a fixed 1 before their number, so they run from
    // PInfoEffect11_Picture to PInfoEffect14_Picture. Such a name takes 21 characters plus the
    // terminator and fits the 32-byte buffer.
    PlayerPanelTest()
    {
        root = NPGUIPanel::NewControl();
        root->SetName("PInfo_Panel");
        for (int i = 1; i <= 5; ++i) {
            char name[32];
            std::snprintf(name, sizeof(name), "PInfo%d_Panel", i);
            NPGUIControl* heart = AddNamed<NPGUIPanel>(root.get(), name);
            AddNamed<NPGUIPicture>(heart, "PInfoH_Picture");
            AddNamed<NPGUIPicture>(heart, "PInfoEffect_Picture");
            AddNamed<NPGUIPicture>(heart, "EMPTY_Picture");
            for (int s = 1; s <= 4; ++s) {
                std::snprintf(name, sizeof(name), "PInfoEffect1%d_Picture", s);
                AddNamed<NPGUIPicture>(heart, name);
            }
        }
        AddNamed<NPGUIPicture>(root.get(), "PInfoLoading_Picture");
        AddNamed<NPGUIPicture>(root.get(), "Max_Picture");
        AddNamed<NPGUIPicture>(root.get(), "PInfoEffect6_Picture");
        AddNamed<NPGUIButton>(root.get(), "PInfoHeart_Button");
        AddNamed<NPGUIButton>(root.get(), "PInfoCoin_Button");
        AddNamed<NPGUILabel>(root.get(), "PInfoTime_Label");
        AddNamed<NPGUILabel>(root.get(), "PInfoCoinNum_Label");
        panel = std::make_unique<PlayerInfoPanelUITemplate>(root.get(), true);
    }

    // Tests number hearts from 1 like the control names, while the panel's index starts at 0.
    PlayerInfoHeartUIControl& Heart(int oneBased) { return panel->GetHeart(oneBased - 1); }
    // A missing control counts as hidden, so a test that needs it to exist asserts that
    // separately. Only the control's own flag is read, not those of its parents.
    static bool Shown(const NPGUIControl* control) { return control != nullptr && control->m_bVisible; }
    // The visible recovery stages of a heart, as a bit per stage (bit 0 = stage 1).
    int Stages(int heart)
    {
        // Stage 3 alone gives 4, and stages 1 to 3 together give 7.
        int bits = 0;
        for (int s = 1; s <= 4; ++s)
            if (Shown(Heart(heart).GetStage(s)))
                bits |= 1 << (s - 1);
        return bits;
    }

    // Members are destroyed in reverse order: the panel goes first, then the tree it was bound to,
    // then the fake data and the configuration.
    PanelConfigFixture config;
    FakePanelPorts data;
    NPGUIControlOwned root;
    std::unique_ptr<PlayerInfoPanelUITemplate> panel;
};

TEST_F(PlayerPanelTest, BindsEveryControlAndHidesThePanelSparkle)
{
    EXPECT_NE(panel->GetHeartButton(), nullptr);
    EXPECT_NE(panel->GetCoinButton(), nullptr);
    EXPECT_NE(panel->GetTimeLabel(), nullptr);
    EXPECT_NE(panel->GetCoinLabel(), nullptr);
    EXPECT_NE(panel->GetMaxPicture(), nullptr);
    EXPECT_NE(panel->GetLoadingPicture(), nullptr);
    // Asserted because a null pointer would also pass the hidden check that follows.
    ASSERT_NE(panel->GetPanelEffect(), nullptr);
    EXPECT_FALSE(Shown(panel->GetPanelEffect()));
    for (int h = 1; h <= 5; ++h) {
        EXPECT_TRUE(Shown(Heart(h).GetFull()));
        EXPECT_FALSE(Shown(Heart(h).GetEmpty()));
        EXPECT_FALSE(Shown(Heart(h).GetEffect()));
        EXPECT_EQ(Stages(h), 0);
    }
}

TEST_F(PlayerPanelTest, HeartCountsDrawMaxPictureAndTimeLabel)
{
    struct Case
    {
        int hearts;
        bool maxShown;
        bool labelShown;
        const char* label; // null: not checked
        bool recovering;
    };
    // Above five hearts the label shows the surplus: 7 gives 2, 1004 gives 999, and 1005 gives
    // 1000, which is cut to 999+. Below five it shows the countdown, where 125 s is 02:05.
    const Case cases[] = {
        {7, false, true, "2", false},     {1005, false, true, "999+", false}, {1004, false, true, "999", false},
        {5, true, false, nullptr, false}, {3, false, true, "02:05", true},    {0, false, true, "02:05", true},
    };
    // The cases share one panel, so each refresh also has to undo the one before; going from 5
    // hearts to 3 must hide the max picture and bring the label back.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hearts);
        data.hearts = c.hearts;
        data.recoverLeft = 125;
        panel->RefreshUI();
        EXPECT_EQ(Shown(panel->GetMaxPicture()), c.maxShown);
        EXPECT_EQ(Shown(panel->GetTimeLabel()), c.labelShown);
        if (c.label != nullptr) {
            EXPECT_EQ(panel->GetTimeLabel()->GetTextA(), c.label);
        }
        EXPECT_EQ(panel->IsRecovering(), c.recovering);
    }
}

TEST_F(PlayerPanelTest, ThreeHeartsRefillTheFourthAndLeaveTheFifthEmpty)
{
    data.hearts = 3;
    data.recoverLeft = 125;
    panel->RefreshUI();
    for (int h = 1; h <= 3; ++h)
        EXPECT_TRUE(Shown(Heart(h).GetFull())) << h;
    EXPECT_FALSE(Shown(Heart(4).GetFull()));
    EXPECT_FALSE(Shown(Heart(5).GetFull()));
    EXPECT_TRUE(Shown(Heart(5).GetEmpty()));
    // 125 s of 600: below the first quarter (150 s), so stage 3 builds.
    EXPECT_EQ(Stages(4), 1 << 2);
    // The heart being refilled shows neither its full nor its empty picture, only its stages.
    EXPECT_FALSE(Shown(Heart(4).GetEmpty()));
    EXPECT_EQ(Stages(5), 0);
    EXPECT_EQ(panel->GetTimeLabel()->GetTextA(), "02:05");
    EXPECT_FALSE(Shown(panel->GetLoadingPicture()));

    // With no time left but the heart count still at 3, the label stays at 00:00 and the loading
    // picture appears.
    data.recoverLeft = 0;
    panel->RefreshUI();
    EXPECT_EQ(panel->GetTimeLabel()->GetTextA(), "00:00");
    EXPECT_TRUE(Shown(panel->GetLoadingPicture()));
}

TEST_F(PlayerPanelTest, FiveHeartsShowMaxWithoutCountdown)
{
    data.hearts = 5;
    data.recoverLeft = 125;
    panel->RefreshUI();
    EXPECT_TRUE(Shown(panel->GetMaxPicture()));
    EXPECT_FALSE(Shown(panel->GetTimeLabel()));
    // The countdown must not even be written to the hidden label.
    EXPECT_NE(panel->GetTimeLabel()->GetTextA(), "02:05");
    for (int h = 1; h <= 5; ++h)
        EXPECT_TRUE(Shown(Heart(h).GetFull())) << h;
}

TEST_F(PlayerPanelTest, RecoveryStagesFollowTheQuarters)
{
    struct Case
    {
        int left;
        int stages; // bit 0 = stage 1
    };
    // Full recovery 600 s, quarters of 150 s, no stage up yet; no time left
    // known (0 or less) is a recovery just begun.
    const Case cases[] = {{140, 1 << 2}, {200, 1 << 1}, {500, 0}, {449, 1 << 0}, {450, 0}, {0, 0}, {-3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        // A new heart control for each case, because repeated calls on the same one add stages.
        PlayerInfoHeartUIControl heart;
        heart.InitWidget(root->RecChildByName("PInfo1_Panel"), 0);
        heart.SetRecoverShow(c.left);
        int bits = 0;
        for (int s = 1; s <= 4; ++s)
            if (Shown(heart.GetStage(s)))
                bits |= 1 << (s - 1);
        EXPECT_EQ(bits, c.stages);
    }
}

TEST_F(PlayerPanelTest, StagesBuildUpFromTheTopWithinTheLastQuarter)
{
    PlayerInfoHeartUIControl& heart = Heart(1);
    // One call with less than 150 s left lights only stage 3. Three calls light stages 1 to 3,
    // giving 0x7, and a fourth adds nothing: stage 4 is the flash that SetFullShow() lights.
    heart.SetRecoverShow(100);
    heart.SetRecoverShow(100);
    heart.SetRecoverShow(100);
    EXPECT_EQ(Stages(1), 0x7);
    heart.SetRecoverShow(100);
    EXPECT_EQ(Stages(1), 0x7);
}

TEST_F(PlayerPanelTest, CoinLabelIsGroupedAndCapsAtTenMillion)
{
    // 9999999 is the last amount shown exactly, one more gets the plus sign, and a negative amount
    // is shown as 0.
    const std::pair<int, const char*> cases[] = {
        {10000000, "9,999,999+"}, {9999999, "9,999,999"}, {2111, "2,111"}, {999, "999"}, {-3, "0"}};
    for (const auto& c : cases) {
        data.coins = c.first;
        panel->RefreshUI();
        EXPECT_EQ(panel->GetCoinLabel()->GetTextA(), c.second) << c.first;
    }
}

TEST_F(PlayerPanelTest, ShopButtonsUseCallbackOrOpenOverFirstExistingPage)
{
    NPGUIWindow menu;
    NPGUIWindow information;
    // Both pages exist, and the shop must open over page 23, so that one takes precedence over
    // page 3. The heart button asks for tab 2.
    data.pages = {{3, &menu}, {23, &information}};
    NPGUIEventArgs heartClick(panel->GetHeartButton());
    panel->OnEventButtonClick(heartClick);
    ASSERT_EQ(data.shops.size(), 1u);
    EXPECT_EQ(data.shops[0].first, 2);
    EXPECT_EQ(data.shops[0].second, &information);

    int called = 0;
    // Once a callback is set, both buttons call it with the user pointer and open no shop
    // themselves, so the list stays at one entry. The tab is still stored: the heart click comes
    // last and leaves 2.
    panel->SetClickShopCallbackFunc(&called, [](void* user) { ++*static_cast<int*>(user); });
    NPGUIEventArgs coinClick(panel->GetCoinButton());
    panel->OnEventButtonClick(coinClick);
    panel->OnEventButtonClick(heartClick);
    EXPECT_EQ(called, 2);
    EXPECT_EQ(data.shopItemType, 2);
    EXPECT_EQ(data.shops.size(), 1u);
}

TEST_F(PlayerPanelTest, LackBoxConfirmOpensTheRememberedTab)
{
    NPGUIWindow menu;
    data.pages = {{3, &menu}};
    panel->SetLackKind(PlayerInfoPanelUITemplate::LACK_COIN);
    // Result 0 is the confirm answer. Any shop opened by the answer 1, or by a confirm without a
    // panel, would show up in the list.
    PlayerInfoPanelUITemplate::OnClickMessageBox(panel.get(), 1, nullptr);
    PlayerInfoPanelUITemplate::OnClickMessageBox(nullptr, 0, nullptr);
    EXPECT_TRUE(data.shops.empty());
    PlayerInfoPanelUITemplate::OnClickMessageBox(panel.get(), 0, nullptr);
    ASSERT_EQ(data.shops.size(), 1u);
    EXPECT_EQ(data.shops[0].first, 1);
}

TEST_F(PlayerPanelTest, NoHeartsSparkleOnlyThePanelAtFiveSeconds)
{
    data.hearts = 0;
    panel->RefreshUI();
    // 55 steps of 0.1 s make about 5.5 s, far enough past the five-second mark that rounding in
    // the summed floats does not matter.
    for (int step = 0; step < 55; ++step)
        panel->RefreshEffect(0.1f);
    for (int h = 1; h <= 5; ++h)
        EXPECT_FALSE(Shown(Heart(h).GetEffect())) << h;
    EXPECT_TRUE(Shown(panel->GetPanelEffect()));
}

TEST_F(PlayerPanelTest, HeartStartPositionClampsToTheFiveHearts)
{
    // Each heart gets its own X, from 10 to 50, so the result tells which heart was picked: index
    // 0 gives the first and 9 is clamped to the fifth.
    for (int h = 1; h <= 5; ++h)
        Heart(h).GetFull()->SetRenderRealX(static_cast<float>(10 * h));
    float x = -1.0f;
    float y = -1.0f;
    panel->GetHeartStartPos(x, y, 0);
    EXPECT_FLOAT_EQ(x, 10.0f);
    panel->GetHeartStartPos(x, y, 9);
    EXPECT_FLOAT_EQ(x, 50.0f);
}

TEST_F(PlayerPanelTest, StageFourFlashEndsOnItsAnimationStop)
{
    Heart(2).SetFullShow();
    // The stop handler tells animations apart by the sender. Another heart's full picture returns
    // 0, while the flash itself returns 1 and is hidden.
    NPGUIControl* flash = Heart(2).GetStage(4);
    ASSERT_TRUE(Shown(flash));
    NPGUIEventArgs other(Heart(1).GetFull());
    EXPECT_EQ(panel->OnEventAnimStop(other), 0);
    NPGUIEventArgs stop(flash);
    EXPECT_EQ(panel->OnEventAnimStop(stop), 1);
    EXPECT_FALSE(Shown(flash));
}

// Without the fixture the configuration and fake data are created here, ahead of the panel. Two
// hearts leave something to recover when Update() runs with no controls bound. The position
// outputs must keep their 7, since there is no heart to read from, and the last call only has to
// return.
TEST(PlayerPanelMissing, ANullPanelBindsNothingAndRefreshesSafely)
{
    PanelConfigFixture config;
    FakePanelPorts data;
    data.hearts = 2;
    PlayerInfoPanelUITemplate panel(nullptr, true);
    panel.Update(1.0f);
    float x = 7.0f;
    float y = 7.0f;
    panel.GetHeartStartPos(x, y, 3);
    EXPECT_FLOAT_EQ(x, 7.0f);
    panel.SetButtonEnable(false);
}

} // namespace
