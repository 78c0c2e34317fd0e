#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AchieveManager.h"
#include "AchieveRankUIImp.h"
#include "AchieveRankVisual.h"
#include "Event.h"
#include "EventDefs.h"
#include "FocusListData.h"
#include "FriendListData.h"
#include "GameHelper.h"
#include "GameEvents.h"
#include "GUIComponent.h"
#include "GUIManager.h"
#include "HeadlessGL.h"
#include "InformationUIImp.h"
#include "MenuPageFixture.h"
#include "NPGUIButton.h"
#include "NPConfig.h"
#include "NPGUILabel.h"
#include "NPGUILabelCondition.h"
#include "NPGUIListBoxCol.h"
#include "NPGUIPanel.h"
#include "NPGUIPictureCondition.h"
#include "NPGUIRemotePicture.h"
#include "NPPixelFormat.h"
#include "NP2DSTextureCache.h"

namespace {

constexpr uint16_t kRankCmd = 206;

// Takes the row events the ranking's wrapper would.
class RankRowWatcher : public Vezaz::GUIComponent
{
public:
    void OnEvent(Vezaz::Event* event) override
    {
        if (event->category != Vezaz::EVENT_CATEGORY_PAGE)
            return;
        if (event->type == Lumora::EVENT_INFO_PLAYER)
            events.push_back({event->type, *static_cast<const std::string*>(event->data), -1});
        else if (event->type == Lumora::EVENT_INFO_ACHIEVE)
            events.push_back({event->type, std::string(), *static_cast<const int*>(event->data)});
    }
    struct Seen
    {
        int type;
        std::string id;
        int index;
    };
    std::vector<Seen> events;
};

CSProto::CltFriendEntry Holder(const char* id, uint16_t bestRank)
{
    CSProto::CltFriendEntry entry{};
    std::snprintf(entry.szPlayerID, sizeof(entry.szPlayerID), "%s", id);
    std::snprintf(entry.szName, sizeof(entry.szName), "%s", id);
    entry.bHasQuick = 1;
    entry.stQuick.wBestRank = bestRank;
    entry.stQuick.dwBestPlay = 5;
    return entry;
}

class AchieveRankPage : public MenuPageFixture
{
protected:
    void SetUp() override
    {
        MenuPageFixture::SetUp();
        Lumora::FriendListData::Create();
        Lumora::FocusListData::Create();
        Lumora::AchieveManager::Create();
        Vezaz::GUIManager::Create();
        Vezaz::GUIManager::self->components[1] = &watcher;
        // Six rows a mode that nobody holds yet (records dealt before the
        // player has an id).
        const CSProto::QuickPlayInfo quick{};
        const CSProto::EndlessInfo endless{};
        Lumora::AchieveManager::self->DealQuickAchieveData(&quick);
        Lumora::AchieveManager::self->DealEndlessAchieveData(&endless);
        Lumora::PlayerData::self->SetPlayerID("ME");
        page = Open<Lumora::AchieveRankUIImp>(Lumora::PT_ACHIEVE_RANK);
        ASSERT_NE(page, nullptr);
    }
    void TearDown() override
    {
        if (Lumora::PanelCenter::self != nullptr) {
            Lumora::PanelCenter::self->DelPanel(Lumora::PT_ACHIEVE_RANK);
            Lumora::PanelCenter::self->DelPanel(Lumora::PT_INFORMATION);
        }
        if (NPGUIDesktop::sInstance != nullptr)
            NPGUIDesktop::sInstance->ProcGUIMsg();
        Vezaz::GUIManager::Destroy();
        Lumora::AchieveManager::Destroy();
        Lumora::FocusListData::Destroy();
        Lumora::FriendListData::Destroy();
        MenuPageFixture::TearDown();
    }
    // The page opened on a mode with the server answering the twelve holders.
    void OpenWith(int mode, std::vector<CSProto::CltFriendEntry> entries)
    {
        server.SetScript(kRankCmd, [entries](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
            CSProto::GetRankListRes& res = reply.body->stGetRankListRes;
            res.wTotalCount = 12;
            res.bCount = 12;
            for (size_t k = 0; k < entries.size() && k < 12; ++k)
                res.astFriend[k] = entries[k];
        });
        const int before = RequestCount(kRankCmd);
        page->InitUI(mode);
        ASSERT_TRUE(Pump([&] { return RequestCount(kRankCmd) == before + 1 && !PageVisible(page->m_pLoading_Panel); }));
        for (int i = 0; i < 20; ++i) {
            NPGUIDesktop::sInstance->ProcGUIMsg();
            NPGUIDesktop::sInstance->Update(0.1f);
        }
    }
    Lumora::AchieveRankVisual* Row(int mode, uint32_t row) const
    {
        NPGUIListBoxCol* list = mode == 1 ? page->m_pRankBox1_ListBoxCol : page->m_pRankBox2_ListBoxCol;
        return list != nullptr && row < list->GetItemCount()
                   ? NPObjectRef::DynamicCast<Lumora::AchieveRankVisual>(list->GetItem(row))
                   : nullptr;
    }

    Lumora::AchieveRankUIImp* page = nullptr;
    RankRowWatcher watcher;
};

TEST_P(AchieveRankPage, QuickRankHolderShowsAPercent)
{
    std::vector<CSProto::CltFriendEntry> entries(12);
    entries[5] = Holder("F1", 9550);
    OpenWith(1, entries);
    Lumora::AchieveRankVisual* row = Row(1, 5);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->m_ID, "F1");
    EXPECT_EQ(PageLabelText(row->m_pScore_Label), "95%");
}

TEST_P(AchieveRankPage, OnlyAStrictlyGreaterValueReplacesAHolder)
{
    Lumora::AchieveManager& achieves = *Lumora::AchieveManager::self;
    struct Offer
    {
        const char* id;
        int value;
        const char* holder;
    };
    const Offer offers[] = {{"A", 10, "A"}, {"B", 10, "A"}, {"C", 9, "A"}, {"D", 11, "D"}};
    for (const Offer& o : offers) {
        Lumora::AchieveTopData top;
        top.SetSelfAchieveTopData(false, o.id, o.value, o.id, "");
        achieves.SetAchieveTopDataByModeIndex(1, 2, top);
        ASSERT_NE(achieves.GetAchieveTopData(1, 2), nullptr);
        EXPECT_EQ(achieves.GetAchieveTopData(1, 2)->playerId, o.holder) << o.id;
    }
}

// The server's holders against the player's own records, through the page's
// reply: a friend who only equals the player leaves the player the holder,
// a friend who beats him takes the row.
TEST_P(AchieveRankPage, AServerHolderWithAnEqualValueLeavesThePlayerTheHolder)
{
    CSProto::QuickPlayInfo own{};
    own.dwBestPlay = 5;  // achievement 0
    own.bBestStage = 3;  // achievement 1
    own.wBestCombo = 20; // achievement 2
    Lumora::AchieveManager::self->DealQuickAchieveData(&own);
    const struct
    {
        int index;
        const char* friendId;
        CSProto::QuickPlayInfo record;
        const char* holder;
    } cases[] = {
        {0, "EQUAL", [] { CSProto::QuickPlayInfo r{}; r.dwBestPlay = 5; return r; }(), "ME"},
        {1, "LOWER", [] { CSProto::QuickPlayInfo r{}; r.bBestStage = 2; return r; }(), "ME"},
        {2, "HIGHER", [] { CSProto::QuickPlayInfo r{}; r.wBestCombo = 21; return r; }(), "HIGHER"},
    };
    std::vector<CSProto::CltFriendEntry> entries(12);
    for (const auto& c : cases) {
        CSProto::CltFriendEntry& entry = entries[size_t(c.index)];
        std::snprintf(entry.szPlayerID, sizeof(entry.szPlayerID), "%s", c.friendId);
        std::snprintf(entry.szName, sizeof(entry.szName), "%s", c.friendId);
        entry.bHasQuick = 1;
        entry.stQuick = c.record;
    }
    OpenWith(1, entries);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.friendId);
        const Lumora::AchieveTopData* holder = Lumora::AchieveManager::self->GetAchieveTopData(1, c.index);
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(holder->playerId, c.holder);
        Lumora::AchieveRankVisual* row = Row(1, uint32_t(c.index));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->m_ID, c.holder) << "the row shows the holder";
    }
}

// The player's own records hold every row at first, also where he reached
// nothing: such a row reads as unheld, with no "0" or "0%" listed as held.
TEST_P(AchieveRankPage, TheRecordsOfNothingReachedStayUnheld)
{
    CSProto::QuickPlayInfo own{};
    own.dwBestPlay = 5; // row 0: five games
    own.bBestStage = 1; // row 1: one stage, the least that counts
    own.wBestRank = 40; // row 5: top 0.4%, below a whole percent
    Lumora::AchieveManager::self->DealQuickAchieveData(&own);
    OpenWith(1, std::vector<CSProto::CltFriendEntry>(12));
    const struct
    {
        uint32_t row;
        const char* holder;
        const char* value;
    } cases[] = {{0, "ME", "5"}, {1, "ME", "1"}, {2, "", nullptr}, {3, "", nullptr}, {4, "", nullptr},
                 {5, "", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        Lumora::AchieveRankVisual* row = Row(1, c.row);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->m_ID, c.holder);
        EXPECT_EQ(PageVisible(row->m_pScore_Label), c.value != nullptr);
        if (c.value != nullptr)
            EXPECT_EQ(PageLabelText(row->m_pScore_Label), c.value);
        else
            EXPECT_EQ(PageLabelText(row->m_pName_Label), Lumora::GetTranslation("ach_unheld"));
    }
}

TEST_P(AchieveRankPage, RowTapsPostTheHolderOrTheAchievement)
{
    std::vector<CSProto::CltFriendEntry> entries(12);
    entries[6] = Holder("F2", 0);
    entries[6].bHasEndless = 1;
    entries[6].stEndless.dwBestPlay = 7; // endless row 0 held by F2
    OpenWith(2, entries);
    Lumora::AchieveRankVisual* unheld = Row(2, 3);
    Lumora::AchieveRankVisual* held = Row(2, 0);
    ASSERT_NE(unheld, nullptr);
    ASSERT_NE(held, nullptr);
    ASSERT_TRUE(unheld->m_ID.empty());
    Tap(unheld->m_pImfo_Button);
    ASSERT_EQ(watcher.events.size(), 1u);
    EXPECT_EQ(watcher.events[0].type, 13);
    EXPECT_EQ(watcher.events[0].index, 3 + 6);
    Tap(held->m_pImfo_Button);
    ASSERT_EQ(watcher.events.size(), 2u);
    EXPECT_EQ(watcher.events[1].type, 12);
    EXPECT_EQ(watcher.events[1].id, "F2");
}

// Each row names and pictures the achievement it ranks (0 to 7, the order
// of the "ach_info_" texts), in the page's mode: the second and fourth rows
// count what differs between the modes. Its name is a picture in the first
// language and a text in the second. The first three rows show their
// achievement's picture on the first panel; the others a panel of their
// own (quick score 1, endless score 2, medals 3, rank 4) with the picture of
// no level reached (4) while nobody holds them.
TEST_P(AchieveRankPage, EachRowNamesAndPicturesItsAchievementInItsMode)
{
    struct RowLook
    {
        const char* key;
        uint32_t achievement;
        int panel;
        uint32_t picture;
    };
    const struct
    {
        int mode;
        RowLook rows[6];
    } cases[] = {
        {1,
         {{"ach_info_plays", 0, 0, 0}, {"ach_info_stage", 1, 0, 1}, {"ach_info_combo", 3, 0, 3},
          {"ach_info_score_q", 4, 1, 4}, {"ach_info_medals", 6, 3, 4}, {"ach_info_rank", 7, 4, 4}}},
        {2,
         {{"ach_info_plays", 0, 0, 0}, {"ach_info_clear", 2, 0, 2}, {"ach_info_combo", 3, 0, 3},
          {"ach_info_score_e", 5, 2, 4}, {"ach_info_medals", 6, 3, 4}, {"ach_info_rank", 7, 4, 4}}},
    };
    // The language is the process's: put back however the test ends.
    struct KeptLanguage
    {
        uint16_t lang = NPConfig::mGlobalLang;
        ~KeptLanguage() { NPConfig::mGlobalLang = lang; }
    } kept;
    for (const auto& c : cases) {
        OpenWith(c.mode, std::vector<CSProto::CltFriendEntry>(12));
        for (const uint16_t lang : {uint16_t(0), uint16_t(1)}) {
            NPConfig::mGlobalLang = lang;
            page->RefreshAchieveRankData();
            for (uint32_t r = 0; r < 6; ++r) {
                SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", language " << lang << ", row " << r);
                const RowLook& want = c.rows[r];
                Lumora::AchieveRankVisual* row = Row(c.mode, r);
                ASSERT_NE(row, nullptr);
                const std::string name = Lumora::GetTranslation(want.key);
                ASSERT_FALSE(name.empty());
                EXPECT_EQ(PageLabelText(row->m_pInfo_Label), name);
                ASSERT_NE(row->m_pName_PictureCondition, nullptr);
                ASSERT_NE(row->m_pAchiveName1_LabelCondition, nullptr);
                EXPECT_EQ(PageVisible(row->m_pName_PictureCondition), lang == 0);
                EXPECT_EQ(PageVisible(row->m_pAchiveName1_LabelCondition), lang == 1);
                EXPECT_EQ(lang == 0 ? row->m_pName_PictureCondition->GetIndex()
                                    : row->m_pAchiveName1_LabelCondition->GetIndex(),
                          want.achievement);
                ASSERT_NE(row->m_pMode_PictureCondition, nullptr);
                EXPECT_EQ(row->m_pMode_PictureCondition->GetIndex(), c.mode == 2 ? 1u : 0u);
                for (int n = 0; n < 5; ++n)
                    EXPECT_EQ(PageVisible(row->m_pAchives_Panel[n]), n == want.panel) << "panel " << n;
                ASSERT_NE(row->m_pAchives_PictureCondition[want.panel], nullptr);
                ASSERT_NE(row->m_pAchives1_PictureCondition[want.panel], nullptr);
                EXPECT_EQ(row->m_pAchives_PictureCondition[want.panel]->GetIndex(), want.picture);
                EXPECT_EQ(row->m_pAchives1_PictureCondition[want.panel]->GetIndex(), want.picture);
            }
        }
    }
}

// The list reuses its rows: a row that showed a friend's picture and is
// shown again for another holder whose picture is not known, for the player
// himself, or for an achievement nobody holds, keeps no picture of that
// friend, and shows its picture control only for a holder; it names its
// holder (the player by his own name).
TEST_P(AchieveRankPage, AReusedRowKeepsNoPictureOfItsEarlierHolder)
{
    HeadlessGL gl;
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    ASSERT_EQ(NP2DSTextureCache::sInstance, nullptr);
    struct TextureCache
    {
        TextureCache() { NP2DSTextureCache::Init(); }
        ~TextureCache() { NP2DSTextureCache::ShutDown(); }
    } cache;
    CSProto::EndlessInfo own{};
    own.dwBestPlay = 4; // endless row 0: the player
    Lumora::AchieveManager::self->DealEndlessAchieveData(&own);
    std::vector<CSProto::CltFriendEntry> entries(12);
    entries[7] = Holder("F1", 0); // endless row 1
    entries[7].bHasEndless = 1;
    entries[7].stEndless.wMaxClear = 9;
    entries[8] = Holder("F2", 0); // endless row 2
    entries[8].bHasEndless = 1;
    entries[8].stEndless.wBestCombo = 30;
    entries[8].bHasName = 1;
    OpenWith(2, entries);
    Lumora::PlayerData::self->SetPlayerName("Me");
    const std::string unheld = Lumora::GetTranslation("ach_unheld");
    const struct
    {
        int row;
        const char* holder;
        std::string name;
    } cases[] = {{2, "F2", "F2"}, {0, "ME", "Me"}, {3, "", unheld}};
    const uint32_t pixel = 0xFFFFFFFFu;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        Lumora::AchieveRankVisual* row = Row(2, 1);
        ASSERT_NE(row, nullptr);
        row->Flush(1);
        ASSERT_EQ(row->m_ID, "F1");
        NPGUIRemotePicture* picture = row->m_pNPGUIRemotePicture;
        ASSERT_NE(picture, nullptr);
        NPGUILabel* name = row->m_pName_Label;
        ASSERT_NE(name, nullptr);
        name->m_bAcceptSZLS = true; // wide enough for any name here
        name->m_RenderSZ = NPGUIUnitVec2::ToUnit(true, NPVector2(300, 40));
        name->RecalcRecur();
        picture->CreateTexture(1, 1, NPPixelFormat::kRGBA8888, &pixel); // F1's picture arrived
        ASSERT_NE(picture->GetTextureID(), NPGUIRemotePicture::kNoTexture);
        row->Flush(c.row);
        EXPECT_EQ(row->m_ID, c.holder);
        EXPECT_EQ(picture->GetTextureID(), NPGUIRemotePicture::kNoTexture);
        EXPECT_EQ(PageVisible(picture), *c.holder != '\0');
        EXPECT_EQ(PageLabelText(name), c.name);
    }
}

// The page comes in by its show animation, and the cat looks out once it
// has come in.
TEST_P(AchieveRankPage, OpeningPlaysTheShowAnimationAndTheCatFollows)
{
    NPGUIControl* cat = page->RecChildByName("Cat_Panel");
    ASSERT_NE(cat, nullptr);
    ASSERT_NE(page->m_pNPanel, nullptr);
    ASSERT_FALSE(page->m_pNPanel->m_ShowAnimData.IsEmpty());
    EXPECT_FALSE(PageVisible(cat));
    page->InitUI(1);
    bool catSeen = false;
    for (int i = 0; i < 60 && !catSeen; ++i) {
        Frames(1);
        catSeen = PageVisible(cat);
    }
    EXPECT_TRUE(catSeen);
    EXPECT_TRUE(PageVisible(page->m_pNPanel));
}

// While the page leaves for a card its rows take no tap, and they take taps
// again once it has gone; a row whose template lacks the button is passed
// over.
TEST_P(AchieveRankPage, RowButtonsRestWhileThePageLeaves)
{
    OpenWith(1, std::vector<CSProto::CltFriendEntry>(12));
    Lumora::AchieveRankVisual* bare = Row(1, 0);
    ASSERT_NE(bare, nullptr);
    NPGUIButton* const kept = bare->m_pImfo_Button;
    bare->m_pImfo_Button = nullptr;
    for (const bool enable : {false, true}) {
        page->SetListBoxBtnEnable(enable);
        for (uint32_t r = 1; r < 6; ++r) {
            Lumora::AchieveRankVisual* row = Row(1, r);
            ASSERT_NE(row, nullptr);
            ASSERT_NE(row->m_pImfo_Button, nullptr);
            EXPECT_EQ(row->m_pImfo_Button->m_bEnable, enable) << r;
        }
    }
    bare->m_pImfo_Button = kept;
}

INSTANTIATE_TEST_SUITE_P(Forms, AchieveRankPage, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Binary" : "Xml"; });

} // namespace
