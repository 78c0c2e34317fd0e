/*
 * Drives the top ten page against a fake game server, from the crowns for the player's placings to
 * the two lists, sharing and the medal shown after a game. The usual path is that LoadTopTen
 * scripts the server's answer and waits until GameData holds it, ShowTopTen builds the page from
 * that data, and taps and frames then walk it from crown to crown into the list. The tests share
 * the singletons for player, game data, panels and sign-in, so state left behind by one would
 * reach the next. Page tests run once per layout form, while the share text test needs no page or
 * server.
 */
#include <algorithm>
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AchieveManager.h"
#include "BoxProbe.h"
#include "GameHelper.h"
#include "KestrelPlatformUtil.h"
#include "LoginMessages.h"
#include "LoginRewardUIImp.h"
#include "MenuPageFixture.h"
#include "NPGUIButton.h"
#include "NPGUIEvent.h"
#include "NPGUIListBoxCol.h"
#include "NP2DSTextureCache.h"
#include "NPGUIPictureCondition.h"
#include "NPGUIRemotePicture.h"
#include "ScreenShotUtil.h"
#include "TextFormat.h"
#include "TextureManager.h"
#include "TopTenUIImp.h"
#include "TutorialUIImp.h"

namespace {

using Lumora::TopTenUIImp;
using Lumora::TopTenVisual;

TEST(TopTenShareText, CutsAtFiveHundredElevenBytesOnACharacterBoundary)
{
    // 300 two-byte characters: the 256th would end at byte 512.
    std::string format;
    for (int i = 0; i < 300; ++i)
        format += "\xC3\xA9";
    // The format has no placeholder, so the argument "x" leaves no trace. Of its 600 bytes a plain
    // cut at 511 would keep half of the 256th character, so the text falls back to 255 * 2 = 510
    // bytes.
    const std::string text = TopTenUIImp::ArborShareText(format, "x");
    EXPECT_EQ(text.size(), 510u);
    EXPECT_EQ(text, format.substr(0, 510));
    // Three-byte characters after one ASCII byte: 1 + 3 * 170 = 511 fits.
    std::string wide = "a";
    // 601 bytes in all, so this text is cut too, but here the limit falls exactly on the end of a
    // character. It catches a cut that drops one character too many.
    for (int i = 0; i < 200; ++i)
        wide += "\xE2\x82\xAC";
    EXPECT_EQ(TopTenUIImp::ArborShareText(wide, "x").size(), 511u);
    // A short text keeps its argument.
    EXPECT_EQ(TopTenUIImp::ArborShareText("medal %s!", "gold"), "medal gold!");
}

// The page over the fake game server, from the XML or binary layout, with
// the top ten the server sends.
class TopTenPage : public MenuPageFixture
{
protected:
    // The base runs first because the server script and the player data are used right after it.
    // The player's id "me" is what LoadTopTen writes at the player's place. The player's name
    // differs from that row's name, so matching by name would find no own row.
    void SetUp() override
    {
        MenuPageFixture::SetUp();
        Lumora::PlayerData::self->SetPlayerID("me");
        Lumora::PlayerData::self->SetPlayerName("Myself");
        server.SetScript(TopTenUIImp::CMD_ARBOR_SHARE,
                         [this](const FakeGameServer::Request&, FakeGameServer::Reply& r) {
                             // Read when the request arrives, so a test may still set shareResult
                             // after SetUp has installed this script.
                             r.body->stArborShareRes.value = shareResult;
                         });
    }
    // Boxes and page go first, with a round of GUI messages to finish the removal while the
    // fixture is still up. The sign-in is put back to 0 because the platform object is a
    // singleton, and a platform set by one test would choose the share targets of the next. The
    // base comes last.
    void TearDown() override
    {
        BoxProbe::CloseAll();
        Lumora::PanelCenter::self->DelPanel(Lumora::PT_TOP_TEN);
        NPGUIDesktop::sInstance->ProcGUIMsg();
        SignIn(0);
        MenuPageFixture::TearDown();
    }
    // Signs in with a result where just the platform is set. The platform decides what the share
    // panel offers: PLATFORM_TESSEL brings the two Tessel buttons, 2 brings the Arbor button.
    static void SignIn(int platform)
    {
        LoginRet ret;
        ret.platform = platform;
        Lumora::KestrelPlatformUtil::GetIns()->ApplyLogin(ret);
    }
    // The player's record with sharing allowed and `allowance` social-space
    // shares, as the server sends it.
    static void PlayerRecord(int allowance)
    {
        // Zeroed first, so nothing but the allowance and the sharing flag is set. The allowance is
        // narrowed to one byte and must stay within 0 to 255.
        CSProto::CltPlayer record{};
        record.bValue = uint8_t(allowance);
        record.dwValue = 4; // may share
        Lumora::PlayerData::self->DealCltPlayer(record, false);
    }
    // Both top tens from the server: `quick` and `endless` rows, the player
    // at the given places (-1: not in it).
    void LoadTopTen(int quick, int quickPlace, int endless, int endlessPlace)
    {
        // The counts and places are captured by copy because the script stays installed after this
        // function has returned. Place numbers start at 0.
        server.SetScript(Lumora::GameData::CMD_TOP_TEN, [=](const FakeGameServer::Request&, FakeGameServer::Reply& r) {
            CSProto::GetFriendTopListRes& list = r.body->stGetFriendTopListRes;
            list.wCount1 = uint16_t(quick);
            list.wCount2 = uint16_t(endless);
            // Mode 0 here fills the first list, which GameData hands out as mode 1 (quick); mode 1
            // here fills the second, handed out as mode 2 (endless).
            for (int mode = 0; mode < 2; ++mode)
                for (int i = 0; i < (mode == 0 ? quick : endless); ++i) {
                    CSProto::TopRankEntry& e = mode == 0 ? list.astTop1[i] : list.astTop2[i];
                    // A place of -1 equals no index, so no row becomes the player's. With five
                    // quick rows and place 2 the ids are p0, p1, me, p3, p4.
                    const bool me = i == (mode == 0 ? quickPlace : endlessPlace);
                    const std::string id = me ? "me" : "p" + std::to_string(i);
                    std::strcpy(e.szPlayerID, id.c_str());
                    std::strcpy(e.szName, id.c_str());
                    // Scores fall by 100 per row (9000, 8900, 8800 and so on), so the order of the
                    // rows is also the order of the scores.
                    e.dwScore = uint32_t(9000 - 100 * i);
                }
        });
        Lumora::GameData::self->SetIsRankSerail(true);
        Lumora::GameData::self->RequestTopTenList();
        // Waits until both counts match. Two empty lists can never satisfy this, so callers ask
        // for at least one row. The wait looks at counts alone: data already held with the same
        // counts would end it before the new answer is in. A failed assertion leaves this helper
        // but not the calling test.
        ASSERT_TRUE(Pump([&] {
            return Lumora::GameData::self->GetTopTenCountByMode(1) == quick &&
                   Lumora::GameData::self->GetTopTenCountByMode(2) == endless && (quick + endless) > 0;
        }));
    }
    // Creates the page if it is not open, shows the top ten and runs ten frames for the
    // animations. Call it when the player holds a place: without one the page removes itself
    // inside ShowTopTen, and the pointer returned here must not be used.
    TopTenUIImp* ShowTopTen()
    {
        TopTenUIImp* page = TopTenUIImp::Find(true);
        if (page != nullptr) {
            page->ShowTopTen();
            Frames(10);
        }
        return page;
    }
    // The quick list of five rows, the player third, once the medals he
    // won in both modes are dismissed.
    NPGUIListBoxCol* QuickListAfterTheMedals()
    {
        // Third in quick and first in endless gives two crowns. The endless gold comes first and
        // is closed with the OK button beside Show, then the quick bronze with its single OK4
        // button, so the two taps must keep this order. A missing page or list, or a row count
        // other than five, comes back as null for the test to assert on.
        LoadTopTen(5, 2, 4, 0);
        TopTenUIImp* page = ShowTopTen();
        if (page == nullptr)
            return nullptr;
        Tap(page->m_pOK_Button);
        Tap(page->m_pOK4_Button);
        Frames(20);
        NPGUIListBoxCol* list = page->m_pTop1_ListBoxCol;
        return list != nullptr && list->GetItemCount() == 5u ? list : nullptr;
    }
    // The text of each open box. Comparing the result with a one-element vector checks in one step
    // that a single box is open and what it says.
    static std::vector<std::string> BoxTexts()
    {
        std::vector<std::string> texts;
        for (Lumora::MessageBoxUI* box : BoxProbe::Open())
            texts.push_back(BoxProbe::Text(box));
        return texts;
    }

    // The server's answer to a social-space share: 0 accepts it, 1 stands for a refusal.
    uint32_t shareResult = 0;
};

TEST_P(TopTenPage, LayoutHoldsRowsAndKeyFrames)
{
    TopTenUIImp* page = Open<TopTenUIImp>(Lumora::PT_TOP_TEN);
    ASSERT_NE(page, nullptr);
    for (NPGUIListBoxCol* list : {page->m_pTop1_ListBoxCol, page->m_pTop2_ListBoxCol}) {
        ASSERT_NE(list, nullptr);
        EXPECT_NE(list->GetItemTemplate(), nullptr);
    }
    ASSERT_NE(page->m_pTop_Panel, nullptr);
    // Both animations matter to the flow: the end of showing enables the leave button, and leaving
    // plays the hiding one.
    EXPECT_FALSE(page->m_pTop_Panel->m_ShowAnimData.IsEmpty());
    EXPECT_FALSE(page->m_pTop_Panel->m_HideAnimData.IsEmpty());
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (NPGUIControl* c : {static_cast<NPGUIControl*>(page->m_pOK4_Button), page->m_pGold2_RichText,
                            static_cast<NPGUIControl*>(page->m_pShare_Panel), page->m_pNoScore_Label})
        EXPECT_NE(c, nullptr);
}

TEST_P(TopTenPage, EndlessGoldWithShareThenQuickBronzeThenTheList)
{
    LoadTopTen(5, 2, 4, 0);
    TopTenUIImp* page = ShowTopTen();
    ASSERT_NE(page, nullptr);
    // Endless gold first: the better placing, with sharing.
    EXPECT_EQ(page->GetMedalProcess(), TopTenUIImp::PROCESS_ENDLESS);
    EXPECT_TRUE(PageVisible(page->m_pMedal_Panel));
    // The picture index is the place counted from 0: 0 is gold, 1 silver, 2 bronze.
    EXPECT_EQ(page->m_pMedal_PictureCondition->GetIndex(), 0u);
    EXPECT_TRUE(PageVisible(page->m_pEndless_Label));
    EXPECT_TRUE(PageVisible(page->m_pGold1_RichText));
    // A crown that offers sharing uses OK and Show side by side; one without it uses OK4 alone. A
    // test has to tap the button that is visible.
    EXPECT_TRUE(PageVisible(page->m_pOK_Button));
    EXPECT_TRUE(PageVisible(page->m_pShow_Button));
    EXPECT_FALSE(PageVisible(page->m_pOK4_Button));

    Tap(page->m_pOK_Button);
    EXPECT_EQ(page->GetMedalProcess(), TopTenUIImp::PROCESS_QUICK);
    EXPECT_EQ(page->m_pMedal_PictureCondition->GetIndex(), 2u);
    EXPECT_TRUE(PageVisible(page->m_pCongra_Label));
    EXPECT_TRUE(PageVisible(page->m_pBro1_RichText));
    EXPECT_FALSE(PageVisible(page->m_pOK_Button));
    EXPECT_FALSE(PageVisible(page->m_pShow_Button));
    EXPECT_TRUE(PageVisible(page->m_pOK4_Button));

    Tap(page->m_pOK4_Button);
    // Enough frames for the medal to go and the list to come in, including the end of its show
    // animation, which the leave button check below depends on.
    Frames(20);
    EXPECT_TRUE(PageVisible(page->m_pTop10_Panel));
    EXPECT_FALSE(PageVisible(page->m_pMedal_Panel));
    EXPECT_TRUE(page->IsQuickTab());
    EXPECT_FALSE(PageVisible(page->m_pNoScore_Label));
    NPGUIListBoxCol* list = page->m_pTop1_ListBoxCol;
    ASSERT_EQ(list->GetItemCount(), 5u);
    // Placing marks: quick bronze on the selected tab, endless gold beside.
    EXPECT_TRUE(PageVisible(page->m_pPlaceQM2_PictureCondition));
    EXPECT_EQ(page->m_pPlaceQM2_PictureCondition->GetIndex(), 2u);
    EXPECT_TRUE(PageVisible(page->m_pPlaceEM_PictureCondition));
    EXPECT_EQ(page->m_pPlaceEM_PictureCondition->GetIndex(), 0u);
    // Rows 1 to 3 show medals, row 4 its number; the own row its own panel.
    for (uint32_t i = 0; i < 4; ++i) {
        auto* row = dynamic_cast<TopTenVisual*>(list->GetItem(i));
        ASSERT_NE(row, nullptr) << i;
        EXPECT_EQ(PageVisible(row->m_pMedal_PictureCondition), i < 3) << i;
        EXPECT_EQ(PageVisible(row->m_pRank_Label), i >= 3) << i;
        EXPECT_EQ(PageVisible(row->m_pIn_Self_Panel), i == 2) << i;
    }
    // The label counts from 1, so item 3 reads "4". The loop above has already asserted that this
    // item is a TopTenVisual.
    EXPECT_EQ(PageLabelText(dynamic_cast<TopTenVisual*>(list->GetItem(3))->m_pRank_Label), "4");
    // The list says what it is.
    auto* title = dynamic_cast<NPGUILabel*>(page->m_pTop10_Panel->RecChildByName("TopTenTitle_Label"));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(PageVisible(title));
    EXPECT_EQ(PageLabelText(title), Lumora::GetTranslation("top_ten_title"));
    EXPECT_FALSE(PageLabelText(title).empty());
    // Item 0 is p0 with 9000 points. It is a friend's row, hence the friend score label and not
    // the own one.
    EXPECT_EQ(PageLabelText(dynamic_cast<TopTenVisual*>(list->GetItem(0))->m_pScore_Friend_Label), "9,000")
        << "grouped as every score";
    // The show animation's end enables the leave button; it hides the list.
    EXPECT_TRUE(page->m_pOK2_Button->m_bEnable);
    Tap(page->m_pOK2_Button);
    Frames(20);
    EXPECT_EQ(list->GetItemCount(), 0u);
}

// A friend's row and the own row of that list, with the picture box each
// shows.
struct TopTenRowCase
{
    // Index in the quick list, counted from 0.
    uint32_t row;
    // The id LoadTopTen gives the row at that index.
    const char* id;
    // Selects which of the row's two picture boxes is checked, the own or the friend's.
    bool own;
};
// Tied to the list QuickListAfterTheMedals loads, five rows with the player at index 2. If that
// load changes, these rows must change with it.
constexpr TopTenRowCase kTopTenRows[] = {{0, "p0", false}, {2, "me", true}};

// Filling a row hides its picture box (it shows again when the avatar
// arrives): the friend's box on a friend's row and the own box on the own
// row, so a picture the row showed before never stays in the meantime.
TEST_P(TopTenPage, FillingARowHidesThePictureItShowedBefore)
{
    NPGUIListBoxCol* list = QuickListAfterTheMedals();
    ASSERT_NE(list, nullptr);
    for (const TopTenRowCase& c : kTopTenRows) {
        SCOPED_TRACE(c.id);
        auto* row = dynamic_cast<TopTenVisual*>(list->GetItem(c.row));
        ASSERT_NE(row, nullptr);
        NPGUIControl* box = c.own ? row->m_pIcon_Self_RemotePicture : row->m_pIcon_Friend_RemotePicture;
        ASSERT_NE(box, nullptr);
        box->SetVisible(true); // an avatar arrived
        // The box was made visible just before on purpose: it is hidden from the first filling, so
        // without that step the check below would pass even if Flush did nothing to it.
        row->Flush();
        EXPECT_FALSE(PageVisible(box));
    }
}

// An avatar that arrives while the list shows goes into the picture box of
// its player's row, which shows again.
TEST_P(TopTenPage, AnArrivingAvatarShowsItsRowsPictureBox)
{
    NPGUIListBoxCol* list = QuickListAfterTheMedals();
    ASSERT_NE(list, nullptr);
    for (const TopTenRowCase& c : kTopTenRows) {
        SCOPED_TRACE(c.id);
        auto* row = dynamic_cast<TopTenVisual*>(list->GetItem(c.row));
        ASSERT_NE(row, nullptr);
        NPGUIControl* box = c.own ? row->m_pIcon_Self_RemotePicture : row->m_pIcon_Friend_RemotePicture;
        ASSERT_NE(box, nullptr);
        ASSERT_FALSE(PageVisible(box)) << "hidden until the avatar arrives";
        // The call is static and names the player by id, so it has to find the open page and that
        // player's row by itself.
        TopTenUIImp::PlayerIconCall(c.id, 0);
        EXPECT_TRUE(PageVisible(box));
    }
}

// Gold in both modes merges into one double crown instead of two screens. Equal places below gold
// show quick before endless, and a mode without a placing adds no screen.
TEST_P(TopTenPage, CrownOrderFollowsThePlacings)
{
    const struct
    {
        int quick;
        int endless;
        std::vector<int> screens; // medal processes in order
    } cases[] = {
        {0, 0, {TopTenUIImp::PROCESS_DOUBLE}},
        {1, 1, {TopTenUIImp::PROCESS_QUICK, TopTenUIImp::PROCESS_ENDLESS}},
        {0, -1, {TopTenUIImp::PROCESS_QUICK}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.quick) + "/" + std::to_string(c.endless));
        // Each case loads four rows per mode. With the old GameData the counts would already
        // match, and LoadTopTen would return before the new placings had arrived.
        Lumora::GameData::Destroy();
        Lumora::GameData::Create();
        LoadTopTen(4, c.quick, 4, c.endless);
        TopTenUIImp* page = ShowTopTen();
        ASSERT_NE(page, nullptr);
        for (int process : c.screens) {
            // The process is read before the tap, because the tap moves the page on to the next
            // crown or to the list.
            EXPECT_EQ(page->GetMedalProcess(), process);
            ASSERT_TRUE(PageVisible(page->m_pMedal_Panel));
            Tap(PageVisible(page->m_pOK_Button) ? page->m_pOK_Button : page->m_pOK4_Button);
        }
        Frames(10);
        EXPECT_TRUE(PageVisible(page->m_pTop10_Panel));
        Lumora::PanelCenter::self->DelPanel(Lumora::PT_TOP_TEN);
        NPGUIDesktop::sInstance->ProcGUIMsg();
    }
}

// A crown shown releases the login screen's two textures, which the menu
// that follows has no use for (a texture cache without GL: nothing is
// loaded, the slots are queued).
TEST_P(TopTenPage, ACrownReleasesTheLoginTextures)
{
    // The test creates the texture cache itself and shuts it down again, so none may exist
    // beforehand.
    ASSERT_EQ(NP2DSTextureCache::sInstance, nullptr);
    struct Textures
    {
        // The cache is set up before the manager and taken down after it. Doing this in a local
        // object's constructor and destructor also clears both away when an assertion leaves the
        // test early.
        Textures()
        {
            NP2DSTextureCache::Init();
            Lumora::TextureManager::Create();
        }
        ~Textures()
        {
            Lumora::TextureManager::Destroy();
            NP2DSTextureCache::ShutDown();
        }
    } textures;
    LoadTopTen(4, 0, 4, -1);
    TopTenUIImp* page = ShowTopTen();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetMedalProcess(), TopTenUIImp::PROCESS_QUICK);
    const std::list<unsigned long>& queued = Lumora::TextureManager::self->GetDeleteQueue();
    for (const Lumora::TextureFile& login : {Lumora::TextureManager::LOGIN1, Lumora::TextureManager::LOGIN2}) {
        SCOPED_TRACE(login.file);
        const unsigned long slot = NP2DSTextureCache::sInstance->GetTextureID(login.folder, login.file, false, false);
        // Exactly one entry: the slot must be queued for release, and not twice.
        EXPECT_EQ(std::count(queued.begin(), queued.end(), slot), 1);
    }
}

// A gold crown names its own mode only: the quick gold the quick label, the
// endless gold the endless label, the double gold neither.
TEST_P(TopTenPage, AGoldCrownNamesItsOwnMode)
{
    const struct
    {
        int quick;
        int endless;
        bool quickLabel;
        bool endlessLabel;
    } cases[] = {
        {0, -1, true, false},
        {-1, 0, false, true},
        {0, 0, false, false},
    };
    // Each case leads to a single crown, since two golds merge into the double one, so looking at
    // the first screen is enough.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.quick) + "/" + std::to_string(c.endless));
        Lumora::GameData::Destroy();
        Lumora::GameData::Create();
        LoadTopTen(4, c.quick, 4, c.endless);
        TopTenUIImp* page = ShowTopTen();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(PageVisible(page->m_pMedal_Panel));
        EXPECT_EQ(PageVisible(page->m_pQuick_Label), c.quickLabel);
        EXPECT_EQ(PageVisible(page->m_pEndless_Label), c.endlessLabel);
        Lumora::PanelCenter::self->DelPanel(Lumora::PT_TOP_TEN);
        NPGUIDesktop::sInstance->ProcGUIMsg();
    }
}

TEST_P(TopTenPage, NoPlacingRemovesThePageAtOnce)
{
    LoadTopTen(3, -1, 2, -1);
    TopTenUIImp* page = TopTenUIImp::Find(true);
    ASSERT_NE(page, nullptr);
    // Called directly and not through the fixture's helper, because the page is gone when this
    // returns and its pointer must not be touched again. Find(false) looks without creating, and
    // the second look, after the GUI messages, shows that nothing brings the page back.
    page->ShowTopTen();
    EXPECT_EQ(TopTenUIImp::Find(false), nullptr);
    NPGUIDesktop::sInstance->ProcGUIMsg();
    EXPECT_EQ(TopTenUIImp::Find(false), nullptr);
}

// The callback is a plain function and keeps its count here. The variable's address also serves as
// the callback argument, which proves that the page hands the argument through unchanged. Tests
// reset the count before use.
int g_topTenCallbacks = 0;
void CountMedalCallback(void* argument)
{
    EXPECT_EQ(argument, &g_topTenCallbacks);
    ++g_topTenCallbacks;
}

// Where the ranking changed and the player holds a place in the top ten
// just come, closing the login reward page opens the top ten on its crown
// in the reward page's place.
TEST_P(TopTenPage, ClosingTheLoginRewardAfterTheRankingChangedShowsTheCrown)
{
    // First in quick and unplaced in endless, so the crown expected at the end is the quick one.
    LoadTopTen(3, 0, 2, -1);
    Lumora::PlayerData::self->SetLevel(3);
    Lumora::GameData::self->SetLoginRewardDay(2);
    auto* reward =
        dynamic_cast<Lumora::LoginRewardUIImp*>(Lumora::PanelCenter::self->GetPanel(Lumora::PT_LOGIN_REWARD, true));
    ASSERT_NE(reward, nullptr);
    reward->RefreshUI();
    Frames(10);
    Tap(reward->m_pStart_Button);
    Frames(10);

    // Passing false looks the panel up without creating it; with true the check would open the
    // very page it expects to be gone.
    EXPECT_EQ(Lumora::PanelCenter::self->GetPanel(Lumora::PT_LOGIN_REWARD, false), nullptr);
    TopTenUIImp* page = TopTenUIImp::Find(false);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetMedalProcess(), TopTenUIImp::PROCESS_QUICK);
    EXPECT_TRUE(PageVisible(page->m_pMedal_Panel));
}

TEST_P(TopTenPage, MedalAfterAGameCallsBackOnOk)
{
    g_topTenCallbacks = 0;
    TopTenUIImp* page = TopTenUIImp::Find(true);
    ASSERT_NE(page, nullptr);
    // Asks for a silver in endless: the picture index becomes 1 and the quick tab is off. No top
    // ten has been loaded, so the medal comes from this call alone.
    page->ShowMedal(1, 2, nullptr, &g_topTenCallbacks, &CountMedalCallback);
    Frames(10);
    EXPECT_TRUE(page->IsMedalMode());
    EXPECT_FALSE(page->IsQuickTab());
    EXPECT_EQ(page->m_pMedal_PictureCondition->GetIndex(), 1u);
    EXPECT_TRUE(PageVisible(page->m_pSilver2_RichText));
    EXPECT_FALSE(PageVisible(page->m_pShow_Button));
    EXPECT_FALSE(PageVisible(page->m_pTop10_Panel));
    // OK runs the callback once and removes the page, after which the page pointer is no longer
    // valid.
    Tap(page->m_pOK4_Button);
    EXPECT_EQ(g_topTenCallbacks, 1);
    EXPECT_EQ(TopTenUIImp::Find(false), nullptr);
}

// Leaving the medal after a game takes down an achievement banner still on
// show over it, as the result page's leaving does.
TEST_P(TopTenPage, LeavingTheMedalTakesDownTheAchievementBanner)
{
    struct Achieves
    {
        Achieves() { Lumora::AchieveManager::Create(); }
        ~Achieves() { Lumora::AchieveManager::Destroy(); }
    } achieves;
    // The unlock is reported before the medal opens, but the banner is called up by AchieveShow
    // after it, so that it is on show when the medal is left.
    Lumora::AchieveManager::self->DealAchieveUnlock(0x01);
    g_topTenCallbacks = 0;
    TopTenUIImp* page = TopTenUIImp::Find(true);
    ASSERT_NE(page, nullptr);
    page->ShowMedal(1, 2, nullptr, &g_topTenCallbacks, &CountMedalCallback);
    Frames(10);
    Lumora::AchieveManager::self->AchieveShow();
    auto* tutorial = dynamic_cast<Lumora::TutorialUIImp*>(
        Lumora::PanelCenter::self->GetPanel(Lumora::PT_TUTORIAL, false));
    ASSERT_NE(tutorial, nullptr);
    ASSERT_TRUE(PageVisible(tutorial->m_pAchive_Panel)) << "the banner is on show";
    Tap(page->m_pOK4_Button);
    EXPECT_EQ(g_topTenCallbacks, 1);
    EXPECT_FALSE(PageVisible(tutorial->m_pAchive_Panel)) << "the banner stayed";
    // The banner lives on the tutorial page, which the fixture's TearDown does not remove, so the
    // test does it here.
    Lumora::PanelCenter::self->DelPanel(Lumora::PT_TUTORIAL);
    NPGUIDesktop::sInstance->ProcGUIMsg();
}

TEST_P(TopTenPage, ChatAppSignInOpensThePanelOnTheSecondUpdate)
{
    SignIn(TopTenUIImp::PLATFORM_TESSEL);
    PlayerRecord(1);
    LoadTopTen(3, 0, 3, 0);
    TopTenUIImp* page = ShowTopTen();
    ASSERT_NE(page, nullptr);
    // The tap requests a screenshot first, and the panel stays hidden through the next update. The
    // updates below pass zero time, so what counts is their number and not how long they take.
    Tap(page->m_pShow_Button);
    EXPECT_EQ(page->GetShareState(), TopTenUIImp::SHARE_SHOT_REQUESTED);
    EXPECT_TRUE(Lumora::ScreenShotUtil::GetIns()->IsPending());
    EXPECT_FALSE(PageVisible(page->m_pShare_Panel));
    page->Update(0.0f);
    EXPECT_FALSE(PageVisible(page->m_pShare_Panel));
    page->Update(0.0f);
    EXPECT_TRUE(PageVisible(page->m_pShare_Panel));
    EXPECT_TRUE(PageVisible(page->m_pTesselShareButton));
    EXPECT_TRUE(PageVisible(page->m_pTesselMomentShareButton));
    EXPECT_FALSE(PageVisible(page->m_pMivoShareButton));
    EXPECT_FALSE(PageVisible(page->m_pArborShareButton));
    Tap(page->m_pClose_Button);
    EXPECT_FALSE(PageVisible(page->m_pShare_Panel));
    // Drops the screenshot singleton, so a request left pending does not carry over into the next
    // test.
    Lumora::ScreenShotUtil::DestroyIns();
}

// Either chat target sends the shot and closes the share panel, which
// opens again on the next Show with the chat product's targets.
TEST_P(TopTenPage, ChatAppTargetsSendAndCloseThePanel)
{
    SignIn(TopTenUIImp::PLATFORM_TESSEL);
    PlayerRecord(1);
    LoadTopTen(3, 0, 3, 0);
    TopTenUIImp* page = ShowTopTen();
    ASSERT_NE(page, nullptr);
    const struct
    {
        const char* name;
        NPGUIControl* target;
    } targets[] = {{"friends", page->m_pTesselShareButton}, {"moments", page->m_pTesselMomentShareButton}};
    for (const auto& t : targets) {
        SCOPED_TRACE(t.name);
        Tap(page->m_pShow_Button);
        // Two updates, because with this sign-in the panel opens on the second one after Show.
        page->Update(0.0f);
        page->Update(0.0f);
        ASSERT_TRUE(PageVisible(page->m_pShare_Panel));
        Tap(t.target);
        EXPECT_FALSE(PageVisible(page->m_pShare_Panel));
        EXPECT_FALSE(PageVisible(page->m_pMivoShareButton));
        EXPECT_FALSE(PageVisible(page->m_pArborShareButton));
    }
    Lumora::ScreenShotUtil::DestroyIns();
}

// Sharing not open to the player's account: Show says so once and then
// shows as unavailable, also when the top ten comes again.
TEST_P(TopTenPage, ClosedSharingIsSaidOnceThenShowIsUnavailable)
{
    SignIn(2);
    CSProto::CltPlayer record{}; // no sharing flag
    Lumora::PlayerData::self->DealCltPlayer(record, false);
    LoadTopTen(3, 0, 3, 0);
    TopTenUIImp* page = ShowTopTen();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(PageVisible(page->m_pShow_Button));
    ASSERT_TRUE(page->m_pShow_Button->m_bEnable);
    // The button is still enabled at this point even though sharing is closed; the first tap is
    // what brings the message and then disables it.
    Tap(page->m_pShow_Button);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Lumora::GetTranslation(214)});
    EXPECT_FALSE(page->m_pShow_Button->m_bEnable);
    BoxProbe::CloseAll();
    // Shows the top ten again on the page that is still open. Filling it anew must not enable the
    // button again.
    page = ShowTopTen();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(PageVisible(page->m_pShow_Button));
    EXPECT_FALSE(page->m_pShow_Button->m_bEnable) << "shown again";
}

TEST_P(TopTenPage, OneSocialSpaceShareThenNoneLeft)
{
    SignIn(2);
    PlayerRecord(1);
    // Placed in quick alone, so there is one crown and the share text below must carry the quick
    // mode's name.
    LoadTopTen(3, 0, 3, -1);
    TopTenUIImp* page = ShowTopTen();
    ASSERT_NE(page, nullptr);
    Tap(page->m_pShow_Button);
    // With this sign-in the panel opens on the tap itself, without the two updates the chat
    // sign-in needs.
    ASSERT_TRUE(PageVisible(page->m_pShare_Panel));
    EXPECT_TRUE(PageVisible(page->m_pArborShareButton));
    EXPECT_FALSE(PageVisible(page->m_pTesselShareButton));
    Tap(page->m_pArborShareButton);
    std::vector<Lumora::MessageBoxUI*> boxes = BoxProbe::Open();
    ASSERT_EQ(boxes.size(), 1u);
    ASSERT_TRUE(BoxProbe::Press(boxes[0], Lumora::MessageBoxUI::RESULT_CONFIRM));
    FakeGameServer::Request request;
    ASSERT_TRUE(server.WaitForRequest(TopTenUIImp::CMD_ARBOR_SHARE, &request));
    ASSERT_TRUE(request.body);
    EXPECT_EQ(request.body->stArborShareReq.wValue, TopTenUIImp::ARBOR_SHARE_TYPE_MEDAL);
    // Built with the same limit of 511 bytes that the share text is cut to, so the comparison
    // holds for long translations too.
    const std::string expected = Lumora::FormatText(Lumora::GetTranslation(TopTenUIImp::TEXT_SHARE),
                                                    {Lumora::GetTranslation(TopTenUIImp::TEXT_QUICK)}, 511);
    EXPECT_EQ(std::string(request.body->stArborShareReq.szText), expected);
    ASSERT_TRUE(Pump([] { return BoxProbe::Open().size() == 1; }));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Lumora::GetTranslation(TopTenUIImp::TEXT_SHARE_DONE)});
    // The accepted share uses up the allowance: 1 - 1 = 0.
    EXPECT_EQ(Lumora::PlayerData::self->GetArborShareCount(), 0);
    // Closed so that the next BoxTexts holds nothing but the answer to the second attempt.
    BoxProbe::CloseAll();

    Tap(page->m_pShow_Button);
    Tap(page->m_pArborShareButton);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Lumora::GetTranslation(TopTenUIImp::TEXT_NO_SHARE_LEFT)});
    // Still the one request from the first share: with no allowance left the page answers by
    // itself and sends nothing.
    EXPECT_EQ(RequestsOf(TopTenUIImp::CMD_ARBOR_SHARE).size(), 1u);
}

TEST_P(TopTenPage, RefusedShareShowsTheFailureAndKeepsTheAllowance)
{
    SignIn(2);
    PlayerRecord(2);
    shareResult = 1;
    LoadTopTen(3, 0, 3, 0);
    TopTenUIImp* page = ShowTopTen();
    ASSERT_NE(page, nullptr);
    // Sends straight away, without the panel and the confirmation box, so the one box waited for
    // is the answer to the refusal.
    page->SendArborShare();
    ASSERT_TRUE(Pump([] { return BoxProbe::Open().size() == 1; }));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Lumora::GetTranslation(TopTenUIImp::TEXT_SHARE_FAILED)});
    // The allowance goes down on success and not on sending, so a refused share leaves both.
    EXPECT_EQ(Lumora::PlayerData::self->GetArborShareCount(), 2);
}

TEST_P(TopTenPage, InviteErrorShowsItsBox)
{
    TopTenUIImp* page = TopTenUIImp::Find(true);
    ASSERT_NE(page, nullptr);
    page->ShowInviteError();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Lumora::GetTranslation(TopTenUIImp::TEXT_INVITE_ERROR)});
}

INSTANTIATE_TEST_SUITE_P(XmlAndBinary, TopTenPage, ::testing::Bool());

} // namespace
