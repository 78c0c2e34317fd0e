#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "AchieveManager.h"
#include "BoxProbe.h"
#include "CmdLineManager.h"
#include "DeploySettings.h"
#include "DeviceQueries.h"
#include "Event.h"
#include "EventDefs.h"
#include "FakeGameServer.h"
#include "FocusListData.h"
#include "FrameWait.h"
#include "FriendListData.h"
#include "GameData.h"
#include "GameFixture.h"
#include "GameHelper.h"
#include "GameServiceLogin.h"
#include "GMUIImp.h"
#include "InformationUIImp.h"
#include "LoggedInGameFixture.h"
#include "NPFontTextureSys.h"
#include "NPGUIButton.h"
#include "NPGUIDesktop.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "NoticeManager.h"
#include "PanelCenter.h"
#include "PanelData.h"
#include "PlayerData.h"
#include "ScreenMetrics.h"
#include "SplashUI.h"
#include "System.h"
#include "TextFormat.h"
#include "TutorialUIImp.h"

namespace {

using GameTest::GameFixture;
using Lumora::PanelCenter;

constexpr float kStorePageDt = 0.05f;

class StorePageRoad;
// One road: a store's call driven through the game and what the player
// then sees.
struct Road
{
    const char* name;
    void (*walk)(StorePageRoad& road);
};

// The real game with the GUI over the bundle and its socket service logged
// in to the fake game server: what a store asks of the pages goes through
// the ports the game itself installs to the game's own pages, and each
// road looks at what the player then sees.
class StorePageRoad : public LoggedInGameFixture<GameFixture>, public ::testing::WithParamInterface<Road>
{
public:
    // Frames of the game, the GUI and the sockets until done (false when it
    // never is).
    static void Frame()
    {
        Vezaz::App::self->Update(kStorePageDt);
        NPGUIDesktop::sInstance->ProcGUIMsg();
        NPGUIDesktop::sInstance->Update(kStorePageDt);
        GameServiceLogin::Pump([] { return false; }, 5);
    }
    static bool FramesUntil(const std::function<bool()>& done, int frames = 200)
    {
        return FramesUntilAnswered(Frame, done, frames, int(kStorePageDt * 1000));
    }
    void SetUp() override
    {
        LoggedInGameFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The game goes on to the main menu, which asks for both rankings;
        // a road begins once their answers are in, as a player's first page
        // comes after them.
        ASSERT_TRUE(FramesUntil([this] {
            int rankings = 0;
            for (const FakeGameServer::Request& request : server.Requests())
                rankings += request.head.wCmd == Lumora::FriendListData::CMD_RANK_LIST;
            return rankings >= 2 && GameServiceLogin::AllAnswered();
        })) << "the main menu's rankings were never answered";
    }
    // The page of the type, made and shown in front as the player meets it.
    template <class Page = NPGUIWindow>
    static Page* OpenPage(int type)
    {
        auto* page = dynamic_cast<Page*>(PanelCenter::self->GetPanel(type, true));
        if (page != nullptr) {
            page->SetVisible(true);
            page->BringToFront();
        }
        return page;
    }
    // The one open box when it stands on that page; null otherwise.
    static Lumora::MessageBoxUI* BoxOver(const NPGUIWindow* page)
    {
        Lumora::MessageBoxUI* box = BoxProbe::Only();
        return box != nullptr && box->GetParent() == page ? box : nullptr;
    }
    static bool Shown(const NPGUIControl* control) { return control != nullptr && control->m_bVisible; }
    // A page's place among the desktop's children, the front first; -1 when
    // it is not one of them.
    static int DesktopPlace(const NPGUIControl* page)
    {
        const NPGUIDesktop& desktop = *NPGUIDesktop::sInstance;
        for (size_t i = 0; i < desktop.GetChildCount(); ++i)
            if (desktop.GetChild(i) == page)
                return int(i);
        return -1;
    }
};

// A deployment setting for a road's length.
class ScopedSetting
{
public:
    ScopedSetting(const char* key, int value) : m_key(key) { DeploySettings::Set(key, value); }
    ~ScopedSetting() { DeploySettings::Set(m_key, 0); }

private:
    const char* m_key;
};

// ---- the roads

// A game's result reached the endless best-score achievement: the banner
// slides in on the tutorial page, over the result page, naming it and the
// score it took.
void AchievementBannerOverTheResultPage(StorePageRoad&)
{
    Lumora::AchieveManager& achieves = *Lumora::AchieveManager::self;
    CSProto::AchieveConfig config{};
    config.dwValue2 = 10000;
    config.dwValue3 = 20000;
    achieves.InitAchieveConfig(3, &config);
    const uint8_t levels[6] = {0, 0, 0, 1, 0, 0};
    achieves.DealAchieveAddition(levels);
    achieves.DealAchieveUnlock(1 << 3);
    Lumora::GameData::self->SetGameMode(2);
    NPGUIWindow* result = StorePageRoad::OpenPage(Lumora::PT_RESULT_SCORE);
    ASSERT_NE(result, nullptr);

    achieves.AchieveShow();

    auto* tutorial = dynamic_cast<Lumora::TutorialUIImp*>(PanelCenter::self->GetPanel(Lumora::PT_TUTORIAL, false));
    ASSERT_NE(tutorial, nullptr) << "no tutorial page was made";
    ASSERT_TRUE(StorePageRoad::FramesUntil([&] { return BoxProbe::OnScreen(tutorial->m_pActive1_Panel); }));
    EXPECT_LT(StorePageRoad::DesktopPlace(tutorial), StorePageRoad::DesktopPlace(result))
        << "the banner is under the result page";
    EXPECT_FALSE(tutorial->m_bAcceptHits) << "the banner catches the result page's touches";
    // The threshold is a score, grouped as scores are.
    EXPECT_EQ(BoxProbe::LabelText(tutorial->m_pAchieve1_Label), "Best score of 10,000 reached");

    achieves.AchieveStop();
    EXPECT_FALSE(StorePageRoad::Shown(tutorial->m_pAchive_Panel)) << "the banner stayed";
}

// The mail page's attachment is refused: the server's result text in a box
// over the mail page.
void AttachmentRefusalBoxOverTheMailPage(StorePageRoad& road)
{
    NPGUIWindow* mail = StorePageRoad::OpenPage(Lumora::PT_MAIL_HEART);
    ASSERT_NE(mail, nullptr);
    road.server.SetScript(Lumora::GameData::CMD_MAIL_ATTACH,
                          [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
                              reply.body->stRecvMailAttachRes.nResult = 14;
                          });
    Lumora::GameData::self->RequestGetMailAttach(1);
    ASSERT_TRUE(StorePageRoad::FramesUntil([&] { return StorePageRoad::BoxOver(mail) != nullptr; }))
        << "no box over the mail page";
    const std::string expected = Lumora::GetTranslation(Lumora::GameData::ErrorCodeText(14));
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(BoxProbe::Text(StorePageRoad::BoxOver(mail)), expected);
}

// The hearts' mail page, open, its list holding heart 7.
NPGUIWindow* OpenHeartMailWithHeartSeven()
{
    NPGUIWindow* mail = StorePageRoad::OpenPage(Lumora::PT_MAIL_HEART);
    if (mail == nullptr)
        return nullptr;
    CSProto::HeartRec heart{};
    heart.dwHeartID = 7;
    heart.ullTime = 100;
    Lumora::GameData::self->AddHeart(&heart);
    return mail;
}

// A heart is accepted: the box over the mail page says how many came, in
// the words for one.
void AcceptedHeartBoxOverTheMailPage(StorePageRoad& road)
{
    NPGUIWindow* mail = OpenHeartMailWithHeartSeven();
    ASSERT_NE(mail, nullptr);
    road.server.SetScript(Lumora::GameData::CMD_ACCEPT_HEART,
                          [](const FakeGameServer::Request& request, FakeGameServer::Reply& reply) {
                              reply.body->stAcceptHeartRes.dwValue2 = uint32_t(request.body->stAcceptHeartReq.value);
                              reply.body->stAcceptHeartRes.stHeartInfo.dwHeartNum = 1;
                          });
    Lumora::PlayerData::self->DealHeartInfo(CSProto::HeartInfo{});
    Lumora::GameData::self->RequestAcceptHeart(7);
    ASSERT_TRUE(StorePageRoad::FramesUntil([&] { return StorePageRoad::BoxOver(mail) != nullptr; }))
        << "no box over the mail page";
    const Lumora::MessageBoxUI* box = StorePageRoad::BoxOver(mail);
    EXPECT_EQ(BoxProbe::Title(box), Lumora::GetTranslation(77));
    // One heart came: its noun counts one.
    EXPECT_EQ(BoxProbe::Text(box), "You got 1 heart from your friends.");
    EXPECT_EQ(BoxProbe::Buttons(box), 1);
}

// A heart already gone is refused: the server's result text in a box over
// the mail page, and the heart leaves the list.
void GoneHeartRefusalBoxOverTheMailPage(StorePageRoad& road)
{
    NPGUIWindow* mail = OpenHeartMailWithHeartSeven();
    ASSERT_NE(mail, nullptr);
    road.server.SetScript(Lumora::GameData::CMD_ACCEPT_HEART,
                          [](const FakeGameServer::Request& request, FakeGameServer::Reply& reply) {
                              reply.body->stAcceptHeartRes.nResult = Lumora::GameData::RESULT_HEART_GONE;
                              reply.body->stAcceptHeartRes.dwValue2 = uint32_t(request.body->stAcceptHeartReq.value);
                          });
    Lumora::GameData::self->RequestAcceptHeart(7);
    ASSERT_TRUE(StorePageRoad::FramesUntil([&] { return StorePageRoad::BoxOver(mail) != nullptr; }))
        << "no box over the mail page";
    const std::string expected =
        Lumora::GetTranslation(Lumora::GameData::ErrorCodeText(Lumora::GameData::RESULT_HEART_GONE));
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(BoxProbe::Text(StorePageRoad::BoxOver(mail)), expected);
    EXPECT_EQ(Lumora::GameData::self->GetHeartDataByID(7), nullptr);
}

// The debug console's command is answered: the console page, made when it
// was not open, shows the reply.
void ConsoleShowsTheServersReply(StorePageRoad& road)
{
    ScopedSetting tester("debug.gmConsole", 1); // a tester's deployment
    Lumora::CmdLineManager::Create();
    road.server.SetScript(Lumora::CmdLineManager::CMD_GM, [](const FakeGameServer::Request&,
                                                              FakeGameServer::Reply& reply) {
        std::strncpy(reply.body->stGMCmdRes.szAnswer, "coins set", sizeof(reply.body->stGMCmdRes.szAnswer) - 1);
    });
    Lumora::CmdLineManager::self->ParseCmd("-gm addcoin 5");
    auto console = [] { return dynamic_cast<Lumora::GMUIImp*>(PanelCenter::self->GetPanel(Lumora::PT_GM, false)); };
    EXPECT_TRUE(StorePageRoad::FramesUntil([&] {
        return console() != nullptr && BoxProbe::LabelText(console()->m_pText_Label) == "coins set";
    })) << "the console shows no reply";
    Lumora::CmdLineManager::Destroy();
}

// The debug console's command is lost on the way: the console says so.
void ConsoleShowsAFailedCommand(StorePageRoad& road)
{
    ScopedSetting tester("debug.gmConsole", 1); // a tester's deployment
    Lumora::CmdLineManager::Create();
    road.server.CloseOnRequest(Lumora::CmdLineManager::CMD_GM);
    Lumora::CmdLineManager::self->ParseCmd("-gm addcoin 5");
    auto console = [] { return dynamic_cast<Lumora::GMUIImp*>(PanelCenter::self->GetPanel(Lumora::PT_GM, false)); };
    EXPECT_TRUE(StorePageRoad::FramesUntil(
        [&] { return console() != nullptr && BoxProbe::LabelText(console()->m_pText_Label) == "GM command failed"; },
        400))
        << "the console shows no failure";
    Lumora::CmdLineManager::Destroy();
}

// The information page while the registry has it (a page may go between
// frames); null otherwise.
Lumora::InformationUIImp* InformationPage()
{
    return dynamic_cast<Lumora::InformationUIImp*>(PanelCenter::self->GetPanel(Lumora::PT_INFORMATION, false));
}

// Following the card's player from his information page: once the server
// agrees, the follow button gives way to the followed mark.
void FollowedFromTheInformationPage(StorePageRoad&)
{
    ASSERT_NE(StorePageRoad::OpenPage<Lumora::InformationUIImp>(Lumora::PT_INFORMATION), nullptr);
    ASSERT_EQ(Lumora::FocusListData::self->ReqAddFocusData("F1"), 1);
    ASSERT_TRUE(StorePageRoad::FramesUntil(
        [] { return InformationPage() != nullptr && StorePageRoad::Shown(InformationPage()->m_pConcerned_Label); }))
        << "the followed mark never showed";
    EXPECT_FALSE(StorePageRoad::Shown(InformationPage()->m_pConcern_Button));
}

// Following refused: the follow button can be pressed again.
void FollowRefusedOnTheInformationPage(StorePageRoad& road)
{
    auto* card = StorePageRoad::OpenPage<Lumora::InformationUIImp>(Lumora::PT_INFORMATION);
    ASSERT_NE(card, nullptr);
    ASSERT_NE(card->m_pConcern_Button, nullptr);
    card->m_pConcern_Button->SetEnable(false); // as its press left it
    road.server.SetScript(Lumora::FocusListData::CMD_SET_FOCUS,
                          [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
                              reply.body->stSetFocusGroupMemberRes.value = 3;
                          });
    ASSERT_EQ(Lumora::FocusListData::self->ReqAddFocusData("F1"), 1);
    EXPECT_TRUE(StorePageRoad::FramesUntil(
        [] { return InformationPage() != nullptr && InformationPage()->m_pConcern_Button->m_bEnable; }))
        << "the follow button stayed disabled";
    ASSERT_NE(InformationPage(), nullptr);
    EXPECT_FALSE(StorePageRoad::Shown(InformationPage()->m_pConcerned_Label));
}

// The followed group was dissolved: the main menu tells the player in a box.
void DissolvedGroupTipOverTheMainMenu(StorePageRoad& road)
{
    NPGUIWindow* menu = StorePageRoad::OpenPage(Lumora::PT_SPLASH);
    ASSERT_NE(menu, nullptr);
    road.server.SetScript(Lumora::FriendListData::CMD_RANK_LIST,
                          [](const FakeGameServer::Request& request, FakeGameServer::Reply& reply) {
                              CSProto::GetRankListRes& res = reply.body->stGetRankListRes;
                              res.bValue1 = request.body->stGetRankListReq.bValue2;
                              res.bValue9 = Lumora::FocusListData::FOLLOW_DISMISSED;
                          });
    Lumora::FocusListData::self->RequestFocusList(1);
    ASSERT_TRUE(StorePageRoad::FramesUntil([&] { return StorePageRoad::BoxOver(menu) != nullptr; }))
        << "no tip over the main menu";
    EXPECT_EQ(BoxProbe::Buttons(StorePageRoad::BoxOver(menu)), 1);
}

// A new rank time: the main menu's ranking forgets the pause before it, so
// its cool-downs are counted from the new time.
void NewRankTimeClearsTheRankingsPauseTime(StorePageRoad&)
{
    Lumora::SplashUI wrapper;
    Vezaz::Event paused(Vezaz::EVENT_CATEGORY_ENTITY, Vezaz::EVENT_ENTITY_APP_PAUSED);
    wrapper.OnEvent(&paused);
    ASSERT_NE(Lumora::SplashUI::GetPauseTime(), 0u) << "the pause was not noted";
    Lumora::FriendListData::self->SetRankTime(1000);
    EXPECT_EQ(Lumora::SplashUI::GetPauseTime(), 0u);
}

// A large screen: the screen metrics ask the game, through the device
// queries it installed, for the large glyph atlases, 1024 pixels square.
void LargeScreenAsksForLargeGlyphAtlases(StorePageRoad&)
{
    const uint32_t width = NPFontTextureSys::FONT_TEXTURE_DEF_W, height = NPFontTextureSys::FONT_TEXTURE_DEF_H;
    Lumora::InitScreen(1920, 1280);
    EXPECT_EQ(NPFontTextureSys::FONT_TEXTURE_DEF_W, 1024u);
    EXPECT_EQ(NPFontTextureSys::FONT_TEXTURE_DEF_H, 1024u);
    NPFontTextureSys::SetDefaultFontTextureSize(width, height);
    Lumora::ResetScreenMetrics();
}

// The device's memory, as the platform measured it, is what the game's
// libraries are told (the combo voices and the board's art choose by it);
// before the platform has measured, the device has memory to spare.
void DeviceMemoryIsThePlatformsMeasure(StorePageRoad&)
{
    ASSERT_EQ(Lumora::System::self(), nullptr);
    EXPECT_EQ(Lumora::DeviceQueries::Get().MemoryLevel(), Lumora::DeviceQueries::HIGH_MEMORY_LEVEL);
    Lumora::System::Create();
    for (int megabytes : {100, 4096}) {
        Lumora::System::self()->SetMemoryLevel(megabytes);
        EXPECT_EQ(Lumora::DeviceQueries::Get().MemoryLevel(), megabytes < 300 ? 0 : 2) << megabytes;
    }
    Lumora::System::Destroy();
}

// A notice a panel has shown is told to the server by its id through the
// notice store the game installs; one the server keeps no status of is not.
void ShownNoticeIsToldToTheServer(StorePageRoad& road)
{
    CSProto::NoticeEntry notice{};
    notice.bNoticeType = Lumora::NoticeManager::NOTICE_NO_STATUS;
    notice.ullNoticeID = 76;
    Lumora::PanelData::Get().SendNoticeStatus(notice);
    notice.bNoticeType = Lumora::NoticeManager::NOTICE_ROLLING;
    notice.ullNoticeID = 77;
    Lumora::PanelData::Get().SendNoticeStatus(notice);
    FakeGameServer::Request request;
    ASSERT_TRUE(road.server.WaitForRequest(Lumora::NoticeManager::CMD_NOTICE_STATUS, &request));
    EXPECT_EQ(request.body->stSetNoticeStatusReq.value, 77u);
}

// The shared panels find an open page through the page registry the game
// installs; looking for a page that is not open does not make it.
void PanelsFindTheOpenPage(StorePageRoad&)
{
    EXPECT_EQ(Lumora::PanelData::Get().FindPanel(Lumora::PT_MAIL_HEART), nullptr);
    NPGUIWindow* mail = StorePageRoad::OpenPage(Lumora::PT_MAIL_HEART);
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(Lumora::PanelData::Get().FindPanel(Lumora::PT_MAIL_HEART), mail);
}

void PrintTo(const Road& road, std::ostream* out)
{
    *out << road.name;
}

const Road kRoads[] = {
    {"AchievementBannerOverTheResultPage", &AchievementBannerOverTheResultPage},
    {"AttachmentRefusalBoxOverTheMailPage", &AttachmentRefusalBoxOverTheMailPage},
    {"AcceptedHeartBoxOverTheMailPage", &AcceptedHeartBoxOverTheMailPage},
    {"GoneHeartRefusalBoxOverTheMailPage", &GoneHeartRefusalBoxOverTheMailPage},
    {"ConsoleShowsTheServersReply", &ConsoleShowsTheServersReply},
    {"ConsoleShowsAFailedCommand", &ConsoleShowsAFailedCommand},
    {"FollowedFromTheInformationPage", &FollowedFromTheInformationPage},
    {"FollowRefusedOnTheInformationPage", &FollowRefusedOnTheInformationPage},
    {"DissolvedGroupTipOverTheMainMenu", &DissolvedGroupTipOverTheMainMenu},
    {"NewRankTimeClearsTheRankingsPauseTime", &NewRankTimeClearsTheRankingsPauseTime},
    {"LargeScreenAsksForLargeGlyphAtlases", &LargeScreenAsksForLargeGlyphAtlases},
    {"DeviceMemoryIsThePlatformsMeasure", &DeviceMemoryIsThePlatformsMeasure},
    {"ShownNoticeIsToldToTheServer", &ShownNoticeIsToldToTheServer},
    {"PanelsFindTheOpenPage", &PanelsFindTheOpenPage},
};

} // namespace

TEST_P(StorePageRoad, ReachesWhatThePlayerSees)
{
    GetParam().walk(*this);
}

INSTANTIATE_TEST_SUITE_P(ThroughTheGamesPorts, StorePageRoad, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });
