#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "BoundCount.h"
#include "DesignFixture.h"
#include "DesignMembers.h"
#include "GamePorts.h"
#include "NPConfig.h"
#include "GameData.h"
#include "GamePages.h"
#include "KestrelPlatformUtil.h"
#include "NPGUIButton.h"
#include "NPGUIDesktop.h"
#include "NPGUIEvent.h"
#include "NPGUIEventArgs.h"
#include "NPGUILabel.h"
#include "NPGUILanguage.h"
#include "NPGUIPanel.h"
#include "NPGUIPictureCondition.h"
#include "PairlinkUIBase.h"
#include "PairlinkUIImp.h"
#include "PairlinkUILevelUpImp.h"
#include "PairlinkUIResultScoreImp.h"
#include "GameHelper.h"
#include "PanelCenter.h"
#include "PanelData.h"
#include "PlayerData.h"
#include "ScoreLabelAnimator.h"
#include "StringHelper.h"
#include "TutorialManager.h"
#include "ScreenShotUtil.h"

namespace {

using Lumora::PanelCenter;
using Lumora::PairlinkUILevelUpImp;
using Lumora::PairlinkUIResultScoreImp;
using Lumora::ScoreLabelAnimator;

// The post-game pages over our layouts (XML or binary), made by the page
// registry with the game's creators, without the game's data.
class PostGamePages : public DesignFixture
{
protected:
    void SetUp() override
    {
        DesignFixture::SetUp();
        PanelCenter::Create();
        Lumora::InstallGamePages(*PanelCenter::self);
        Lumora::GamePorts::InstallAll();
    }
    void TearDown() override
    {
        Lumora::GamePorts::RemoveAll();
        Vezaz::Singleton<PanelCenter>::Destroy();
        DesignFixture::TearDown();
    }
    template <class Page>
    Page* Open(int type)
    {
        return dynamic_cast<Page*>(PanelCenter::self->GetPanel(type, true));
    }
};

std::string Text(const NPGUILabel* label)
{
    return label != nullptr ? label->GetTextA() : std::string("<none>");
}

bool Visible(const NPGUIControl* control)
{
    return control != nullptr && control->m_bVisible;
}

TEST_P(PostGamePages, LayoutsBindEveryControl)
{
    auto* result = Open<PairlinkUIResultScoreImp>(Lumora::PT_RESULT_SCORE);
    ASSERT_NE(result, nullptr);
    BoundCount resultCount;
    result->Members(resultCount);
    EXPECT_EQ(resultCount.bound, 46);

    auto* levelUp = Open<PairlinkUILevelUpImp>(Lumora::PT_LEVEL_UP);
    ASSERT_NE(levelUp, nullptr);
    BoundCount levelUpCount;
    levelUp->Members(levelUpCount);
    EXPECT_EQ(levelUpCount.bound, 12);
}

// The pages' decorations lie behind their controls: a tap on a button's
// centre finds the button.
TEST_P(PostGamePages, ButtonsAreInFrontOfTheDecorations)
{
    auto* result = Open<PairlinkUIResultScoreImp>(Lumora::PT_RESULT_SCORE);
    ASSERT_NE(result, nullptr);
    result->RefreshUI();
    result->Update(0.0f);
    auto* levelUp = Open<PairlinkUILevelUpImp>(Lumora::PT_LEVEL_UP);
    ASSERT_NE(levelUp, nullptr);
    const struct
    {
        const char* name;
        NPGUIWindow* page;
        NPGUIControl* button;
    } cases[] = {
        {"result: cancel", result, result->m_pbtnCancel},
        {"result: again", result, result->m_pbtnAgain},
        {"level-up: close", levelUp, levelUp->m_pClose_Button},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.button, nullptr);
        const NPRect r = c.button->GetRenderRealRTAbs();
        const NPVector2 centre(float(r.left + r.right) / 2.0f, float(r.top + r.bottom) / 2.0f);
        EXPECT_EQ(c.page->GetControlAtPosition(centre), c.button);
    }
}

TEST(ScoreLabelAnimatorTest, CountsUpInStepsEndingOnTheTarget)
{
    const struct
    {
        int target;
        int steps;
        int step;
    } cases[] = {
        {10, 10, 1},   // a target below 45 takes that many steps of 1
        {1000, 45, 22}, // 45 steps of 22; the last shows the target
        {45, 45, 1},
        {0, 0, 0},     // nothing to count: stays at 0
        {-5, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        ScoreLabelAnimator count;
        count.Init(nullptr, 0, c.target, PairlinkUIResultScoreImp::COUNT_STEPS);
        EXPECT_EQ(count.GetSteps(), c.steps);
        EXPECT_EQ(count.GetStep(), c.step);
        for (int i = 1; i < c.steps; ++i) {
            count.Update();
            EXPECT_EQ(count.GetCurrent(), i * c.step);
        }
        count.Update();
        EXPECT_EQ(count.GetCurrent(), c.steps > 0 ? c.target : 0);
        EXPECT_TRUE(count.IsDone());
        count.Update();
        EXPECT_EQ(count.GetCurrent(), c.steps > 0 ? c.target : 0);
    }
}

TEST_P(PostGamePages, ResultButtonsWaitForTheCountUpsOrASkip)
{
    auto* page = Open<PairlinkUIResultScoreImp>(Lumora::PT_RESULT_SCORE);
    ASSERT_NE(page, nullptr);
    page->RefreshUI();
    EXPECT_FALSE(Visible(page->m_pbtnCancel));
    EXPECT_FALSE(Visible(page->m_pbtnAgain));
    EXPECT_EQ(Text(page->m_pExtra_Coin_Label), "0");
    page->Update(0.0f);
    // The record is empty: every count-up is done at once, the buttons show,
    // and a game that did not raise the ranking offers playing again.
    EXPECT_TRUE(Visible(page->m_pbtnCancel));
    EXPECT_TRUE(Visible(page->m_pbtnAgain));
    EXPECT_FALSE(Visible(page->m_pbtnSend));
    EXPECT_EQ(Text(page->m_pScore_Label), "0");
}

// While the numbers count, the skip strip lies over the place of the
// buttons, so a tap there finishes the count; once counted the strip goes
// and the same tap finds the menu button.
TEST_P(PostGamePages, ResultSkipStripCoversTheButtonsUntilTheCountEnds)
{
    Lumora::GameData::Create();
    CSProto::SeasonScoreRes reply{};
    reply.dwLevelUpExp = 1000; // the game's score
    Lumora::GameData::self->SetGameScoreData(&reply, 1, 0, false, false, false, "", 0, 0, 0, 0);
    auto* page = Open<PairlinkUIResultScoreImp>(Lumora::PT_RESULT_SCORE);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->m_pbtnCancel, nullptr);
    page->RefreshUI();
    page->Update(0.0f);
    // The panel's show animation ends: the skip strip comes.
    NPGUIEventArgs shown(page->m_pResultScore_Panel);
    shown.fireEvent = NPGUIEvent::Show;
    page->OnEventAnimStop(shown);
    const NPRect r = page->m_pbtnCancel->GetRenderRealRTAbs();
    const NPVector2 centre(float(r.left + r.right) / 2.0f, float(r.top + r.bottom) / 2.0f);
    EXPECT_EQ(page->GetControlAtPosition(centre), page->m_pclick_Button);
    EXPECT_NE(Text(page->m_pScore_Label), Lumora::NumberFormat(1000));
    for (int i = 0; i < PairlinkUIResultScoreImp::COUNT_STEPS; ++i)
        page->Update(0.0f);
    EXPECT_EQ(Text(page->m_pScore_Label), Lumora::NumberFormat(1000));
    EXPECT_FALSE(Visible(page->m_pclick_Button));
    EXPECT_EQ(page->GetControlAtPosition(centre), page->m_pbtnCancel);
    Vezaz::Singleton<Lumora::GameData>::Destroy();
}

// A score above 2,499,999 gets the top-score text without the tip table;
// 2,499,999 asks the table, which without its file has nothing to say, so
// the tip bubble stays hidden.
TEST_P(PostGamePages, TopScoreTextAboveTheTipTablesLimit)
{
    const std::string topText = Lumora::GetTranslation(529);
    ASSERT_FALSE(topText.empty()) << "the language table is loaded";
    Lumora::GameData::Create();
    const struct
    {
        uint32_t score;
        bool topText;
    } cases[] = {{2499999, false}, {2500000, true}}; // the page keeps its label between cases
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        CSProto::SeasonScoreRes reply{};
        reply.dwLevelUpExp = c.score; // the game's score
        Lumora::GameData::self->SetGameScoreData(&reply, 1, 0, false, false, false, "", 0, 0, 0, 0);
        auto* page = Open<PairlinkUIResultScoreImp>(Lumora::PT_RESULT_SCORE);
        ASSERT_NE(page, nullptr);
        page->RefreshUI();
        EXPECT_EQ(Visible(page->m_pPop_Panel), c.topText);
        EXPECT_EQ(Text(page->m_pPop_Label) == topText, c.topText);
    }
    Vezaz::Singleton<Lumora::GameData>::Destroy();
}

// The score's and the coins' rise boxes show, with the rise, only after a
// game that raised them.
TEST_P(PostGamePages, RiseBoxesShowOnlyForARise)
{
    Lumora::GameData::Create();
    const struct
    {
        uint32_t scoreRise;
        uint16_t coinRise;
    } cases[] = {{3, 0}, {0, 0}, {0, 2}, {7, 5}}; // the page keeps a shown box between cases
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.scoreRise) + " " + std::to_string(c.coinRise));
        CSProto::SeasonScoreRes reply{};
        reply.dwValue1 = c.scoreRise;
        reply.wValue14 = c.coinRise;
        Lumora::GameData::self->SetGameScoreData(&reply, 1, 0, false, false, false, "", 0, 0, 0, 0);
        auto* page = Open<PairlinkUIResultScoreImp>(Lumora::PT_RESULT_SCORE);
        ASSERT_NE(page, nullptr);
        page->RefreshUI();
        EXPECT_EQ(Visible(page->m_pscoreUp_Panel), c.scoreRise != 0);
        EXPECT_EQ(Visible(page->m_pCoinup1_Panel), c.coinRise != 0);
        if (c.scoreRise != 0)
            EXPECT_NE(Text(page->m_pScoreUp3_Label).find(std::to_string(c.scoreRise)), std::string::npos)
                << Text(page->m_pScoreUp3_Label);
        if (c.coinRise != 0)
            EXPECT_NE(Text(page->m_pCoinup1_Label).find(std::to_string(c.coinRise)), std::string::npos)
                << Text(page->m_pCoinup1_Label);
    }
    Vezaz::Singleton<Lumora::GameData>::Destroy();
}

// Once the result panel has come in, the appear picture fades in, and at
// the end of its fade the exit picture does: the pair of a raised score, or
// the plain pair.
TEST_P(PostGamePages, ResultAppearPictureThenExitPictureFadeIn)
{
    Lumora::GameData::Create();
    for (bool improved : {false, true}) {
        SCOPED_TRACE(improved ? "score raised" : "score not raised");
        CSProto::SeasonScoreRes reply{};
        Lumora::GameData::self->SetGameScoreData(&reply, 1, 0, false, improved, false, "", 0, 0, 0, 0);
        auto* page = Open<PairlinkUIResultScoreImp>(Lumora::PT_RESULT_SCORE);
        ASSERT_NE(page, nullptr);
        page->RefreshUI();
        NPGUIControl* appear = improved ? page->m_pAppearActive2_Picture : page->m_pAppearActive1_Picture;
        NPGUIControl* exit = improved ? page->m_pExitActive2_Picture : page->m_pExitActive1_Picture;
        ASSERT_NE(appear, nullptr);
        ASSERT_NE(exit, nullptr);
        ASSERT_FALSE(Visible(exit));
        NPGUIEventArgs shown(page->m_pResultScore_Panel);
        shown.fireEvent = NPGUIEvent::Show;
        page->OnEventAnimStop(shown);
        EXPECT_TRUE(Visible(appear));
        EXPECT_FALSE(Visible(exit)) << "not before the appear picture's fade ends";
        for (int frame = 0; frame < 100; ++frame) {
            NPGUIDesktop::sInstance->ProcGUIMsg();
            NPGUIDesktop::sInstance->Update(0.05f);
        }
        NPGUIDesktop::sInstance->ProcGUIMsg();
        EXPECT_TRUE(Visible(exit));
    }
    Vezaz::Singleton<Lumora::GameData>::Destroy();
}

// The VIP bonus shows, as "+N%", only for a VIP's game that brought one.
TEST_P(PostGamePages, VipBonusShowsOnlyForAVipsGameThatBroughtOne)
{
    Lumora::GameData::Create();
    const struct
    {
        uint8_t vip;
        uint8_t percent;
        bool shown;
    } cases[] = {{0, 20, false}, {1, 0, false}, {1, 20, true}}; // the page keeps a shown bonus between cases
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.vip) * 1000 + c.percent);
        CSProto::SeasonScoreRes reply{};
        Lumora::GameData::self->SetGameScoreData(&reply, 1, 0, false, false, false, "", 0, 0, c.vip, c.percent);
        auto* page = Open<PairlinkUIResultScoreImp>(Lumora::PT_RESULT_SCORE);
        ASSERT_NE(page, nullptr);
        page->RefreshUI();
        EXPECT_EQ(Visible(page->m_pVIP_Label), c.shown);
        EXPECT_EQ(Visible(page->m_pVIP_PictureCondition), c.shown);
        if (c.shown)
            EXPECT_EQ(Text(page->m_pVIP_Label), "+20%");
    }
    Vezaz::Singleton<Lumora::GameData>::Destroy();
}

// A player's first quick game is his time intro: its result page leads
// only back to the main menu, and only that once; the next game's offers
// the menu and another game again.
TEST_P(PostGamePages, TheFirstQuickGamesResultLeadsOnlyToTheMainMenu)
{
    using Lumora::TutorialManager;
    TutorialManager::Create();
    struct Drop
    {
        ~Drop() { TutorialManager::Destroy(); }
    } drop;
    TutorialManager::self->SetBitToServer(-1, TutorialManager::TSB_TutorialGame, false);
    auto* hud = Open<Lumora::PairlinkUIImp>(Lumora::PT_QUICK_GAME);
    ASSERT_NE(hud, nullptr);
    auto* result = Open<PairlinkUIResultScoreImp>(Lumora::PT_RESULT_SCORE);
    ASSERT_NE(result, nullptr);
    ASSERT_NE(result->m_pButton_Panel, nullptr);
    ASSERT_NE(result->m_pButton_Panel2, nullptr);
    const struct
    {
        const char* game;
        bool menuOnly;
    } games[] = {{"first", true}, {"second", false}, {"third", false}};
    for (const auto& g : games) {
        SCOPED_TRACE(g.game);
        hud->EndGame(0);
        EXPECT_TRUE(TutorialManager::self->GetTutorialSingleBit(TutorialManager::TSB_TutorialGame));
        result->RefreshUI();
        EXPECT_EQ(Visible(result->m_pButton_Panel2), g.menuOnly);
        EXPECT_EQ(Visible(result->m_pButton_Panel), !g.menuOnly);
    }
}

// The boxes that show the player's own picture ask the game's data for his
// id and picture address: the logged-in player's, none before a login.
TEST_P(PostGamePages, OwnPictureNamesTheLoggedInPlayer)
{
    const Lumora::PanelData& data = Lumora::PanelData::Get();
    EXPECT_EQ(data.GetPlayerID(), "");
    EXPECT_EQ(data.GetPlayerIconUrl(), "");
    Lumora::PlayerData::Create();
    Lumora::PlayerData::self->SetPlayerID("P-42");
    Lumora::PlayerData::self->SetPlayerIconUrl("http://127.0.0.1/avatars/P-42");
    EXPECT_EQ(data.GetPlayerID(), "P-42");
    EXPECT_EQ(data.GetPlayerIconUrl(), "http://127.0.0.1/avatars/P-42");
    Vezaz::Singleton<Lumora::PlayerData>::Destroy();
}

// The score card is registered for the frame driver's capture on the update
// after the send tap, only for a chat product sign-in, and the share panel
// opens on the update after that, once the capture's frame is drawn.
TEST_P(PostGamePages, ResultShareRegistersTheScoreCardForAChatSignIn)
{
    Lumora::PlayerData::Create();
    CSProto::CltPlayer record{};
    record.dwValue = 4; // may share
    Lumora::PlayerData::self->DealCltPlayer(record, false);
    const struct
    {
        int platform;
        bool captured;
    } cases[] = {{1, true}, {2, false}, {0, false}};
    for (const auto& c : cases) {
        LoginRet login;
        login.platform = c.platform;
        Lumora::KestrelPlatformUtil::GetIns()->ApplyLogin(login);
        auto* page = Open<PairlinkUIResultScoreImp>(Lumora::PT_RESULT_SCORE);
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->m_pbtnSend, nullptr);
        NPGUIEventArgs click(page->m_pbtnSend);
        page->OnEventButtonClick(click);
        ASSERT_EQ(page->GetShareStep(), 1) << c.platform;
        EXPECT_FALSE(Lumora::ScreenShotUtil::GetIns()->IsPending()) << "nothing before the update";
        page->Update(0.0f);
        EXPECT_EQ(Lumora::ScreenShotUtil::GetIns()->IsPending(), c.captured) << c.platform;
        EXPECT_FALSE(Visible(page->m_pShare_Panel)) << c.platform;
        page->Update(0.0f);
        EXPECT_TRUE(Visible(page->m_pShare_Panel)) << c.platform;
        Lumora::ScreenShotUtil::DestroyIns();
        PanelCenter::self->DelPanel(Lumora::PT_RESULT_SCORE);
        Desktop().ProcGUIMsg();
    }
    LoginRet none;
    Lumora::KestrelPlatformUtil::GetIns()->ApplyLogin(none);
    Lumora::KestrelPlatformUtil::DestroyIns();
    Vezaz::Singleton<Lumora::PlayerData>::Destroy();
}

TEST_P(PostGamePages, LevelUpShowsLevelBonusAndReward)
{
    Lumora::PlayerData::Create();
    auto* page = Open<PairlinkUILevelUpImp>(Lumora::PT_LEVEL_UP);
    ASSERT_NE(page, nullptr);
    const struct
    {
        int level;
        const char* bonus;
    } cases[] = {{1, "0%"}, {9, "4%"}, {30, "15%"}};
    for (const auto& c : cases) {
        Lumora::PlayerData::self->SetLevel(c.level);
        page->Reset();
        page->UpdateUI();
        EXPECT_EQ(Text(page->m_pLv_Label), std::to_string(c.level));
        EXPECT_EQ(Text(page->m_pScoreBonus_Label), c.bonus);
    }
    // No game record: no diamonds, so the coin bonus picture shows.
    EXPECT_TRUE(Visible(page->m_pBonusCoin_Panel));
    EXPECT_FALSE(Visible(page->m_pBonus_Panel));
    Vezaz::Singleton<Lumora::PlayerData>::Destroy();
}

// The diamonds the level-up brought (the result reply's fifth byte) show as
// "X<count>" in place of the coin bonus; none keeps the coin picture.
TEST_P(PostGamePages, LevelUpShowsTheDiamondsItBrought)
{
    Lumora::PlayerData::Create();
    Lumora::GameData::Create();
    auto* page = Open<PairlinkUILevelUpImp>(Lumora::PT_LEVEL_UP);
    ASSERT_NE(page, nullptr);
    const struct
    {
        uint8_t diamonds;
        bool diamondPanel;
        const char* label; // nullptr: not checked (the panel is hidden)
    } cases[] = {{0, false, nullptr}, {1, true, "X1"}, {3, true, "X3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.diamonds));
        CSProto::SeasonScoreRes reply{};
        reply.bValue5 = c.diamonds;
        Lumora::GameData::self->SetGameScoreData(&reply, 1, 0, false, false, false, "", 0, 0, 0, 0);
        page->Reset();
        page->UpdateUI();
        EXPECT_EQ(Visible(page->m_pBonus_Panel), c.diamondPanel);
        EXPECT_EQ(Visible(page->m_pBonusCoin_Panel), !c.diamondPanel);
        if (c.label != nullptr)
            EXPECT_EQ(Text(page->m_pDiamond_Label), c.label);
    }
    Vezaz::Singleton<Lumora::GameData>::Destroy();
    Vezaz::Singleton<Lumora::PlayerData>::Destroy();
}

// Whether a visible control of the panel, drawn with a picture, covers the
// control's rectangle (the control itself and its own panels do not count).
bool OnAFrame(NPGUIControl* panel, NPGUIControl* control)
{
    const NPRect r = control->GetRenderRealRTAbs();
    for (size_t i = 0; i < panel->GetChildCount(); ++i) {
        NPGUIControl* c = panel->GetChild(i);
        if (c == control || c->WasDescendant(control) || !c->m_bVisible || c->m_BackFrame.empty())
            continue;
        const NPRect f = c->GetRenderRealRTAbs();
        if (f.left <= r.left && f.top <= r.top && r.right <= f.right && r.bottom <= f.bottom)
            return true;
    }
    return false;
}

// With the language table loaded, the level-up page reads as a dialog of
// its own: a title, each figure beside a caption on its row, a button that
// says what it does, all on the dialog's frame; not a lone "2" and "1%"
// and an empty box over the board.
TEST_P(PostGamePages, LevelUpIsADialogOfCaptionedFigures)
{
    NPGUILanguage::ShutDown();
    NPConfig::mGUILanguagePath = "Language/";
    NPGUILanguage::Init();
    ASSERT_FALSE(Lumora::GetTranslation("ok").empty()) << "no language table";
    Lumora::PlayerData::Create();
    Lumora::GameData::Create();
    Lumora::PlayerData::self->SetLevel(2);
    CSProto::SeasonScoreRes reply{};
    reply.bValue5 = 2; // the level's diamonds: their row shows too
    Lumora::GameData::self->SetGameScoreData(&reply, 1, 0, false, false, false, "", 0, 0, 0, 0);
    auto* page = Open<PairlinkUILevelUpImp>(Lumora::PT_LEVEL_UP);
    ASSERT_NE(page, nullptr);
    page->Reset();
    page->UpdateUI();
    ASSERT_NE(page->m_pLevelUp_Panel, nullptr);
    ASSERT_NE(page->m_pClose_Button, nullptr);
    EXPECT_FALSE(page->m_pClose_Button->GetTextA().empty()) << "the button says what it does";
    bool titled = false;
    for (size_t i = 0; i < page->m_pLevelUp_Panel->GetChildCount(); ++i) {
        const auto* label = dynamic_cast<const NPGUILabel*>(page->m_pLevelUp_Panel->GetChild(i));
        titled = titled || (label != nullptr && dynamic_cast<const NPGUIButton*>(label) == nullptr &&
                            label->m_bVisible && !label->GetTextA().empty());
    }
    EXPECT_TRUE(titled) << "the dialog has a title";
    for (NPGUILabel* figure : {page->m_pLv_Label, page->m_pScoreBonus_Label, page->m_pDiamond_Label}) {
        ASSERT_NE(figure, nullptr);
        SCOPED_TRACE(figure->GetName());
        EXPECT_FALSE(figure->GetTextA().empty());
        NPGUIControl* row = figure->GetParent();
        ASSERT_NE(row, nullptr);
        bool captioned = false;
        for (size_t i = 0; i < row->GetChildCount(); ++i) {
            auto* caption = dynamic_cast<NPGUILabel*>(row->GetChild(i));
            captioned = captioned || (caption != nullptr && caption != figure && caption->m_bVisible &&
                                      !caption->GetTextA().empty() &&
                                      caption->GetRenderRealRTAbs().top == figure->GetRenderRealRTAbs().top);
        }
        EXPECT_TRUE(captioned) << "a caption on the figure's row";
        EXPECT_TRUE(OnAFrame(page->m_pLevelUp_Panel, figure)) << "the figure lies on the dialog's frame";
    }
    Vezaz::Singleton<Lumora::GameData>::Destroy();
    Vezaz::Singleton<Lumora::PlayerData>::Destroy();
    NPGUILanguage::ShutDown();
    NPConfig::mGUILanguagePath.clear();
}

// A page and the game's component it serves go in either order: a page
// bound again follows its new component only, a component that goes first
// leaves its pages unbound, and a page that goes first is forgotten by the
// component (nothing freed is touched after; the sanitizers watch).
TEST_P(PostGamePages, PagesAndTheirComponentGoInEitherOrder)
{
    using Lumora::PairlinkUIBase;
    auto* page = Open<PairlinkUIResultScoreImp>(Lumora::PT_RESULT_SCORE);
    ASSERT_NE(page, nullptr);
    auto first = std::make_unique<PairlinkUIBase>();
    auto second = std::make_unique<PairlinkUIBase>();
    page->SetComponent(first.get());
    page->SetComponent(second.get());
    first.reset();
    EXPECT_EQ(page->GetComponent(), second.get());
    second.reset();
    EXPECT_EQ(page->GetComponent(), nullptr);

    // The page deleted (the registry forgets it, the desktop deletes it)
    // while bound, then its component goes.
    auto third = std::make_unique<PairlinkUIBase>();
    page->SetComponent(third.get());
    auto* levelUp = Open<PairlinkUILevelUpImp>(Lumora::PT_LEVEL_UP);
    ASSERT_NE(levelUp, nullptr);
    levelUp->SetComponent(third.get());
    PanelCenter::self->DelPanel(Lumora::PT_RESULT_SCORE);
    NPGUIDesktop::sInstance->Update(0.0f);
    EXPECT_EQ(PanelCenter::self->GetPanel(Lumora::PT_RESULT_SCORE, false), nullptr);
    third.reset();
    // The level-up page, unbound, closes without its component.
    ASSERT_NE(levelUp->m_pClose_Button, nullptr);
    NPGUIEventArgs click(levelUp->m_pClose_Button);
    levelUp->OnEventButtonClick(click);
}

INSTANTIATE_TEST_SUITE_P(XmlAndBinary, PostGamePages, ::testing::Bool());

} // namespace
