#include "AchieveManager.h"
#include "FriendListData.h"
#include "GameData.h"
#include "GameNearbyCardPage.h"
#include "GameHelper.h"
#include "LBSFriendListData.h"
#include "LBSInformationUIImp.h"
#include "MenuPageStores.h"
#include "NPGUIDesktop.h"
#include "NPGUIEditBox.h"
#include "NPGUILabel.h"
#include "NPGUILanguage.h"
#include "NPGUIListBoxRow.h"
#include "NPGUIPictureCondition.h"
#include "NPGUIToggle.h"
#include "NPStringUtil.h"
#include "PanelCenter.h"
#include "PlayerData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using Lumora::LBSInformationUIImp;
using Lumora::PanelCenter;

namespace {

// The information card loaded from the bundle's layout (XML or binary),
// opened directly as the pages that lead to it do.
class NearbyCardPageTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        // The lists outlive the registry: the card lets go of them when it closes.
        Lumora::FriendListData::Create();
        Lumora::LBSFriendListData::Create();
        Lumora::AchieveManager::Create();
        stores = std::make_unique<ScopedMenuPageStores>(GetParam());
        Lumora::PlayerData::self->SetPlayerID("me");
        Lumora::PlayerData::self->SetPlayerName("Myself");
        PanelCenter::self->SetCreator(Lumora::PT_LBS_INFORMATION, &LBSInformationUIImp::CreateInstance);
        card = LBSInformationUIImp::Find(true);
        ASSERT_NE(card, nullptr);
    }
    void TearDown() override
    {
        stores.reset();
        Lumora::AchieveManager::Destroy();
        Lumora::LBSFriendListData::Destroy();
        Lumora::FriendListData::Destroy();
    }
    static bool Shown(const NPGUIControl* c) { return c != nullptr && c->m_bVisible; }
    // Lets the list lay out and show its rows.
    void Frame()
    {
        NPGUIDesktop::sInstance->Update(0.016f);
        NPGUIDesktop::sInstance->ProcGUIMsg();
    }

    // The card of another player whose best quick score (150,000) reaches
    // the second of the score thresholds 50,000, 120,000, 300,000, 1,000,000.
    void OpenCardAtTheSecondScoreLevel()
    {
        const CSProto::AchieveConfig config{7, 50000, 120000, 300000, 1000000};
        Lumora::AchieveManager::self->InitAchieveConfig(0, &config);
        Lumora::FriendListData::FriendInfo* f = Lumora::FriendListData::self->AddFriendIntoList("other");
        ASSERT_NE(f, nullptr);
        f->isSelf = false;
        f->quick.bestScore = 150000;
        otherPaper.senderId = "other";
        card->InitUI(&otherPaper, 1, nullptr);
    }

    std::unique_ptr<ScopedMenuPageStores> stores;
    LBSInformationUIImp* card = nullptr;
    Lumora::PaperInfo otherPaper; // outlives the card it opens
};

TEST_P(NearbyCardPageTest, LayoutHoldsTheRowTemplateAndTheKeyFrames)
{
    ASSERT_NE(card->m_pNPGUIListBoxRow, nullptr);
    EXPECT_NE(card->m_pNPGUIListBoxRow->GetItemTemplate(), nullptr);
    ASSERT_NE(card->m_pLBSinformation_Panel, nullptr);
    EXPECT_FALSE(card->m_pLBSinformation_Panel->m_ShowAnimData.IsEmpty());
    EXPECT_FALSE(card->m_pLBSinformation_Panel->m_HideAnimData.IsEmpty());
}

TEST_P(NearbyCardPageTest, OwnEntryOpensTheOwnCardWithoutPaperArea)
{
    Lumora::LBSFriendListData::LBSPlayerData own;
    own.id = "me";
    own.name = "Myself";
    Lumora::LBSFriendListData::LBSScoreData entry;
    entry.player = &own;
    card->InitUI(&entry, 1, nullptr, nullptr, false);
    EXPECT_EQ(card->GetPlayerId(), "me");
    EXPECT_EQ(card->GetScoreEntry(), nullptr);
    EXPECT_EQ(card->m_pAchieveTitle_Label->GetTextA(), Lumora::GetTranslation(LBSInformationUIImp::TEXT_OWN_TITLE));
    EXPECT_TRUE(Shown(card->m_pOther_Panel));
    EXPECT_FALSE(Shown(card->m_ppaperthrow_Button));
    EXPECT_FALSE(Shown(card->m_pReply_Button));
    EXPECT_FALSE(Shown(card->m_ppaper_Panel));
    EXPECT_FALSE(Shown(card->m_pLoading_Panel));
}

TEST_P(NearbyCardPageTest, UnknownPaperSenderHidesLevelAndScoreUntilARecordArrives)
{
    Lumora::PaperInfo paper;
    paper.senderId = "stranger";
    paper.senderName = "Stranger";
    paper.gender = 7; // outside the marks: no mark is selected
    card->InitUI(&paper, 1, nullptr);
    EXPECT_EQ(card->GetPlayerId(), "stranger");
    EXPECT_FALSE(Shown(card->m_pLevel_Label));
    EXPECT_FALSE(Shown(card->m_pScore_Label));
    EXPECT_TRUE(Shown(card->m_pLoading_Panel));
    EXPECT_FALSE(Shown(card->m_pgender_PictureCondition));
    // Opened from a paper: the writing state.
    EXPECT_TRUE(Shown(card->m_ppaper_Panel));
    EXPECT_TRUE(Shown(card->m_pcancelPaper1_Button));

    // A friend record arrives for him.
    Lumora::FriendListData::FriendInfo* f = Lumora::FriendListData::self->AddFriendIntoList("stranger");
    ASSERT_NE(f, nullptr);
    f->level = 12;
    f->quick.bestScore = 4500;
    f->quick.goldMedals = 2;
    card->FriendStaticDataCall({"stranger"});
    EXPECT_TRUE(Shown(card->m_pLevel_Label));
    EXPECT_EQ(card->m_pLevel_Label->GetTextA(), "Lv.12");
    EXPECT_TRUE(Shown(card->m_pScore_Label));
    EXPECT_FALSE(Shown(card->m_pLoading_Panel));
    EXPECT_EQ(card->m_pGold_Label->GetTextA(), "X2");
}

// A nearby player's card writes his level as the friend's card does
// ("Lv.3"), and marks only a gender he told: the byte of "not told" (2),
// and one outside the marks, show no mark.
TEST_P(NearbyCardPageTest, LevelReadsLvAndOnlyAToldGenderIsMarked)
{
    const struct
    {
        uint8_t gender;
        bool marked;
    } cases[] = {{0, true}, {1, true}, {LBSInformationUIImp::GENDER_NOT_TOLD, false}, {7, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.gender));
        Lumora::LBSFriendListData::LBSPlayerData near;
        near.id = "near";
        near.name = "Near";
        near.gender = c.gender;
        near.value2 = 3;
        Lumora::LBSFriendListData::LBSScoreData entry;
        entry.player = &near;
        entry.bestScore = 100;
        card->InitUI(&entry, 1, nullptr, nullptr, false);
        EXPECT_EQ(card->m_pLevel_Label->GetTextA(), "Lv.3");
        ASSERT_NE(card->m_pgender_PictureCondition, nullptr);
        EXPECT_EQ(Shown(card->m_pgender_PictureCondition), c.marked);
        if (c.marked)
            EXPECT_EQ(card->m_pgender_PictureCondition->GetIndex(), c.gender);
    }
}

TEST_P(NearbyCardPageTest, TemplatesNeverRepeatAndTheCounterNeverGoesBelowZero)
{
    Lumora::PaperInfo paper;
    paper.senderId = "stranger";
    card->InitUI(&paper, 1, nullptr);
    int last = card->GetTemplateIndex();
    for (int i = 0; i < 50; ++i) {
        card->SetPaperInitState();
        const int now = card->GetTemplateIndex();
        ASSERT_GE(now, 0);
        ASSERT_LT(now, LBSInformationUIImp::PAPER_TEMPLATES);
        EXPECT_NE(now, last);
        last = now;
    }

    Lumora::LBSFriendListData::self->SetPaperMaxSize(10);
    card->SetPaperSendState();
    NPGUIEditBox* box = card->m_pMessage_EditBox;
    ASSERT_NE(box, nullptr);
    struct Case
    {
        std::wstring typed;
        size_t kept;
        std::string counter;
        bool sendEnabled;
    };
    const Case cases[] = {
        {L"", 0, "10", false},
        {L"a", 1, "9", true},
        {L"0123456789", 10, "0", true},
        {L"0123456789abc", 10, "0", true}, // past the character limit: cut
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(NPStringUtil::UnicodeToUTF8(c.typed));
        box->SetImeText(c.typed);
        box->OnTextChanged();
        EXPECT_EQ(box->m_strText.size(), c.kept);
        EXPECT_EQ(card->m_pPaperLeftNumber_Label->GetTextA(), c.counter);
        EXPECT_EQ(card->m_pSend_Button->m_bEnable, c.sendEnabled);
    }

    // The request field holds 279 bytes: a long limit still stops there.
    Lumora::LBSFriendListData::self->SetPaperMaxSize(500);
    box->SetImeText(std::wstring(200, L'\u00e9')); // two bytes each
    box->OnTextChanged();
    EXPECT_LE(box->GetTextA().size(), LBSInformationUIImp::PAPER_MAX_BYTES);
    EXPECT_EQ(box->m_strText.size(), LBSInformationUIImp::PAPER_MAX_BYTES / 2);
    EXPECT_EQ(card->PaperRoomLeft(), 1);
}

// The keyboard is given the paper's limit, the server's (the layout holds
// another): it takes no character the paper could not carry.
TEST_P(NearbyCardPageTest, TheKeyboardIsGivenThePapersLimit)
{
    Lumora::LBSFriendListData::self->SetPaperMaxSize(40);
    Lumora::PaperInfo paper;
    paper.senderId = "stranger";
    card->InitUI(&paper, 1, nullptr);
    ASSERT_NE(card->m_pMessage_EditBox, nullptr);
    EXPECT_EQ(card->m_pMessage_EditBox->GetMaxLength(), 40u);
}

TEST(NearbyCardAchievementText, PercentIsTruncatedAndLevelPicturesStayInRange)
{
    EXPECT_EQ(LBSInformationUIImp::PercentText(1999), "19%");
    EXPECT_EQ(LBSInformationUIImp::PercentText(99), "0%");
    EXPECT_EQ(LBSInformationUIImp::PercentText(0), "-") << "never placed";
    EXPECT_EQ(LBSInformationUIImp::LevelPictureIndex(4), 0u);
    EXPECT_EQ(LBSInformationUIImp::LevelPictureIndex(0), 4u);
    EXPECT_EQ(LBSInformationUIImp::LevelPictureIndex(5), NPGUIPictureCondition::kNoIndex);
    EXPECT_EQ(LBSInformationUIImp::LevelPictureIndex(-2), NPGUIPictureCondition::kNoIndex);
}

TEST_P(NearbyCardPageTest, HiddenCounterOfAnotherPlayerStaysHidden)
{
    Lumora::FriendListData::FriendInfo* f = Lumora::FriendListData::self->AddFriendIntoList("other");
    ASSERT_NE(f, nullptr);
    f->isSelf = false;
    f->toggleSetting = 2; // quick counter switched off
    f->quick.bestPlay = 77;
    Lumora::PaperInfo paper;
    paper.senderId = "other";
    card->InitUI(&paper, 1, nullptr);
    EXPECT_FALSE(card->CounterVisible(1));
    card->OpenDetailAchievePanel(0);
    EXPECT_EQ(card->m_pComplete_Label->GetTextA(), Lumora::GetTranslation(LBSInformationUIImp::TEXT_HIDDEN_DETAIL));
    EXPECT_FALSE(Shown(card->m_pNumber_Label));
    EXPECT_FALSE(Shown(card->m_pShow_Toggle));
    // The list hands its rows out once it is laid out on the shown card.
    const auto& items = card->GetAchieveInfo().items;
    ASSERT_EQ(items.size(), 3u);
    for (int i = 0; i < 60 && items[0].visual == nullptr; ++i)
        Frame();
    ASSERT_NE(items[0].visual, nullptr);
    EXPECT_EQ(items[0].visual->m_pNumber1_Label->GetTextA(), Lumora::GetTranslation(LBSInformationUIImp::TEXT_HIDDEN_CELL));
    // The cell's short word, the friend card's cell's (297), never the
    // detail's sentence.
    EXPECT_EQ(items[0].visual->m_pNumber1_Label->GetTextA(), Lumora::GetTranslation(297));
    EXPECT_NE(items[0].visual->m_pNumber1_Label->GetTextA(),
              Lumora::GetTranslation(LBSInformationUIImp::TEXT_HIDDEN_DETAIL));
    // A later refresh keeps it hidden.
    card->RefreshAchieveItemUI(-1, 77, 1, 0);
    EXPECT_EQ(items[0].visual->m_pNumber1_Label->GetTextA(), Lumora::GetTranslation(LBSInformationUIImp::TEXT_HIDDEN_CELL));
}

// Each achievement cell of a nearby player's card says over its number
// what the number counts, in the mode the card shows, and shows its own
// kind's panel, the other kinds' panels of its place hidden.
TEST_P(NearbyCardPageTest, EveryAchievementCellNamesWhatItCounts)
{
    Lumora::FriendListData::FriendInfo* f = Lumora::FriendListData::self->AddFriendIntoList("other");
    ASSERT_NE(f, nullptr);
    f->isSelf = false;
    Lumora::PaperInfo paper;
    paper.senderId = "other";
    card->InitUI(&paper, 2, nullptr);
    const auto& items = card->GetAchieveInfo().items;
    ASSERT_EQ(items.size(), 3u);
    for (int i = 0; i < 60 && (items[0].visual == nullptr || items[2].visual == nullptr); ++i)
        Frame();
    const NPGUILanguage* table = NPGUILanguage::GetInstance();
    ASSERT_NE(table, nullptr);
    const char* const keys[6] = {"ach_e_plays",      "ach_e_clear",     "ach_e_combo",
                                 "ach_info_score_e", "ach_cell_medals", "ach_cell_rank"};
    for (int kind = 0; kind < 6; ++kind) {
        SCOPED_TRACE(kind);
        const auto* visual = items[size_t(kind / 2)].visual;
        ASSERT_NE(visual, nullptr) << "the row is not drawn";
        const NPGUILabel* caption = kind % 2 == 0 ? visual->m_pCaption1_Label : visual->m_pCaption2_Label;
        ASSERT_NE(caption, nullptr) << "the cell has no caption";
        EXPECT_FALSE(caption->m_strText.empty());
        EXPECT_EQ(caption->m_strText, table->GetText(keys[kind]));
        for (int k = kind % 2; k < 6; k += 2)
            EXPECT_EQ(Shown(visual->m_pAchieveItem_Panel[k]), k == kind) << "panel " << k;
    }
}

// An achievement's detail shows its own picture panel alone: the counters
// share panel 0, the quick and the endless score have panels 1 and 2, the
// medals and the rank panels 3 and 4.
TEST_P(NearbyCardPageTest, EveryDetailShowsItsOwnPicturePanel)
{
    Lumora::FriendListData::FriendInfo* f = Lumora::FriendListData::self->AddFriendIntoList("other");
    ASSERT_NE(f, nullptr);
    f->isSelf = false;
    Lumora::PaperInfo paper;
    paper.senderId = "other";
    const int panels[2][6] = {{0, 0, 0, 1, 3, 4}, {0, 0, 0, 2, 3, 4}};
    for (int mode = 1; mode <= 2; ++mode) {
        card->InitUI(&paper, mode, nullptr);
        for (int kind = 0; kind < 6; ++kind) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", kind " << kind);
            card->OpenDetailAchievePanel(kind);
            for (int panel = 0; panel < 5; ++panel)
                EXPECT_EQ(Shown(card->m_pAchieve_Panel[panel]), panel == panels[mode - 1][kind]) << "panel " << panel;
        }
    }
}

// A score achievement's detail names the thresholds of the level reached
// and of the next as scores are written, grouped.
TEST_P(NearbyCardPageTest, ScoreThresholdsAreGroupedAsScoresAre)
{
    ASSERT_NO_FATAL_FAILURE(OpenCardAtTheSecondScoreLevel());
    card->OpenDetailAchievePanel(3);
    const std::string complete = card->m_pComplete1_Label->GetTextA();
    const std::string unlock = card->m_pUnlock_Label->GetTextA();
    EXPECT_NE(complete.find("120,000"), std::string::npos) << complete;
    EXPECT_NE(unlock.find("300,000"), std::string::npos) << unlock;
}

// Without the achievement manager (a card opened before the game's
// configuration is loaded) each level achievement's detail still opens, at
// the first level with no threshold known: the threshold reads 0, written
// into the text as every other threshold is, and the next level is locked.
TEST_P(NearbyCardPageTest, LevelDetailsWithoutTheAchievementManagerReadAZeroThreshold)
{
    Lumora::AchieveManager::Destroy();
    Lumora::FriendListData::FriendInfo* f = Lumora::FriendListData::self->AddFriendIntoList("other");
    ASSERT_NE(f, nullptr);
    f->isSelf = false;
    f->quick.bestScore = 150000;
    f->endless.bestScore = 150000;
    Lumora::PaperInfo paper;
    paper.senderId = "other";
    for (int mode = 1; mode <= 2; ++mode) {
        card->InitUI(&paper, mode, nullptr);
        for (int kind = 3; kind <= 5; ++kind) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", kind " << kind);
            card->OpenDetailAchievePanel(kind);
            EXPECT_TRUE(Shown(card->m_pAchive_Panel));
            EXPECT_TRUE(Shown(card->m_pComplete1_Label));
            const std::string complete = card->m_pComplete1_Label->GetTextA();
            std::string digits;
            for (const char c : complete)
                if (c >= '0' && c <= '9')
                    digits += c;
            EXPECT_EQ(digits, "0") << complete;
            EXPECT_EQ(complete.find('%'), std::string::npos) << complete;
            EXPECT_TRUE(Shown(card->m_pUnlock_Label));
            EXPECT_EQ(card->m_pUnlock_Label->GetTextA(), Lumora::GetTranslation(LBSInformationUIImp::TEXT_LOCKED));
        }
    }
}

TEST_P(NearbyCardPageTest, OwnToggleFollowsTheDetailSwitch)
{
    Lumora::FriendListData::FriendInfo* f = Lumora::FriendListData::self->AddFriendIntoList("me");
    ASSERT_NE(f, nullptr);
    f->isSelf = true;
    card->InitUI(nullptr, 1, nullptr, nullptr, false);
    card->RequestPlay(false); // not yet enabled: nothing changes
    EXPECT_TRUE(Lumora::PlayerData::self->GetToggleSetting(1));
    card->OpenDetailAchievePanel(0);
    EXPECT_TRUE(card->IsToggleEnabled());
    EXPECT_TRUE(Shown(card->m_pShow_Toggle));
    card->RequestPlay(false);
    EXPECT_FALSE(Lumora::PlayerData::self->GetToggleSetting(1));
    card->RequestPlay(true);
    EXPECT_TRUE(Lumora::PlayerData::self->GetToggleSetting(1));
}

// The game's word that a paper went reaches the card when it is open (the
// sending veil goes, the next paper starts from a template) and opens no
// card when none is.
TEST_P(NearbyCardPageTest, APaperSentReachesAnOpenCardAndOpensNoOther)
{
    Lumora::PaperInfo paper;
    paper.senderId = "stranger";
    card->InitUI(&paper, 1, nullptr);
    Lumora::LBSFriendListData::self->SetPaperMaxSize(10);
    card->SetPaperSendState();
    ASSERT_NE(card->m_pMessage_EditBox, nullptr);
    ASSERT_NE(card->m_pLoading_Panel, nullptr);
    card->m_pMessage_EditBox->SetTextA("hello");
    card->m_pLoading_Panel->SetVisible(true); // as the send leaves it
    Lumora::GameNearbyCardPage pages;
    const CSProto::SendMailRes sent{};
    pages.ResponseSendPaperSuccess(sent, nullptr);
    EXPECT_FALSE(Shown(card->m_pLoading_Panel));
    EXPECT_NE(card->m_pMessage_EditBox->GetTextA(), "hello");

    PanelCenter::self->DelPanel(Lumora::PT_LBS_INFORMATION);
    NPGUIDesktop::sInstance->ProcGUIMsg();
    card = nullptr;
    ASSERT_EQ(LBSInformationUIImp::Find(false), nullptr);
    pages.ResponseSendPaperSuccess(sent, nullptr);
    EXPECT_EQ(LBSInformationUIImp::Find(false), nullptr);
}

// The score cell shows the level reached on both pictures of the card's
// mode's pair (level L is picture 4 - L).
TEST_P(NearbyCardPageTest, ScoreCellShowsTheLevelReached)
{
    ASSERT_NO_FATAL_FAILURE(OpenCardAtTheSecondScoreLevel());
    const auto& items = card->GetAchieveInfo().items;
    ASSERT_EQ(items.size(), 3u);
    for (int i = 0; i < 60 && items[1].visual == nullptr; ++i)
        Frame();
    const auto* visual = items[1].visual;
    ASSERT_NE(visual, nullptr) << "the row is not drawn";
    ASSERT_NE(visual->m_pAchive4_1_PictureCondition, nullptr);
    ASSERT_NE(visual->m_pAchive4_11_PictureCondition, nullptr);
    EXPECT_EQ(visual->m_pAchive4_1_PictureCondition->GetIndex(), 2u);
    EXPECT_EQ(visual->m_pAchive4_11_PictureCondition->GetIndex(), 2u);
    EXPECT_TRUE(Shown(visual->m_pAchive4_1_PictureCondition));
    EXPECT_FALSE(Shown(visual->m_pAchive4_2_PictureCondition));
}

INSTANTIATE_TEST_SUITE_P(XmlAndBin, NearbyCardPageTest, ::testing::Values(false, true));

} // namespace
