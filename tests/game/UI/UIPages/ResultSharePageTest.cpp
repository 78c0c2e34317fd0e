#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BoxProbe.h"
#include "ConfigCenter.h"
#include "EventDefs.h"
#include "EventLedger.h"
#include "GameSocketService.h"
#include "GameEvents.h"
#include "GameHelper.h"
#include "KestrelPlatformUtil.h"
#include "LogReporter.h"
#include "LumoraAuthRecord.h"
#include "LumoraInterfaceImpl.h"
#include "LumoraPlatform.h"
#include "MenuPageFixture.h"
#include "NPGUIButton.h"
#include "NPGUIPictureCondition.h"
#include "NPSocketService.h"
#include "PairlinkUIBase.h"
#include "PairlinkUIResultScoreImp.h"
#include "RankItemVisual.h"
#include "TempDir.h"
#include "v3oFile.h"
#include "Event.h"

namespace {

using Lumora::PairlinkUIBase;
using Lumora::PairlinkUIResultScoreImp;

// What the platform layer hands back to the game: every share answer.
class ResultShareAnswers : public LumoraPlatformObserver
{
public:
    void OnLoginNotify(LoginRet&) override {}
    void OnShareNotify(ShareRet& ret) override { shares.push_back(ret); }
    void OnWakeupNotify(WakeupRet&) override {}
    std::vector<ShareRet> shares;
};

// The result page opened by a game's UI component for a player signed in
// through the chat product, sharing allowed; the platform layer's answers
// are recorded instead of reaching the game.
class ResultShare : public MenuPageFixture
{
protected:
    void SetUp() override
    {
        MenuPageFixture::SetUp();
        Lumora::LogReporter::Create();
        CSProto::CltPlayer record{};
        record.dwValue = 4; // may share
        Lumora::PlayerData::self->DealCltPlayer(record, false);
        LoginRet login;
        login.platform = 1;
        login.open_id = "me";
        Lumora::KestrelPlatformUtil::GetIns()->ApplyLogin(login);
        LumoraInterfaceImpl::destroyAllInstance();
        ASSERT_EQ(1, LumoraAuthRecord::SaveLoginRecord(login));
        LumoraPlatform::GetInstance().LumoraSetObserver(&answers);
    }
    void TearDown() override
    {
        BoxProbe::CloseAll();
        Lumora::PanelCenter::self->DelPanel(Lumora::PT_RESULT_SCORE);
        NPGUIDesktop::sInstance->ProcGUIMsg();
        LumoraPlatform::ResetInstance();
        LumoraInterfaceImpl::destroyAllInstance();
        LumoraAuthRecord::DeleteLoginRecord();
        Lumora::KestrelPlatformUtil::DestroyIns();
        Lumora::LogReporter::Destroy();
        MenuPageFixture::TearDown();
    }
    // The player signed in on that platform (2: the messaging product).
    static void SignInOn(int platform)
    {
        LoginRet login;
        login.platform = platform;
        login.open_id = "me";
        Lumora::KestrelPlatformUtil::GetIns()->ApplyLogin(login);
    }
    // The last game's record: it raised the ranking score (so the page
    // offers "btnSend"), and the mode's best score too when bestImproved.
    static void Record(bool bestImproved)
    {
        CSProto::SeasonScoreRes reply{};
        Lumora::GameData::self->SetGameScoreData(&reply, 1, 0, false, true, bestImproved, "", 0, 0, 0, 0);
    }
    // The component shows the page; its counts end and the player taps
    // "btnSend": the screenshot, then the share panel.
    PairlinkUIResultScoreImp* OpenSharePanel()
    {
        component.ShowResultScore();
        auto* page = dynamic_cast<PairlinkUIResultScoreImp*>(
            Lumora::PanelCenter::self->GetPanel(Lumora::PT_RESULT_SCORE, false));
        if (page == nullptr)
            return nullptr;
        Frames(2);
        Tap(page->m_pbtnSend);
        Frames(3);
        return page;
    }
    void Answer(int type, int flag)
    {
        ShareRet ret;
        ret.platform = 1;
        ret.flag = flag;
        Vezaz::Event event(Vezaz::EVENT_CATEGORY_ENTITY, type, type == Lumora::EVENT_SHARE_FAILED ? &ret
                                                                                                        : nullptr);
        component.OnEvent(&event);
    }
    static std::vector<std::string> BoxTexts()
    {
        std::vector<std::string> texts;
        for (Lumora::MessageBoxUI* box : BoxProbe::Open())
            texts.push_back(BoxProbe::Text(box));
        return texts;
    }

    PairlinkUIBase component;
    ResultShareAnswers answers;
};

// Each chat target sends the picture to its scene under the key of the
// game's outcome: the chat interface is reached (here it answers that the
// app is missing) and the log reporter holds the key.
TEST_P(ResultShare, ChatTargetsSendUnderTheOutcomesKey)
{
    const struct
    {
        bool bestImproved;
        bool moment;
        const char* key;
    } cases[] = {
        {false, false, PairlinkUIResultScoreImp::KEY_FRIEND_HIGH},
        {true, false, PairlinkUIResultScoreImp::KEY_FRIEND_BEST},
        {false, true, PairlinkUIResultScoreImp::KEY_MOMENT_HIGH},
        {true, true, PairlinkUIResultScoreImp::KEY_MOMENT_BEST},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        Record(c.bestImproved);
        answers.shares.clear();
        PairlinkUIResultScoreImp* page = OpenSharePanel();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(PageVisible(page->m_pShare_Panel));
        EXPECT_TRUE(PageVisible(page->m_pWatermark_Panel));
        EXPECT_FALSE(PageVisible(page->m_pMivoShareButton));
        Tap(c.moment ? page->m_pTesselMomentShareButton : page->m_pTesselShareButton);
        EXPECT_FALSE(PageVisible(page->m_pShare_Panel));
        EXPECT_FALSE(PageVisible(page->m_pWatermark_Panel));
        EXPECT_EQ(Lumora::LogReporter::self->GetCurShareKey(), c.key);
        ASSERT_EQ(answers.shares.size(), 1u);
        EXPECT_EQ(answers.shares[0].platform, 1);
        EXPECT_EQ(page->IsAwaitingMomentResult(), c.moment);
        Lumora::PanelCenter::self->DelPanel(Lumora::PT_RESULT_SCORE);
        NPGUIDesktop::sInstance->ProcGUIMsg();
    }
}

// Sharing not open to the player's account: "btnSend" says so once and
// then shows as unavailable, also on the next game's result page.
TEST_P(ResultShare, ClosedSharingIsSaidOnceThenSendShowsUnavailable)
{
    CSProto::CltPlayer record{}; // no sharing flag
    Lumora::PlayerData::self->DealCltPlayer(record, false);
    Record(false);
    PairlinkUIResultScoreImp* page = OpenSharePanel();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(PageVisible(page->m_pShare_Panel));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Lumora::GetTranslation(214)});
    EXPECT_FALSE(BoxTexts()[0].empty());
    EXPECT_FALSE(page->m_pbtnSend->m_bEnable);
    BoxProbe::CloseAll();
    Lumora::PanelCenter::self->DelPanel(Lumora::PT_RESULT_SCORE);
    NPGUIDesktop::sInstance->ProcGUIMsg();

    page = OpenSharePanel();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->m_pbtnSend->m_bEnable) << "the next result page";
    EXPECT_TRUE(BoxTexts().empty()) << "said once";
}

// The platform's answers reach the page through the component: a failure
// whose app is missing or too old says so (text 238), another failure only
// marks the moments share failed so it may be tried again; a success makes a
// second moments share show text 237 and send nothing.
TEST_P(ResultShare, AnswersSettleTheMomentsShare)
{
    Record(false);
    const struct
    {
        int flag;
        bool inviteError;
    } failures[] = {{PairlinkUIBase::SHARE_ERROR_NO_APP, true},
                    {PairlinkUIBase::SHARE_ERROR_NOT_SENT, true},
                    {4102, false}};
    PairlinkUIResultScoreImp* page = OpenSharePanel();
    ASSERT_NE(page, nullptr);
    for (const auto& c : failures) {
        SCOPED_TRACE(c.flag);
        Tap(page->m_pTesselMomentShareButton);
        ASSERT_TRUE(page->IsAwaitingMomentResult());
        Answer(Lumora::EVENT_SHARE_FAILED, c.flag);
        EXPECT_FALSE(page->IsAwaitingMomentResult());
        EXPECT_FALSE(page->IsMomentShared());
        if (c.inviteError)
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{Lumora::GetTranslation(238)});
        else
            EXPECT_TRUE(BoxTexts().empty());
        BoxProbe::CloseAll();
        Tap(page->m_pbtnSend);
        Frames(3);
    }
    answers.shares.clear();
    Tap(page->m_pTesselMomentShareButton);
    ASSERT_EQ(answers.shares.size(), 1u);
    Answer(Lumora::EVENT_SHARE_SUCCEEDED, 0);
    EXPECT_TRUE(page->IsMomentShared());
    // A late answer without a share waiting changes nothing.
    Answer(Lumora::EVENT_SHARE_FAILED, 4102);
    EXPECT_TRUE(page->IsMomentShared());
    Tap(page->m_pbtnSend);
    Frames(3);
    Tap(page->m_pTesselMomentShareButton);
    EXPECT_EQ(answers.shares.size(), 1u) << "nothing sent";
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Lumora::GetTranslation(237)});
    // The friend share is not limited.
    BoxProbe::CloseAll();
    Tap(page->m_pbtnSend);
    Frames(3);
    Tap(page->m_pTesselShareButton);
    EXPECT_EQ(answers.shares.size(), 2u);
}

// The invite error answers the platform's own codes for a messaging app
// missing or too old; its other failures (cancelled, no network) do not.
TEST_P(ResultShare, PlatformsAppMissingOrTooOldCodesShowTheInviteError)
{
    Record(false);
    const struct
    {
        int flag;
        bool inviteError;
    } failures[] = {{kFlagMivoNotInstalled, true},
                    {kFlagMivoNotSupported, true},
                    {kFlagMivoCancelled, false},
                    {kFlagMivoNoNetwork, false}};
    PairlinkUIResultScoreImp* page = OpenSharePanel();
    ASSERT_NE(page, nullptr);
    for (const auto& c : failures) {
        SCOPED_TRACE(c.flag);
        Tap(page->m_pTesselMomentShareButton);
        ASSERT_TRUE(page->IsAwaitingMomentResult());
        Answer(Lumora::EVENT_SHARE_FAILED, c.flag);
        EXPECT_EQ(BoxTexts().size(), c.inviteError ? 1u : 0u);
        if (c.inviteError)
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{Lumora::GetTranslation(238)});
        BoxProbe::CloseAll();
        Tap(page->m_pbtnSend);
        Frames(3);
    }
}

// The component acts on both of the platform's share answers, with or
// without a result page waiting: each is heard.
TEST_P(ResultShare, ShareAnswersAreHeard)
{
    for (int type : {Lumora::EVENT_SHARE_SUCCEEDED, Lumora::EVENT_SHARE_FAILED}) {
        Vezaz::EventLedger::Reset();
        Answer(type, PairlinkUIBase::SHARE_ERROR_NOT_SENT);
        EXPECT_EQ(Vezaz::EventLedger::Of(Vezaz::EVENT_CATEGORY_ENTITY, type).heard, 1u) << type;
    }
    Vezaz::EventLedger::Reset();
}

// A result page that another component opened is not this one's to answer.
TEST_P(ResultShare, AnswersOfAnotherComponentAreIgnored)
{
    Record(false);
    PairlinkUIResultScoreImp* page = OpenSharePanel();
    ASSERT_NE(page, nullptr);
    Tap(page->m_pTesselMomentShareButton);
    PairlinkUIBase other;
    ShareRet ret;
    ret.flag = PairlinkUIBase::SHARE_ERROR_NO_APP;
    Vezaz::Event event(Vezaz::EVENT_CATEGORY_ENTITY, Lumora::EVENT_SHARE_FAILED, &ret);
    other.OnEvent(&event);
    EXPECT_TRUE(page->IsAwaitingMomentResult());
    EXPECT_TRUE(BoxTexts().empty());
}

// An entity event other than a share's answer leaves the share waiting.
TEST_P(ResultShare, OtherEntityEventsAreNoShareAnswer)
{
    Record(false);
    PairlinkUIResultScoreImp* page = OpenSharePanel();
    ASSERT_NE(page, nullptr);
    Tap(page->m_pTesselMomentShareButton);
    ASSERT_TRUE(page->IsAwaitingMomentResult());
    Vezaz::Event event(Vezaz::EVENT_CATEGORY_ENTITY, Vezaz::EVENT_ENTITY_ANIMATION_END, nullptr);
    component.OnEvent(&event);
    EXPECT_TRUE(page->IsAwaitingMomentResult());
    EXPECT_FALSE(page->IsMomentShared());
}

// Signed in through the messaging product, the panel offers the messaging
// friend and the social space. The social-space share spends one of the
// day's allowance when the server accepts it (147 result 0: text 67);
// refused, it keeps the allowance (text 66); with none left it asks nothing
// of the server (text 236).
TEST_P(ResultShare, SocialSpaceShareAsksTheServerWithinTheAllowance)
{
    SignInOn(2);
    uint32_t answer = 0;
    server.SetScript(PairlinkUIResultScoreImp::CMD_ARBOR_SHARE,
                     [&answer](const FakeGameServer::Request&, FakeGameServer::Reply& r) {
                         r.body->stArborShareRes.value = answer;
                     });
    const struct
    {
        int allowance;
        bool bestImproved;
        uint32_t answer;
        int text;
        int allowanceAfter;
    } cases[] = {
        {0, false, 0, PairlinkUIResultScoreImp::TEXT_NO_SHARE_LEFT, 0},
        {2, false, 0, PairlinkUIResultScoreImp::TEXT_SHARE_DONE, 1},
        {2, true, 0, PairlinkUIResultScoreImp::TEXT_SHARE_DONE, 1},
        {2, false, 1, PairlinkUIResultScoreImp::TEXT_SHARE_FAILED, 2},
    };
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.allowance * 100 + int(c.answer) * 10 + int(c.bestImproved));
        Lumora::PlayerData::self->SetArborShareCount(c.allowance);
        answer = c.answer;
        Record(c.bestImproved);
        PairlinkUIResultScoreImp* page = OpenSharePanel();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(PageVisible(page->m_pShare_Panel));
        EXPECT_TRUE(PageVisible(page->m_pMivoShareButton));
        EXPECT_TRUE(PageVisible(page->m_pArborShareButton));
        EXPECT_FALSE(PageVisible(page->m_pTesselShareButton));
        Tap(page->m_pArborShareButton);
        EXPECT_FALSE(PageVisible(page->m_pShare_Panel));
        if (c.allowance > 0) {
            // The confirmation box, then the request.
            std::vector<Lumora::MessageBoxUI*> boxes = BoxProbe::Open();
            ASSERT_EQ(boxes.size(), 1u);
            // The box shows the message that will be shared: the score
            // text (225), or the best-score text (235).
            std::string shownTitle;
            std::string shown;
            Lumora::GameData::self->GetCurrentShowScoreMessage(shownTitle, shown, c.bestImproved ? 2 : 0);
            EXPECT_FALSE(shown.empty());
            EXPECT_EQ(BoxProbe::LabelText(boxes[0]->m_pEnWeek_Label), shown);
            ASSERT_TRUE(BoxProbe::Press(boxes[0], Lumora::MessageBoxUI::RESULT_CONFIRM));
            ++sent;
            ASSERT_TRUE(Pump([] { return BoxProbe::Open().size() == 1; }));
            const std::vector<FakeGameServer::Request> requests = RequestsOf(PairlinkUIResultScoreImp::CMD_ARBOR_SHARE);
            ASSERT_EQ(requests.size(), sent);
            ASSERT_TRUE(requests.back().body);
            const CSProto::ArborShareReq& request = requests.back().body->stArborShareReq;
            EXPECT_EQ(request.wValue, c.bestImproved ? PairlinkUIResultScoreImp::ARBOR_SHARE_BEST
                                                     : PairlinkUIResultScoreImp::ARBOR_SHARE_HIGH);
            std::string title;
            std::string text;
            Lumora::GameData::self->GetCurrentShowScoreMessage(title, text, request.wValue);
            EXPECT_EQ(std::string(request.szText), text);
        }
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{Lumora::GetTranslation(static_cast<unsigned long>(c.text))});
        EXPECT_EQ(Lumora::PlayerData::self->GetArborShareCount(), c.allowanceAfter);
        EXPECT_EQ(RequestsOf(PairlinkUIResultScoreImp::CMD_ARBOR_SHARE).size(), sent);
        BoxProbe::CloseAll();
        Lumora::PanelCenter::self->DelPanel(Lumora::PT_RESULT_SCORE);
        NPGUIDesktop::sInstance->ProcGUIMsg();
    }
}

// The social-space confirmation cancelled asks nothing of the server and
// keeps the day's allowance.
TEST_P(ResultShare, SocialSpaceShareCancelledAsksNothing)
{
    SignInOn(2);
    Lumora::PlayerData::self->SetArborShareCount(2);
    Record(false);
    PairlinkUIResultScoreImp* page = OpenSharePanel();
    ASSERT_NE(page, nullptr);
    Tap(page->m_pArborShareButton);
    ASSERT_TRUE(BoxProbe::Press(Lumora::MessageBoxUI::RESULT_CANCEL));
    PumpFor(50);
    EXPECT_TRUE(RequestsOf(PairlinkUIResultScoreImp::CMD_ARBOR_SHARE).empty());
    EXPECT_TRUE(BoxProbe::Open().empty());
    EXPECT_EQ(Lumora::PlayerData::self->GetArborShareCount(), 2);
}

// The result page going away takes its social-space share with it, even
// the first request of a service that has not logged in yet (number 1, the
// login it sets going is number 2): once logged in, no share goes out for a
// page that has gone.
TEST_P(ResultShare, AClosedPageWithdrawsItsShareEvenTheServicesFirst)
{
    SignInOn(2);
    Lumora::PlayerData::self->SetArborShareCount(2);
    Record(false);
    PairlinkUIResultScoreImp* page = OpenSharePanel();
    ASSERT_NE(page, nullptr);
    GameSocketService::DestroyInstance(); // a new service, not logged in
    service = GameSocketService::GetInstance();
    service->SetHostInfoVec({NPHostInfo("127.0.0.1", server.Port(), 5)});
    const size_t before = RequestsOf(PairlinkUIResultScoreImp::CMD_ARBOR_SHARE).size();
    Tap(page->m_pArborShareButton);
    ASSERT_TRUE(BoxProbe::Press(Lumora::MessageBoxUI::RESULT_CONFIRM));
    ASSERT_EQ(service->GetRequestCount(), 2u);
    Lumora::PanelCenter::self->DelPanel(Lumora::PT_RESULT_SCORE);
    NPGUIDesktop::sInstance->ProcGUIMsg();
    ASSERT_TRUE(Pump([this] { return service->GetLoginState() == NPSocketService::LOGIN_AUTHENTICATED; }));
    PumpFor(50);
    EXPECT_EQ(RequestsOf(PairlinkUIResultScoreImp::CMD_ARBOR_SHARE).size(), before);
}

// A social-space share the server never answers ends in the request
// layer's time-out: the failed text, and the day's allowance kept.
TEST_P(ResultShare, SocialSpaceShareUnansweredShowsTheFailedText)
{
    SignInOn(2);
    double now = 1000.0;
    service->SetClock([&now] { return now; });
    server.SetScript(PairlinkUIResultScoreImp::CMD_ARBOR_SHARE,
                     [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) { reply.send = false; });
    Lumora::PlayerData::self->SetArborShareCount(2);
    Record(false);
    PairlinkUIResultScoreImp* page = OpenSharePanel();
    ASSERT_NE(page, nullptr);
    Tap(page->m_pArborShareButton);
    ASSERT_TRUE(BoxProbe::Press(Lumora::MessageBoxUI::RESULT_CONFIRM));
    ASSERT_TRUE(server.WaitForRequest(PairlinkUIResultScoreImp::CMD_ARBOR_SHARE, nullptr));
    PumpFor(50);
    EXPECT_TRUE(BoxProbe::Open().empty()) << "no box while the request waits";
    now += NPSocketService::REQUEST_TIMEOUT + 1.0;
    ASSERT_TRUE(Pump([] { return !BoxProbe::Open().empty(); }));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Lumora::GetTranslation(
                              static_cast<unsigned long>(PairlinkUIResultScoreImp::TEXT_SHARE_FAILED))});
    EXPECT_EQ(Lumora::PlayerData::self->GetArborShareCount(), 2);
    EXPECT_EQ(RequestsOf(PairlinkUIResultScoreImp::CMD_ARBOR_SHARE).size(), 1u);
}

// The messaging friend gets share message 3's picture when the game raised
// the best score, message 2's otherwise: the messaging interface is reached
// (here it answers that the app is missing) and the log reporter holds the
// friend key. Without the share table's picture nothing is sent.
TEST_P(ResultShare, MessagingFriendShareSendsTheOutcomesPicture)
{
    SignInOn(2);
    Record(false);
    PairlinkUIResultScoreImp* page = OpenSharePanel();
    ASSERT_NE(page, nullptr);
    Tap(page->m_pMivoShareButton);
    EXPECT_TRUE(answers.shares.empty()) << "no share table, no picture: nothing sent";
    Lumora::PanelCenter::self->DelPanel(Lumora::PT_RESULT_SCORE);
    NPGUIDesktop::sInstance->ProcGUIMsg();

    Lumora::ConfigCenter::Create();
    Lumora::ConfigCenter::self->Init();
    Lumora::ConfigCenter::self->LoadShareConfig(2);
    for (const bool best : {false, true}) {
        SCOPED_TRACE(best);
        answers.shares.clear();
        Lumora::LogReporter::self->SetCurShareKey("");
        Record(best);
        page = OpenSharePanel();
        ASSERT_NE(page, nullptr);
        Tap(page->m_pMivoShareButton);
        EXPECT_FALSE(PageVisible(page->m_pShare_Panel));
        ASSERT_EQ(answers.shares.size(), 1u);
        EXPECT_EQ(answers.shares[0].platform, 2);
        EXPECT_EQ(Lumora::LogReporter::self->GetCurShareKey(),
                  best ? PairlinkUIResultScoreImp::KEY_FRIEND_BEST : PairlinkUIResultScoreImp::KEY_FRIEND_HIGH);
        Lumora::PanelCenter::self->DelPanel(Lumora::PT_RESULT_SCORE);
        NPGUIDesktop::sInstance->ProcGUIMsg();
    }
    Lumora::ConfigCenter::Destroy();
}

// The watermark that "btnSend" lays over the score card for the picture
// says whose score it is and of which mode: the player's name, and the
// quick game's mark (mode 1) or the endless game's.
TEST_P(ResultShare, SendsWatermarkNamesThePlayerAndTheMode)
{
    Lumora::PlayerData::self->SetPlayerName("Mira");
    const struct
    {
        int8_t mode;
        uint32_t mark;
    } cases[] = {{1, 0u}, {2, 1u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        CSProto::SeasonScoreRes reply{};
        Lumora::GameData::self->SetGameScoreData(&reply, c.mode, 0, false, true, false, "", 0, 0, 0, 0);
        PairlinkUIResultScoreImp* page = OpenSharePanel();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(PageVisible(page->m_pWatermark_Panel));
        ASSERT_NE(page->m_pName_Label, nullptr);
        EXPECT_EQ(page->m_pName_Label->GetTextA(), "Mira");
        ASSERT_NE(page->m_pMode_PictureCondition, nullptr);
        EXPECT_EQ(page->m_pMode_PictureCondition->GetIndex(), c.mark);
        Lumora::PanelCenter::self->DelPanel(Lumora::PT_RESULT_SCORE);
        NPGUIDesktop::sInstance->ProcGUIMsg();
    }
}

// The ranking's invite sends share message 0's picture to the messaging
// friends under the invite key; a picture that came empty (an update's copy
// without a byte) sends nothing.
TEST_P(ResultShare, RankingInviteSendsItsPictureButNotAnEmptyOne)
{
    SignInOn(2);
    Lumora::ConfigCenter::Create();
    Lumora::ConfigCenter::self->Init();
    Lumora::ConfigCenter::self->LoadShareConfig(2);
    const std::string updates = TestUserDir() + V3O_UPGRADE_DIR;
    struct Drop
    {
        std::string list;
        ~Drop()
        {
            std::remove(list.c_str());
            v3oFileReloadUpdateList();
            Lumora::ConfigCenter::Destroy();
        }
    } drop{updates + "Upgrade.list"};
    const std::string picture = Lumora::ConfigCenter::self->GetShareMsg(0).picture;
    ASSERT_FALSE(picture.empty());
    const auto write = [](const std::string& path, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    };
    const struct
    {
        const char* name;
        bool emptied;
        size_t sent;
    } cases[] = {{"shipped", false, 1}, {"emptied by an update", true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.emptied) {
            write(updates + picture, "");
            write(drop.list, picture + "\n");
            v3oFileReloadUpdateList();
        }
        answers.shares.clear();
        Lumora::LogReporter::self->SetCurShareKey("");
        Lumora::RankItemVisual::SendInvitation();
        ASSERT_EQ(answers.shares.size(), c.sent);
        if (c.sent != 0)
            EXPECT_EQ(answers.shares[0].platform, 2);
        EXPECT_EQ(Lumora::LogReporter::self->GetCurShareKey(), c.sent != 0 ? "MSG_INVITE" : "");
    }
}

INSTANTIATE_TEST_SUITE_P(XmlAndBinary, ResultShare, ::testing::Bool());

} // namespace
