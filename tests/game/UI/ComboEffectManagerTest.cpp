/*
 * Tests the combo effects of a game page: how long a combo lasts, which sounds and particles it
 * plays, and how words, score labels and the coin counter appear and go away. The time and sound
 * tests need no page. The others use a fixture that builds the named controls, records sound and
 * particle ids instead of playing them, and passes animation ends from the page to the manager.
 * Attach must come before a test expects anything on the page, since a detached manager leaves its
 * controls alone.
 */
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ComboEffectManager.h"
#include "FakeQueries.h"
#include "GameHelper.h"
#include "NPGUIEvent.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIWindow.h"
#include "SoundManager.h"
#include "UITestSupport.h"

using Lumora::ComboEffectManager;
using Lumora::ComboEffectPanel;

namespace {

// Packs pairs of combo count and time into a configuration, with wCount serving both as the next
// free index and as the final count. Both numbers are narrowed to eight bits, so they must stay
// within 0 to 255, and there must be no more pairs than astPair holds.
CSProto::ComboConfig ComboPairs(std::initializer_list<std::pair<int, int>> pairs)
{
    CSProto::ComboConfig config{};
    for (const auto& pair : pairs) {
        config.astPair[config.wCount].bComboCount = static_cast<uint8_t>(pair.first);
        config.astPair[config.wCount].bComboTime = static_cast<uint8_t>(pair.second);
        ++config.wCount;
    }
    config.wValue1 = 300;
    config.wValue2 = 3400;
    config.wValue3 = 30;
    return config;
}

// Makes a named control, hands its ownership to the parent and returns a plain pointer, which is
// good only while the parent keeps the control.
template <class T>
T* AddComboControl(NPGUIControl* parent, const char* name)
{
    NPOwned<T> control = NPMakeOwned<T>();
    control->SetName(name);
    control->m_bAcceptPTLS = true;
    control->m_bAcceptSZLS = true;
    T* raw = control.get();
    parent->AddChild(NPGUIControlOwned(control.release()), true);
    return raw;
}

// A game page hands its controls' animation ends to the combo effects, as
// the in-game UI component does.
class ComboTestPage : public NPGUIWindow
{
public:
    // The null check matters because the page outlives the manager: TearDown clears the pointer
    // before it destroys the manager, while the page goes later with the desktop.
    void OnEventAnimStop(NPGUIEventArgs& args) override
    {
        if (manager != nullptr)
            manager->OnEventAnimStop(args);
    }
    ComboEffectManager* manager = nullptr;
};

// A game page with the controls the combo effects bind, the manager with
// its pool built from the bundle's template, sounds and particles recorded.
class ComboEffectTest : public UIFixture
{
protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        NPOwned<ComboTestPage> w = NPMakeOwned<ComboTestPage>();
        page = w.get();
        page->m_bAcceptPTLS = true;
        page->m_bAcceptSZLS = true;
        Desktop().AddChild(NPGUIControlOwned(w.release()), false);
        // The names are what the manager finds its controls by, so the whole tree stands before
        // Attach is called.
        comboPanel = AddComboControl<NPGUIPanel>(page, "Combo_Panel");
        comboPanel->SetVisible(false);
        for (const char* name : ComboEffectManager::kWordNames)
            AddComboControl<NPGUIPicture>(comboPanel, name);
        NPGUIPanel* coins = AddComboControl<NPGUIPanel>(page, "CoinEffect_Panel");
        AddComboControl<NPGUIPicture>(coins, "Anim_Picture");
        AddComboControl<NPGUILabel>(coins, "CoinNum_Label");
        plain = AddComboControl<NPGUILabel>(page, "Score_Label");
        manager = std::make_unique<ComboEffectManager>();
        // The recorders are set before Init and capture the fixture, whose vectors outlive the
        // manager because TearDown resets it.
        manager->SetSoundPlayer([this](Vezaz::Entity*, int id) { sounds.push_back(id); });
        manager->SetParticlePlayer([this](int type, int, int) { particles.push_back(type); });
        manager->Init();
        page->manager = manager.get();
    }
    void TearDown() override
    {
        // The page lets go of the manager first, then the manager lets go of the page's controls,
        // and only then is it destroyed. The base TearDown comes last, so the controls still exist
        // while the manager detaches.
        page->manager = nullptr;
        manager->LostLayout(this);
        manager.reset();
        UIFixture::TearDown();
    }
    // The fixture itself is the owner here, so LostLayout must get the same pointer to have an
    // effect.
    void Attach() { manager->GainLayout(this, nullptr, page, plain); }

    ComboTestPage* page = nullptr;
    NPGUIPanel* comboPanel = nullptr;
    NPGUILabel* plain = nullptr;
    std::unique_ptr<ComboEffectManager> manager;
    std::vector<int> sounds;
    std::vector<int> particles;
};

TEST(ComboEffectTime, FollowsThePairsAndTheComboTimeItem)
{
    struct Case
    {
        bool configured;
        bool item;
        int combo;
        float seconds;
    };
    // The expected times start from 2.0 seconds and add up the percentages of the pairs reached.
    // With pairs 5/20 and 10/30, combo 3 reaches none and stays at 2.0, combo 7 gets 2.0 * 1.2 =
    // 2.4, and combo 12 gets 2.0 * 1.5 = 3.0. The item then multiplies by 1.2, so 2.4 becomes
    // 2.88. Without a configuration the item changes nothing.
    const Case cases[] = {
        {true, false, 3, 2.0f}, {true, false, 7, 2.4f},  {true, false, 12, 3.0f},
        {true, true, 7, 2.88f}, {false, true, 7, 2.0f}, {false, false, 40, 2.0f},
    };
    for (const Case& c : cases) {
        FakeStoreQueries stores;
        if (c.item)
            stores.comboTimePercent = 20;
        ComboEffectManager manager;
        if (c.configured)
            manager.SetComboConfig(ComboPairs({{5, 20}, {10, 30}}));
        EXPECT_NEAR(manager.GetComboTime(c.combo), c.seconds, 1e-5f) << c.combo << " item " << c.item;
    }
}

TEST(ComboEffectTime, RepeatedConfigurationKeepsTheLookupAndResetForgetsIt)
{
    ComboEffectManager manager;
    manager.SetComboConfig(ComboPairs({{5, 20}, {10, 30}}));
    // Were the second call to add its pairs to those of the first, combo 7 would gain 40 percent
    // and last 2.8 seconds.
    manager.SetComboConfig(ComboPairs({{5, 20}, {10, 30}}));
    EXPECT_NEAR(manager.GetComboTime(7), 2.4f, 1e-5f);
    manager.ResetComboConfig();
    EXPECT_EQ(manager.GetComboTime(7), 2.0f);
    EXPECT_EQ(manager.GetFastMargin(), 300);
}

TEST(ComboEffectSounds, FullAndShortVoiceSets)
{
    struct Case
    {
        int combo;
        bool flag;
        bool shortSet;
        std::vector<int> sounds;
    };
    // The vectors are compared in order, so the sequence of the two sounds counts as well as their
    // ids. Combo 3 shows that a combo may have a single sound.
    const std::vector<Case> cases = {
        {7, true, false, {23, 39}}, {10, false, false, {26, 27}}, {7, true, true, {18, 40}},
        {3, false, false, {19}},    {70, false, false, {26, 32}}, {130, false, false, {26, 35}},
        {90, true, true, {21, 31}}, {9, true, false, {25, 36}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComboEffectManager::ComboSounds(c.combo, c.flag, c.shortSet), c.sounds)
            << c.combo << (c.shortSet ? " short" : " full");
}

TEST_F(ComboEffectTest, MilestonesPlayTheirWordAndParticle)
{
    Attach();
    const std::vector<int> combos = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    for (int n : combos)
        manager->SetComboNum(n, false);
    // Nine milestones give seven particles, so two of them play a word without one.
    EXPECT_EQ(particles, (std::vector<int>{6, 7, 8, 9, 9, 9, 9}));
    EXPECT_TRUE(comboPanel->m_bVisible);
    EXPECT_FALSE(plain->m_bVisible) << "the plain display gives way to the word";
    EXPECT_TRUE(manager->GetWordPicture(6)->m_bVisible) << "90 shows Awesome";

    // The end of the word's animation is handed straight to the manager, without running frames.
    // It must hide the combo panel, bring the plain label back and end the playing state.
    NPGUIEventArgs stop(manager->GetWordPicture(6));
    manager->OnEventAnimStop(stop);
    EXPECT_FALSE(comboPanel->m_bVisible);
    EXPECT_TRUE(plain->m_bVisible);
    EXPECT_FALSE(manager->IsPlaying());
}

// The device's memory level picks the voice set a combo plays: the short
// set on a device low on memory, the full one on others.
TEST_F(ComboEffectTest, ComboVoiceSetFollowsTheDevicesMemory)
{
    Attach();
    // The sound manager is made only if there is none, and destroyed only if it was made here, so
    // the test leaves the singleton as it found it.
    const bool made = Lumora::SoundManager::self == nullptr;
    if (made)
        Lumora::SoundManager::Create();
    struct Case
    {
        int memoryLevel;
        int combo;
        bool shortSet;
    };
    // Neighbouring cases use different combos, 7, 8, 7, because setting the same combo twice in a
    // row plays nothing.
    const Case cases[] = {{0, 7, true}, {FakeDeviceQueries::HIGH_MEMORY_LEVEL, 8, false}, {1, 7, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.memoryLevel);
        FakeDeviceQueries device;
        device.memoryLevel = c.memoryLevel;
        sounds.clear();
        manager->SetComboNum(c.combo, false);
        EXPECT_EQ(sounds, ComboEffectManager::ComboSounds(c.combo, false, c.shortSet));
        // Guards the check above: if both sets gave the same sounds here, it would pass whichever
        // set was chosen.
        EXPECT_NE(ComboEffectManager::ComboSounds(c.combo, false, true), ComboEffectManager::ComboSounds(c.combo, false, false))
            << "the two sets differ at this combo";
    }
    if (made)
        Lumora::SoundManager::Destroy();
}

TEST_F(ComboEffectTest, SameComboTwiceDoesNothingTheSecondTime)
{
    Attach();
    EXPECT_EQ(manager->SetComboNum(10, false), 1);
    const size_t played = sounds.size();
    EXPECT_EQ(manager->SetComboNum(10, false), 0);
    EXPECT_EQ(sounds.size(), played);
    EXPECT_EQ(particles.size(), 1u);
}

TEST_F(ComboEffectTest, FifteenthLabelReusesTheFirstPanel)
{
    ASSERT_EQ(manager->GetPanels().size(), size_t(ComboEffectManager::PANEL_COUNT));
    Attach();
    // Uses every panel of the pool once, which brings the next index round from PANEL_COUNT - 1 to
    // 0.
    for (int i = 0; i < ComboEffectManager::PANEL_COUNT; ++i)
        manager->SetComboNumAndPos({100, 100}, 1, ComboEffectPanel::TYPE_SCORE, 10, false, 1);
    EXPECT_EQ(manager->GetNextPanel(), 0);
    ComboEffectPanel* first = manager->GetPanels()[0];
    // Hidden by hand, so that finding it visible afterwards proves the next label took this panel
    // again.
    first->SetVisible(false);
    // Passing true as the fifth argument puts the text in the TOP labels; the time label test
    // passes false and reads TIME_NORMAL.
    manager->SetComboNumAndPos({50, 60}, 2, ComboEffectPanel::TYPE_SCORE, 25, true, 2);
    EXPECT_TRUE(first->m_bVisible);
    ASSERT_NE(first->GetLabel(ComboEffectPanel::SCORE_TOP), nullptr);
    EXPECT_EQ(first->GetLabel(ComboEffectPanel::SCORE_TOP)->GetTextA(), "+25");
    // The combo type's word, not a lone letter a player cannot read.
    const std::string word = first->GetLabel(ComboEffectPanel::COMBO_TOP)->GetTextA();
    EXPECT_EQ(word, Lumora::GetTranslation("combo_excellent"));
    EXPECT_GT(word.size(), 1u);
}

TEST_F(ComboEffectTest, PanelWithoutComboShowsOnlyTheTimeLabel)
{
    Attach();
    manager->SetComboNumAndPos({100, 100}, 0, ComboEffectPanel::TYPE_TIME, 3, false, 0);
    ComboEffectPanel* panel = manager->GetPanels()[0];
    EXPECT_TRUE(panel->m_bVisible);
    for (int i = 0; i < ComboEffectPanel::LABEL_COUNT; ++i)
        EXPECT_EQ(panel->GetLabel(ComboEffectPanel::LabelIndex(i))->m_bVisible, i == ComboEffectPanel::TIME_NORMAL)
            << ComboEffectPanel::kLabelNames[i];
    EXPECT_EQ(panel->GetLabel(ComboEffectPanel::TIME_NORMAL)->GetTextA(), "+3");

    // With type 0 and no combo there is nothing to draw, so the index stays at 1, where the call
    // before left it.
    manager->SetComboNumAndPos({100, 100}, 0, 0, 3, false, 0);
    EXPECT_EQ(manager->GetNextPanel(), 1) << "nothing to show: the panel is not used";
}

TEST_F(ComboEffectTest, CoinEffectPlaysItsSoundAndShowsTheCoins)
{
    Attach();
    manager->PlayAddCoinEffect(12);
    EXPECT_EQ(sounds, std::vector<int>{ComboEffectManager::COIN_SOUND});
    ASSERT_NE(manager->GetCoinEffect().GetLabel(), nullptr);
    EXPECT_EQ(manager->GetCoinEffect().GetLabel()->GetTextA(), "12C");
    NPGUIControl* coinPanel = page->RecChildByName("CoinEffect_Panel");
    EXPECT_TRUE(coinPanel->m_bVisible);
    // The event names the coin label, not the panel around it, yet it is the whole panel that must
    // be hidden.
    NPGUIEventArgs stop(manager->GetCoinEffect().GetLabel());
    manager->OnEventAnimStop(stop);
    EXPECT_FALSE(coinPanel->m_bVisible);
}

// The counter rises and fades through its label's show animation, and goes
// when that animation ends; played again, it comes back.
TEST_F(ComboEffectTest, CoinCounterGoesWhenItsLabelAnimationEnds)
{
    Attach();
    NPGUILabel* label = manager->GetCoinEffect().GetLabel();
    ASSERT_NE(label, nullptr);
    // Fades from opaque to clear over frames 0 to 6. The ten updates of 0.1 seconds below must be
    // enough to reach its end and hide the panel.
    label->m_ShowAnimData.Frame = {0, 6};
    label->m_ShowAnimData.Alpha = {1.0f, 0.0f};
    NPGUIControl* coinPanel = page->RecChildByName("CoinEffect_Panel");
    ASSERT_NE(coinPanel, nullptr);
    // The second round shows that the animation starts again after it has run out; the texts are
    // 5C and then 6C, so an old text would be noticed.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        manager->PlayAddCoinEffect(5 + round);
        EXPECT_EQ(label->GetTextA(), std::to_string(5 + round) + "C");
        EXPECT_TRUE(coinPanel->m_bVisible);
        EXPECT_TRUE(label->GetMoveCtrl().IsPlaying()) << "the label's show animation never started";
        for (int frame = 0; frame < 10; ++frame)
            Desktop().Update(0.1f);
        EXPECT_FALSE(coinPanel->m_bVisible) << "the coin counter stays on the game page";
    }
}

TEST_F(ComboEffectTest, DetachedManagerTouchesNoControlAndIgnoresOtherOwners)
{
    Attach();
    manager->LostLayout(&sounds); // not the owner
    EXPECT_TRUE(manager->IsAttached());
    manager->LostLayout(this);
    EXPECT_FALSE(manager->IsAttached());
    EXPECT_EQ(manager->GetPanels().front()->GetParent(), nullptr) << "the pool keeps its panels";
    // Each of these calls must come back without showing anything. The page still holds
    // comboPanel, so its visibility tells whether the detached manager reached for it.
    manager->SetComboNum(10, true);
    manager->SetComboNumAndPos({1, 1}, 1, ComboEffectPanel::TYPE_SCORE, 1, false, 1);
    manager->PlayAddCoinEffect(3);
    manager->SetComboInvisible();
    EXPECT_FALSE(comboPanel->m_bVisible);
    Attach();
    EXPECT_EQ(manager->GetPanels().front()->GetParent(), page) << "attached again";
}

} // namespace
