#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BoxProbe.h"
#include "Debug.h"

#include "Event.h"
#include "EventDefs.h"
#include "FakeGameServer.h"
#include "FrameworkFixture.h"
#include "GameData.h"
#include "GameEvents.h"
#include "GameFixture.h"
#include "GameHelper.h"
#include "HudShell.h"
#include "GameServiceLogin.h"
#include "ItemData.h"
#include "NetworkState.h"
#include "PairlinkAI.h"
#include "PairlinkConfig.h"
#include "PairlinkEUI.h"
#include "PairlinkModeConfig.h"
#include "PairlinkQuick.h"
#include "PairlinkUI.h"
#include "PairlinkUIEImp.h"
#include "PairlinkUIImp.h"
#include "NPGUIDesktop.h"
#include "NPGUILabel.h"
#include "RecordingHeadUp.h"
#include "NPGUIButton.h"
#include "NPGUIPictureCondition.h"
#include "TopTenUIImp.h"
#include "TutorialUIImp.h"
#include "PanelCenter.h"
#include "PlayerData.h"
#include "ResultMessages.h"
#include "TextFormat.h"
#include "TimerManager.h"
#include "WaitingUIImp.h"

namespace {

using Lumora::PairlinkAI;
using Lumora::PlayerData;
using Loader = Lumora::LumoraLoader;

constexpr float kDt = 1.0f / 32.0f;
constexpr char kGame[] = "ResultGame";
constexpr char kEndlessGame[] = "ResultEndlessGame";
constexpr char kQuickGame[] = "ResultQuickGame"; // the quick rules themselves
constexpr char kEndlessRulesGame[] = "ResultEndlessRulesGame"; // the endless rules themselves

// Rules whose mode counters a test sets, recording the page events that
// reach them.
class ResultRules : public PairlinkAI
{
public:
    static inline const Vezaz::RTTI sRTTI{"ResultRules", &PairlinkAI::sRTTI};
    const Vezaz::RTTI* GetRTTI() const override { return &sRTTI; }
    std::unique_ptr<Vezaz::Component> Clone() const override { return std::make_unique<ResultRules>(); }
    ModeResult GetModeResult() const override { return modeResult; }
    void OnEvent(Vezaz::Event* event) override
    {
        if (event != nullptr && event->category == Vezaz::EVENT_CATEGORY_GAME)
            gameEvents.push_back(event->type);
        PairlinkAI::OnEvent(event);
    }

    // A finished game, as a mode's final result leaves it.
    void Finish(int mode, int score, int maxCombo)
    {
        m_iMode = mode;
        m_iScore = m_iFinalScore = score;
        m_iMaxCombo = m_iFinalMaxCombo = maxCombo;
        m_iState = STATE_LOST;
    }
    void SetTimes(float totalSeconds, int64_t firstComboMillis)
    {
        m_fTotalTime = totalSeconds;
        m_iFirstComboTime = firstComboMillis;
    }
    void SetGrades(uint16_t a, uint16_t b, uint16_t c)
    {
        m_usGrade1 = a;
        m_usGrade2 = b;
        m_usGrade3 = c;
    }
    void SetCombos(const std::vector<int>& combos) { m_CoinInfo.combos = combos; }
    // A game as the pause menu's quit or its end leave it: its running
    // score, and a final score only when the end has come.
    void Quit(int running, int finalScore)
    {
        m_iScore = running;
        m_iFinalScore = finalScore;
        m_iState = STATE_PLAY;
    }
    void SetSpecialsTapped(int n) { m_iSpecialsTapped = n; }

    ModeResult modeResult;
    std::vector<int> gameEvents;
};

// A game entity (rules and head-up) of the real game, with the game socket
// service logged in to the fake game server.
class PairlinkResult : public GameTest::GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        NetworkState::ForceType(NETWORK_WIFI);
        Entities().AddComponentPrototype(std::make_unique<ResultRules>());
        Entities().AddComponentPrototype(std::make_unique<RecordingQuickHeadUp>());
        Entities().AddComponentPrototype(std::make_unique<RecordingEndlessHeadUp>());
        FrameworkTest::AddTemplates(FrameworkTest::TemplateXml(
            {{kGame, {"<ClassName>ResultRules</ClassName>", "<ClassName>RecordingQuickHeadUp</ClassName>"}},
             {kEndlessGame, {"<ClassName>ResultRules</ClassName>", "<ClassName>RecordingEndlessHeadUp</ClassName>"}},
             {kQuickGame, {"<ClassName>PairlinkAIQuickMode</ClassName>", "<ClassName>RecordingQuickHeadUp</ClassName>"}},
             {kEndlessRulesGame,
              {"<ClassName>PairlinkAIEndlessMode</ClassName>", "<ClassName>RecordingEndlessHeadUp</ClassName>"}}}));
        ASSERT_TRUE(server.Start());
        service = GameServiceLogin::LogIn(server, requestBase);
        ASSERT_NE(service, nullptr);
        Player().SetLogin(true);
        // The login screen's stand-in plays offline; these games are online.
        Lumora::PairlinkConfig::self->SetOffline(false);
    }
    void TearDown() override
    {
        Lumora::PairlinkConfig::self->SetOffline(false);
        GameServiceLogin::LogOut();
        server.Stop();
        NetworkState::Reset();
        GameFixture::TearDown();
    }

    static PlayerData& Player() { return *PlayerData::self; }

    // A finished game of the mode: its entity, rules and head-up.
    ResultRules& NewGame(int mode = Lumora::PAIRLINK_MODE_QUICK, int score = 1234, int maxCombo = 17)
    {
        const char* name = mode == Lumora::PAIRLINK_MODE_ENDLESS ? kEndlessGame : kGame;
        Vezaz::Entity* entity = Entities().CreateEntity(name, name);
        EXPECT_NE(entity, nullptr);
        m_uGame = entity->id;
        auto* rules = dynamic_cast<ResultRules*>(entity->GetComponent(Vezaz::AIComponent::FAMILY));
        rules->Finish(mode, score, maxCombo);
        return *rules;
    }
    ResultRules* Rules() const { return Find<ResultRules>(Vezaz::AIComponent::FAMILY); }
    HeadUpRecord* HeadUp() const { return Find<HeadUpRecord>(Vezaz::GUIComponent::FAMILY); }
    template <class T>
    T* Find(const char* family) const
    {
        Vezaz::Entity* entity = Entities().GetEntity(m_uGame);
        return entity != nullptr && !entity->IsDead() ? dynamic_cast<T*>(entity->GetComponent(family)) : nullptr;
    }

    // The 125 reply of every 124 request.
    void ReplyWith(uint16_t result, const std::string& text = std::string())
    {
        server.SetScript(PairlinkAI::CMD_SEASON_SCORE,
                         [result, text](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
                             CSProto::SeasonScoreRes& res = reply.body->stSeasonScoreRes;
                             res.nResult = result;
                             res.wLevel = 3;
                             res.stQuickPlayInfo.dwScore = 1234;
                             res.stQuickPlayInfo.dwBestScore = 5000;
                             res.stEndlessInfo.dwScore = 900;
                             std::strncpy(res.szMessage, text.c_str(), sizeof(res.szMessage) - 1);
                         });
    }
    // The decoded 124 the server received.
    CSProto::SeasonScoreReq WaitForResult()
    {
        FakeGameServer::Request request;
        EXPECT_TRUE(server.WaitForRequest(PairlinkAI::CMD_SEASON_SCORE, &request));
        EXPECT_EQ(request.decodeResult, 0);
        return request.body != nullptr ? request.body->stSeasonScoreReq : CSProto::SeasonScoreReq{};
    }
    int RequestCount(uint16_t cmd) const
    {
        int count = 0;
        std::vector<FakeGameServer::Request> requests = server.Requests();
        for (size_t i = requestBase; i < requests.size(); ++i)
            count += requests[i].head.wCmd == cmd;
        return count;
    }
    // Socket and timer updates until done() holds.
    static bool Pump(const std::function<bool()>& done, int timeoutMs = 5000)
    {
        return GameServiceLogin::Pump(
            [&] {
                Lumora::TimerManager::self->Update(kDt);
                // The head-up page's animations run with the frames.
                if (NPGUIDesktop::sInstance != nullptr)
                    NPGUIDesktop::sInstance->Update(kDt);
                return done();
            },
            timeoutMs);
    }
    static void PumpFor(int ms)
    {
        Pump([] { return false; }, ms);
    }
    static void SendEvent(PairlinkAI& rules, int type)
    {
        Vezaz::Event event(Vezaz::EVENT_CATEGORY_GAME, type);
        rules.OnEvent(&event);
    }
    // The open box, when exactly one is open.
    static Lumora::MessageBoxUI* LastBox() { return BoxProbe::Only(); }
    bool WithGui() const override { return true; }
    static std::string Text(int id) { return Lumora::GetTranslation(static_cast<unsigned long>(id), 0); }
    // The waiting page's message while it shows one, else "".
    static std::string WaitingMessage()
    {
        auto* waiting = dynamic_cast<Lumora::WaitingUIImp*>(Lumora::PanelCenter::self->GetPanel(15, false));
        if (waiting == nullptr || !waiting->m_bVisible || waiting->m_pMessage_Panel == nullptr ||
            !waiting->m_pMessage_Panel->m_bVisible || waiting->m_pMessage_LabelLabel == nullptr)
            return std::string();
        return waiting->m_pMessage_LabelLabel->GetTextA();
    }
    int PendingScreen() const { return Loader().GetPendingScreen(); }

    FakeGameServer server;
    GameSocketService* service = nullptr;
    size_t requestBase = 0;
    unsigned int m_uGame = 0;
};

TEST_F(PairlinkResult, QuickRequestCarriesTheStatisticsWithTheListsCapped)
{
    ResultRules& rules = NewGame(Lumora::PAIRLINK_MODE_QUICK, 4321, 23);
    for (int i = 0; i < 60; ++i)
        rules.modeResult.stages.push_back({20 + i % 5, 4 + i % 3, i % 7, 30 + i % 9});
    rules.modeResult.bombsOrMagnets = 3;
    rules.modeResult.kills = 300;
    rules.SetSpecialsTapped(2);
    rules.SetGrades(5, 6, 7);
    Lumora::SafeCheckInfo& stats = Lumora::GameData::self->GetSafeCheckInfo();
    stats.m_iDoublePlaced = 4;
    stats.m_iDoubleRemoved = 300; // beyond a byte: sent as 255
    stats.m_iDoubleBonusScore = 120;
    for (int i = 0; i < 55; ++i)
        stats.UseAttachBomb(i + 1, 0, 2);

    rules.WaitForSpendsThenResult();
    const CSProto::SeasonScoreReq request = WaitForResult();

    EXPECT_EQ(request.bMode, 0);
    EXPECT_EQ(request.bValue1, 0);
    EXPECT_EQ(request.wValue2, 23);
    EXPECT_EQ(request.dwValue4, 4321u);
    EXPECT_EQ(request.stBlockData.bValue1, 4);
    EXPECT_EQ(request.stBlockData.bValue2, 255);
    EXPECT_EQ(request.stBlockData.dwValue3, 120u);
    const CSProto::QuickSpecialData& quick = request.stSpecialData.stQuick;
    ASSERT_EQ(quick.bCount, PairlinkAI::MAX_RESULT_STAGES);
    ASSERT_EQ(quick.stMapData.bCount, PairlinkAI::MAX_RESULT_STAGES);
    EXPECT_EQ(quick.abList1[49], 20 + 49 % 5);
    EXPECT_EQ(quick.abList2[49], 4 + 49 % 3);
    EXPECT_EQ(quick.stMapData.abList1[49], 49 % 7);
    EXPECT_EQ(quick.stMapData.abList2[49], 30 + 49 % 9);
    EXPECT_EQ(quick.bValue1, 3);
    EXPECT_EQ(quick.bValue2, 2);
    EXPECT_EQ(quick.wValue4, 300);
    EXPECT_EQ(quick.astBombUse[0].bValue1, 2);
    EXPECT_EQ(quick.astBombUse[0].bValue2, 1);
    EXPECT_EQ(quick.astBombUse[49].bValue2, 50);
    EXPECT_EQ(request.wValue5, 5);
    EXPECT_EQ(request.wValue6, 6);
    EXPECT_EQ(request.wValue7, 7);
}

TEST_F(PairlinkResult, EndlessPlayTimeIsSentInWholeSecondsCapped)
{
    struct Case
    {
        float seconds;
        uint16_t sent;
    };
    const Case cases[] = {{0.9f, 0}, {61.75f, 61}, {999.5f, 999}, {1500.0f, 1500}, {70000.0f, 65535}};
    for (const Case& c : cases) {
        ResultRules& rules = NewGame(Lumora::PAIRLINK_MODE_ENDLESS);
        rules.SetTimes(c.seconds, 2500);
        rules.modeResult.stageOrFever = 2;
        rules.modeResult.bombsOrMagnets = 3;
        rules.WaitForSpendsThenResult();
        const CSProto::SeasonScoreReq request = WaitForResult();
        EXPECT_EQ(request.bMode, 1);
        const CSProto::EndlessSpecialData& endless = request.stSpecialData.stEndless;
        EXPECT_EQ(endless.wValue6, c.sent) << c.seconds;
        EXPECT_EQ(endless.bValue5, 2); // first combo, seconds
        EXPECT_EQ(endless.bValue1, 2);
        EXPECT_EQ(endless.bValue3, 3);
        Entities().RemoveEntity(m_uGame);
    }
}

TEST_F(PairlinkResult, GuestSendsNothingAndLandsOnTheLoginScreen)
{
    Player().SetGuest(true);
    ResultRules& rules = NewGame();
    rules.WaitForSpendsThenResult();
    SendEvent(rules, Lumora::EVENT_SHOW_RESULT);
    PumpFor(100);
    EXPECT_EQ(RequestCount(PairlinkAI::CMD_SEASON_SCORE), 0);
    EXPECT_EQ(PendingScreen(), Loader::LT_LoginAfter);
    // The login page tells the guest his score, once.
    EXPECT_EQ(Player().TakeGuestScore(), 1234);
    EXPECT_EQ(Player().TakeGuestScore(), -1);
}

// The login page tells a guest what he scored: the final score when his game
// ran to its end (the magnets left are credited to it after the running
// score is put back), the running score when he quit before the end (the
// pause menu's quit shows a guest's result at once).
TEST_F(PairlinkResult, GuestIsToldHisFinalScoreOrHisRunningOneWhenHeQuit)
{
    Player().SetGuest(true);
    const struct
    {
        const char* name;
        bool quit;
        int running;
        int finalScore;
        int told;
    } cases[] = {
        {"ran to its end", false, 1234, 1234, 1234},
        {"the magnets credited after the end", false, 1234, 1500, 1500},
        {"quit before the end", true, 560, 0, 560},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResultRules& rules = NewGame();
        rules.Quit(c.running, c.finalScore);
        if (c.quit)
            Lumora::HudShell::Get().ShowResult(Entities().GetEntity(m_uGame));
        else
            SendEvent(rules, Lumora::EVENT_SHOW_RESULT);
        EXPECT_EQ(PendingScreen(), Loader::LT_LoginAfter);
        EXPECT_EQ(Player().TakeGuestScore(), c.told);
    }
    EXPECT_EQ(RequestCount(PairlinkAI::CMD_SEASON_SCORE), 0);
}

TEST_F(PairlinkResult, OfflineShowsTheResultWithoutARequest)
{
    Lumora::PairlinkConfig::self->SetOffline(true);
    ResultRules& rules = NewGame();
    rules.WaitForSpendsThenResult();
    ASSERT_NE(HeadUp(), nullptr);
    EXPECT_TRUE(HeadUp()->Called("ShowResultScore"));
    // The result page is left: no rank change, no level-up record.
    ASSERT_TRUE(Pump(&LeaveResultPage));
    ASSERT_TRUE(Pump([&] { return PendingScreen() == Loader::LT_Splash; }));
    EXPECT_EQ(RequestCount(PairlinkAI::CMD_SEASON_SCORE), 0);
}

// The show-score page, once left, leads on as the rank change does: with no
// level-up to show, to the splash screen.
TEST_F(PairlinkResult, ShowScorePageLeftLeadsToTheSplashScreen)
{
    Lumora::PairlinkConfig::self->SetOffline(true);
    ResultRules& rules = NewGame();
    rules.WaitForSpendsThenResult();
    SendEvent(rules, Lumora::EVENT_TO_SHOW_SCORE);
    ASSERT_NE(PendingScreen(), Loader::LT_Splash);
    SendEvent(rules, Lumora::EVENT_SHOW_SCORE_LEFT);
    ASSERT_TRUE(Pump([&] { return PendingScreen() == Loader::LT_Splash; }));
}

// The modes' final result and a later quit through the pause menu lead to
// one request; its answer is shown in state 8.
TEST_F(PairlinkResult, ResultIsRequestedOnceAGame)
{
    ReplyWith(0);
    ResultRules& rules = NewGame();
    rules.RequestResultOnce();
    rules.RequestResultOnce();
    EXPECT_TRUE(rules.IsResultRequested());
    rules.ExitToResult();
    EXPECT_EQ(rules.GetState(), PairlinkAI::STATE_RESULT);
    ASSERT_TRUE(Pump([&] { return HeadUp()->Called("ShowResultScore"); }));
    PumpFor(200);
    EXPECT_EQ(RequestCount(PairlinkAI::CMD_SEASON_SCORE), 1);
}

// Offline the modes' result is held, as an answer would be, until the end
// animations reach state 8; nothing is sent.
TEST_F(PairlinkResult, OfflineFinalResultWaitsForTheEndAnimations)
{
    Lumora::PairlinkConfig::self->SetOffline(true);
    ResultRules& rules = NewGame();
    rules.RequestResultOnce();
    EXPECT_TRUE(rules.IsResultArrived());
    EXPECT_FALSE(HeadUp()->Called("ShowResultScore"));
    SendEvent(rules, Lumora::EVENT_SHOW_RESULT);
    EXPECT_TRUE(HeadUp()->Called("ShowResultScore"));
    ASSERT_TRUE(Pump(&LeaveResultPage));
    ASSERT_TRUE(Pump([&] { return PendingScreen() == Loader::LT_Splash; }));
    EXPECT_EQ(RequestCount(PairlinkAI::CMD_SEASON_SCORE), 0);
}

TEST_F(PairlinkResult, AnswerBeforeStateEightIsHeldUntilTheEndAnimations)
{
    ReplyWith(0);
    ResultRules& rules = NewGame();
    rules.WaitForSpendsThenResult();
    ASSERT_TRUE(Pump([&] { return rules.IsResultArrived(); }));
    EXPECT_FALSE(HeadUp()->Called("ShowResultScore"));
    EXPECT_EQ(Player().GetScoreQuickMode(), 1234);

    SendEvent(rules, Lumora::EVENT_SHOW_RESULT);
    EXPECT_EQ(rules.GetState(), PairlinkAI::STATE_RESULT);
    EXPECT_TRUE(HeadUp()->Called("ShowResultScore"));
    // The result page is left (6, 37): no rank change, no level-up record.
    ASSERT_TRUE(Pump(&LeaveResultPage));
    ASSERT_TRUE(Pump([&] { return PendingScreen() == Loader::LT_Splash; }));
}

TEST_F(PairlinkResult, AnswerInStateEightShowsTheResultAtOnce)
{
    server.SetReplyDelay(std::chrono::milliseconds(100));
    ReplyWith(0);
    ResultRules& rules = NewGame();
    rules.WaitForSpendsThenResult();
    SendEvent(rules, Lumora::EVENT_SHOW_RESULT);
    EXPECT_FALSE(HeadUp()->Called("ShowResultScore"));
    ASSERT_TRUE(Pump([&] { return HeadUp() != nullptr && HeadUp()->Called("ShowResultScore"); }));
    EXPECT_EQ(Lumora::GameData::self->GetGameScoreData().mode, 1);
}

TEST_F(PairlinkResult, InvalidScoreShowsTheServersTextThenTheSplashScreen)
{
    ReplyWith(PairlinkAI::RESULT_INVALID_SCORE, "too fast");
    ResultRules& rules = NewGame();
    SendEvent(rules, Lumora::EVENT_SHOW_RESULT);
    rules.WaitForSpendsThenResult();
    ASSERT_TRUE(Pump([] { return LastBox() != nullptr; }));
    EXPECT_EQ(BoxProbe::Title(LastBox()), Text(533));
    EXPECT_EQ(BoxProbe::Text(LastBox()), "too fast");
    EXPECT_EQ(BoxProbe::Buttons(LastBox()), 1);
    EXPECT_FALSE(HeadUp()->Called("ShowResultScore"));
    BoxProbe::TapBody(LastBox());
    ASSERT_NE(LastBox(), nullptr) << "the game's box closes by its button only";
    EXPECT_FALSE(LastBox()->IsFree());
    ASSERT_TRUE(BoxProbe::Press(0));
    EXPECT_EQ(PendingScreen(), Loader::LT_Splash);
}

TEST_F(PairlinkResult, PauseTooLongUpdatesNothingAndItsBoxLeadsToTheSplashScreen)
{
    ReplyWith(0);
    ResultRules& rules = NewGame();
    const int before = Player().GetScoreQuickMode();
    // What the pause pages do when a pause has lasted too long.
    rules.SetQuitGameMode(PairlinkAI::QUIT_PAUSE_TOO_LONG);
    rules.RequestResult();
    rules.ShowTooLongPauseMessage();
    const CSProto::SeasonScoreReq request = WaitForResult();
    EXPECT_EQ(request.bValue1, PairlinkAI::QUIT_PAUSE_TOO_LONG);
    PumpFor(150);
    EXPECT_EQ(Player().GetScoreQuickMode(), before);
    EXPECT_FALSE(rules.IsResultArrived());
    ASSERT_NE(LastBox(), nullptr);
    EXPECT_EQ(BoxProbe::Text(LastBox()), Text(534));
    ASSERT_TRUE(BoxProbe::Press(0));
    EXPECT_EQ(PendingScreen(), Loader::LT_Splash);
}

// The box shows over the game's own page: the result's answer, which hides
// the waiting page, must not take the box (and the player's only way out
// of the paused game) off the screen with it.
TEST_F(PairlinkResult, PauseTooLongBoxStaysOnScreenWhenTheAnswerComes)
{
    for (int mode : {Lumora::PAIRLINK_MODE_QUICK, Lumora::PAIRLINK_MODE_ENDLESS}) {
        SCOPED_TRACE(mode);
        ResultRules& rules = NewGame(mode);
        NPGUIWindow* page = HeadUp()->Component().GetGameUIControl();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(page->m_bVisible);
        rules.SetQuitGameMode(PairlinkAI::QUIT_PAUSE_TOO_LONG);
        rules.ShowTooLongPauseMessage();
        CSProto::SeasonScoreRes answer{};
        rules.HandleRequestResultSuccess(answer, 0);
        Lumora::MessageBoxUI* box = LastBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetParent(), page);
        EXPECT_TRUE(BoxProbe::OnScreen(box->m_pContent1_Label));
        ASSERT_TRUE(BoxProbe::Press(0));
        EXPECT_EQ(PendingScreen(), Loader::LT_Splash);
    }
}

// The boxes of a game's end open over its head-up page while the page is
// shown; once it is hidden (the medal page hides it) or the head-up has let
// it go, they open on the desktop, where the player sees and answers them.
TEST_F(PairlinkResult, EndBoxesOpenWhereThePlayerSeesThem)
{
    enum Page
    {
        kShown,
        kHidden,
        kReleased,
    };
    const char* const kPageStates[] = {"page shown", "page hidden", "page let go"};
    const struct
    {
        const char* name;
        void (*open)(PairlinkAI&);
    } boxes[] = {
        {"log-out", [](PairlinkAI& rules) { rules.ShowLogoutMessage(); }},
        {"invalid score", [](PairlinkAI& rules) { rules.ShowInvalidScoreMessage("too fast"); }},
        {"paused too long", [](PairlinkAI& rules) { rules.ShowTooLongPauseMessage(); }},
    };
    for (const auto& b : boxes)
        for (Page state : {kShown, kHidden, kReleased}) {
            SCOPED_TRACE(std::string(b.name) + ", " + kPageStates[state]);
            ResultRules& rules = NewGame();
            NPGUIWindow* page = HeadUp()->Component().GetGameUIControl();
            ASSERT_NE(page, nullptr);
            ASSERT_TRUE(page->m_bVisible);
            if (state == kHidden)
                page->Hide(false);
            if (state == kReleased)
                HeadUp()->Component().ReleaseUIImp();
            b.open(rules);
            Lumora::MessageBoxUI* box = LastBox();
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->GetParent() == page, state == kShown);
            EXPECT_TRUE(BoxProbe::OnScreen(box->m_pContent1_Label));
            EXPECT_GE(BoxProbe::Buttons(box), 1);
            BoxProbe::CloseAll();
            page->Show(false);
        }
}

TEST_F(PairlinkResult, FailureBeforeStateEightIsRetriedAfterATenthOfASecond)
{
    int answered = 0;
    server.SetScript(PairlinkAI::CMD_SEASON_SCORE,
                     [&answered](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
                         reply.body->stSeasonScoreRes.nResult = ++answered == 1 ? 5 : 0;
                     });
    ResultRules& rules = NewGame();
    rules.WaitForSpendsThenResult();
    ASSERT_TRUE(Pump([&] { return rules.IsResultArrived(); }));
    EXPECT_EQ(RequestCount(PairlinkAI::CMD_SEASON_SCORE), 2);
    EXPECT_TRUE(BoxProbe::Open().empty());
}

// A send that fails in state 8 brings the result's own box: it names the
// score that could not be sent and why (a lost connection, or the server's
// refusal, which says nothing of a connection), and the box is written to
// the log. Each way in a game of its own: a lost send's request stays with
// the connection, and would be answered in the next game's place.
class PairlinkUnsentScore : public PairlinkResult, public ::testing::WithParamInterface<bool>
{
};

TEST_P(PairlinkUnsentScore, BoxNamesTheScoreAndWhyAndIsLogged)
{
    const bool serverRefuses = GetParam(); // else the service's own time-out (10001)
    const char* reason = serverRefuses ? "result_unsent_refused" : "result_unsent_lost";
    if (serverRefuses)
        ReplyWith(9);
    else
        server.SetScript(PairlinkAI::CMD_SEASON_SCORE,
                         [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) { reply.send = false; });
    ResultRules& rules = NewGame(Lumora::PAIRLINK_MODE_QUICK, 9440);
    SendEvent(rules, Lumora::EVENT_SHOW_RESULT);
    Debug::SetCapture(true);
    rules.RequestResult();
    if (!serverRefuses)
        rules.HandleRequestResultFailure(10001, 0);
    ASSERT_TRUE(Pump([] { return LastBox() != nullptr; }));
    const std::string logged = Debug::TakeCaptured();
    Debug::SetCapture(false);
    const std::string title = Lumora::GetTranslation("result_unsent_title");
    ASSERT_FALSE(title.empty()) << "the language table is loaded";
    EXPECT_EQ(BoxProbe::Title(LastBox()), title);
    const std::string text = BoxProbe::Text(LastBox());
    const std::string why = Lumora::FormatText(Lumora::GetTranslation(reason), {"9,440"}, 1024);
    EXPECT_EQ(text.rfind(why, 0), 0u) << text;
    EXPECT_NE(text.find("9,440"), std::string::npos) << "the score that could not be sent: " << text;
    EXPECT_EQ(text.find(Text(175)), std::string::npos) << "row 175 is the connection's own box";
    EXPECT_NE(logged.find(title + ": " + text), std::string::npos) << logged;
    EXPECT_EQ(BoxProbe::Buttons(LastBox()), 2);
    BoxProbe::CloseAll();
}

INSTANTIATE_TEST_SUITE_P(LostOrRefused, PairlinkUnsentScore, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Refused" : "Lost"; });

TEST_F(PairlinkResult, FailureCodesInStateEight)
{
    ReplyWith(PairlinkAI::RESULT_GAME_GONE);
    ResultRules& gone = NewGame();
    SendEvent(gone, Lumora::EVENT_SHOW_RESULT);
    gone.RequestResult();
    ASSERT_TRUE(Pump([&] { return PendingScreen() == Loader::LT_Splash; }));
    EXPECT_TRUE(BoxProbe::Open().empty());
}

// The game gone while the score is sent again ends the game at once: no
// box comes back after the message's moment.
TEST_F(PairlinkResult, GameGoneWhileTheScoreIsSentAgainLeadsToTheSplashScreen)
{
    ReplyWith(9);
    ResultRules& rules = NewGame();
    SendEvent(rules, Lumora::EVENT_SHOW_RESULT);
    rules.RequestResult();
    ASSERT_TRUE(Pump([] { return LastBox() != nullptr; }));
    ReplyWith(PairlinkAI::RESULT_GAME_GONE);
    ASSERT_TRUE(BoxProbe::Press(0));
    ASSERT_FALSE(WaitingMessage().empty()) << "the score is sent again";
    ASSERT_TRUE(Pump([&] { return PendingScreen() == Loader::LT_Splash; }));
    EXPECT_TRUE(BoxProbe::Open().empty());
    EXPECT_EQ(rules.GetResultFailures(), 1) << "the game gone is not the player's failure to hear of";
}

TEST_F(PairlinkResult, NetworkErrorBoxLeadsThroughTheLogoutBoxToTheLeaveRequest)
{
    ReplyWith(9);
    ResultRules& rules = NewGame();
    SendEvent(rules, Lumora::EVENT_SHOW_RESULT);
    rules.RequestResult();
    ASSERT_TRUE(Pump([] { return LastBox() != nullptr; }));
    EXPECT_EQ(BoxProbe::Title(LastBox()), Lumora::GetTranslation("result_unsent_title"));
    EXPECT_EQ(BoxProbe::Buttons(LastBox()), 2);

    ASSERT_TRUE(BoxProbe::Press(1));
    ASSERT_NE(LastBox(), nullptr);
    EXPECT_EQ(BoxProbe::Title(LastBox()), Text(170));
    EXPECT_EQ(BoxProbe::Text(LastBox()), Text(171));

    ASSERT_TRUE(BoxProbe::Press(0));
    FakeGameServer::Request leave;
    ASSERT_TRUE(server.WaitForRequest(PairlinkAI::CMD_LEAVE_GAME, &leave));
    ASSERT_NE(leave.body, nullptr);
    EXPECT_EQ(leave.body->stLeaveGameReq.value, 0);
    EXPECT_FALSE(Player().IsLogin());
}

TEST_F(PairlinkResult, NetworkErrorBoxFirstButtonRetries)
{
    ReplyWith(9);
    ResultRules& rules = NewGame();
    SendEvent(rules, Lumora::EVENT_SHOW_RESULT);
    rules.RequestResult();
    ASSERT_TRUE(Pump([] { return LastBox() != nullptr; }));
    ReplyWith(0);
    ASSERT_TRUE(BoxProbe::Press(0));
    ASSERT_TRUE(Pump([&] { return HeadUp() != nullptr && HeadUp()->Called("ShowResultScore"); }));
    EXPECT_EQ(RequestCount(PairlinkAI::CMD_SEASON_SCORE), 2);
    EXPECT_EQ(WaitingMessage(), "") << "the answer ends the waiting page's message";
}

// OK on the box says that the score is sent again (the waiting page's
// message) for at least a moment, also when the send fails at once; the
// box that comes back counts the sends.
TEST_F(PairlinkResult, OkSaysTheScoreIsSentAgainAndTheBoxCountsTheSends)
{
    ReplyWith(9);
    ResultRules& rules = NewGame(Lumora::PAIRLINK_MODE_QUICK, 9440);
    SendEvent(rules, Lumora::EVENT_SHOW_RESULT);
    rules.RequestResult();
    ASSERT_TRUE(Pump([] { return LastBox() != nullptr; }));
    EXPECT_NE(BoxProbe::Text(LastBox()).find(Lumora::GetTranslation("result_unsent_choice")), std::string::npos);
    const std::string sending = Lumora::FormatText(Lumora::GetTranslation("result_sending_again"), {"9,440"}, 1024);
    ASSERT_FALSE(sending.empty());
    for (int sends = 2; sends <= 3; ++sends) {
        SCOPED_TRACE(sends);
        ASSERT_TRUE(BoxProbe::Press(0));
        EXPECT_TRUE(BoxProbe::Open().empty());
        EXPECT_EQ(WaitingMessage(), sending) << "the page says the score is sent again";
        // The refusal comes at once; the box waits for the message's moment.
        ASSERT_TRUE(Pump([&] { return rules.GetResultFailures() == sends; }));
        EXPECT_EQ(RequestCount(PairlinkAI::CMD_SEASON_SCORE), sends);
        EXPECT_TRUE(BoxProbe::Open().empty()) << "the message stays a moment after the refusal";
        EXPECT_EQ(WaitingMessage(), sending);
        ASSERT_TRUE(Pump([] { return LastBox() != nullptr; }));
        const std::string counted =
            Lumora::FormatText(Lumora::GetTranslation("result_unsent_again"), {sends}, 1024);
        EXPECT_NE(BoxProbe::Text(LastBox()).find(counted), std::string::npos) << BoxProbe::Text(LastBox());
    }
}

// While the score is sent again the waiting page's message offers no button:
// neither OK nor Cancel, the server's answer ends it.
TEST_F(PairlinkResult, SendingAgainMessageOffersNoButton)
{
    ReplyWith(9);
    ResultRules& rules = NewGame();
    SendEvent(rules, Lumora::EVENT_SHOW_RESULT);
    rules.RequestResult();
    ASSERT_TRUE(Pump([] { return LastBox() != nullptr; }));
    ASSERT_TRUE(BoxProbe::Press(0));
    ASSERT_FALSE(WaitingMessage().empty());
    auto* waiting = dynamic_cast<Lumora::WaitingUIImp*>(Lumora::PanelCenter::self->GetPanel(15, false));
    ASSERT_NE(waiting, nullptr);
    ASSERT_NE(waiting->m_pMessage_Button, nullptr);
    ASSERT_NE(waiting->m_pCancel_Button, nullptr);
    EXPECT_FALSE(waiting->m_pMessage_Button->m_bVisible);
    EXPECT_FALSE(waiting->m_pCancel_Button->m_bVisible);
}

TEST_F(PairlinkResult, AnswerWhilePausedLeadsToTheItemSelectionOrTheSplashScreen)
{
    struct Case
    {
        int level;
        int screen;
    };
    auto config = std::make_unique<CSProto::ItemConfigInfo>();
    config->wCount = 1;
    config->astItem[0].wUnlockLevel = 4;
    Lumora::ItemData::self->DealItemConfig(*config);
    const int unlock = Lumora::ItemData::self->GetMinUnlockItemLevel();
    ASSERT_EQ(unlock, 4);
    const Case cases[] = {{unlock, Loader::LT_ItemSelect}, {unlock - 1, Loader::LT_Splash}};
    for (const Case& c : cases) {
        ReplyWith(0);
        ResultRules& rules = NewGame();
        TheGame().Pause();
        // The answer sets the player's level.
        server.SetScript(PairlinkAI::CMD_SEASON_SCORE,
                         [&c](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
                             reply.body->stSeasonScoreRes.wLevel = uint16_t(c.level);
                         });
        rules.RequestResult();
        ASSERT_TRUE(Pump([&] { return PendingScreen() == c.screen; })) << c.level;
        EXPECT_FALSE(HeadUp() != nullptr && HeadUp()->Called("ShowResultScore"));
        TheGame().Resume();
    }
}

TEST_F(PairlinkResult, MedalPlaceShowsTheTopTenPageBeforeTheResultPage)
{
    ReplyWith(0);
    server.SetScript(PairlinkAI::CMD_SEASON_SCORE, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
        reply.body->stSeasonScoreRes.wRank = 2;
        reply.body->stSeasonScoreRes.bValue16 = 1;
    });
    ResultRules& rules = NewGame();
    SendEvent(rules, Lumora::EVENT_SHOW_RESULT);
    rules.WaitForSpendsThenResult();
    ASSERT_TRUE(Pump([] {
        Lumora::TopTenUIImp* medal = Lumora::TopTenUIImp::Find(false);
        return medal != nullptr && medal->IsMedalMode();
    }));
    Lumora::TopTenUIImp* medal = Lumora::TopTenUIImp::Find(false);
    ASSERT_NE(medal->m_pMedal_PictureCondition, nullptr);
    EXPECT_EQ(medal->m_pMedal_PictureCondition->GetIndex(), 1u);
    EXPECT_TRUE(medal->IsQuickTab());
    EXPECT_TRUE(HeadUp()->Called("HideGameLayout"));
    EXPECT_FALSE(HeadUp()->Called("ShowResultScore"));
    NPGUIEventArgs ok(medal->m_pOK4_Button);
    medal->OnEventButtonClick(ok);
    EXPECT_EQ(Lumora::TopTenUIImp::Find(false), nullptr);
    EXPECT_TRUE(HeadUp()->Called("ShowResultScore"));
}

// A result that reached an achievement (the server's unlock word) opens the
// result page with the achievement banner on the tutorial page over it.
TEST_F(PairlinkResult, AReachedAchievementsBannerComesOverTheResultPage)
{
    server.SetScript(PairlinkAI::CMD_SEASON_SCORE, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
        CSProto::SeasonScoreRes& res = reply.body->stSeasonScoreRes;
        res.wLevel = 3;
        res.stQuickPlayInfo.dwBestScore = 20000;
        res.wValue13 = 1 << 0; // the quick score achievement
        res.abValue[0] = 1;
    });
    ResultRules& rules = NewGame();
    SendEvent(rules, Lumora::EVENT_SHOW_RESULT);
    rules.WaitForSpendsThenResult();
    ASSERT_TRUE(Pump([&] { return HeadUp() != nullptr && HeadUp()->Called("ShowResultScore"); }));
    NPGUIWindow* result = Lumora::PanelCenter::self->GetPanel(Lumora::PT_RESULT_SCORE, false);
    auto* banner = dynamic_cast<Lumora::TutorialUIImp*>(Lumora::PanelCenter::self->GetPanel(Lumora::PT_TUTORIAL, false));
    ASSERT_NE(result, nullptr);
    ASSERT_NE(banner, nullptr) << "no banner page";
    ASSERT_NE(banner->m_pAchive_Panel, nullptr);
    EXPECT_TRUE(banner->m_pAchive_Panel->m_bVisible);
    const NPGUIDesktop& desktop = *NPGUIDesktop::sInstance;
    size_t bannerPlace = 0;
    size_t resultPlace = 0;
    for (size_t i = 0; i < desktop.GetChildCount(); ++i) {
        bannerPlace = desktop.GetChild(i) == banner ? i : bannerPlace;
        resultPlace = desktop.GetChild(i) == result ? i : resultPlace;
    }
    EXPECT_LT(bannerPlace, resultPlace) << "the banner is under the result page (the front is first)";
}

TEST_F(PairlinkResult, HeadUpSendsTimeOverShortlyAfterEndGame)
{
    ResultRules& rules = NewGame();
    HeadUp()->Component().EndGame(99);
    EXPECT_EQ(HeadUp()->calls.back(), "EndGame 99");
    EXPECT_TRUE(rules.gameEvents.empty());
    ASSERT_TRUE(Pump([&] { return !rules.gameEvents.empty(); }));
    EXPECT_EQ(rules.gameEvents, std::vector<int>{Lumora::EVENT_TIME_OVER_SHOWN});
}

TEST_F(PairlinkResult, AnswerAfterTheGameIsGoneReachesNoRules)
{
    server.SetReplyDelay(std::chrono::milliseconds(100));
    ReplyWith(0);
    ResultRules& rules = NewGame();
    rules.RequestResult();
    ASSERT_TRUE(server.WaitForRequest(PairlinkAI::CMD_SEASON_SCORE, nullptr));
    Entities().RemoveEntity(m_uGame);
    Entities().Update(kDt); // the dead entity and its rules are freed
    ASSERT_EQ(Entities().GetEntity(m_uGame), nullptr);
    PumpFor(300);
    EXPECT_EQ(Lumora::GameData::self->GetGameScoreData().playerId, std::string());
    EXPECT_FALSE(Player().IsFinishGameOnce());
}

// The head-up's start: event 3 to the rules, and for a player the
// start-game request, four zero bytes; a guest sends none.
TEST_F(PairlinkResult, HeadUpStartSendsTheStartRequestForAPlayerOnly)
{
    for (bool guest : {true, false}) {
        SCOPED_TRACE(guest ? "guest" : "player");
        Player().SetGuest(guest);
        ResultRules& rules = NewGame();
        const int before = RequestCount(Lumora::PairlinkUIBase::CMD_START_GAME_REQ);
        HeadUp()->Component().StartGame();
        EXPECT_EQ(rules.gameEvents, std::vector<int>{Lumora::EVENT_START_GAME});
        EXPECT_TRUE(rules.CanUpdate());
        if (guest) {
            // Give a request time to arrive: none does.
            PumpFor(200);
            EXPECT_EQ(RequestCount(Lumora::PairlinkUIBase::CMD_START_GAME_REQ), before);
            continue;
        }
        FakeGameServer::Request request;
        ASSERT_TRUE(server.WaitForRequest(Lumora::PairlinkUIBase::CMD_START_GAME_REQ, &request));
        EXPECT_EQ(request.decodeResult, 0);
        ASSERT_GE(request.bytes.size(), 4u);
        EXPECT_EQ(std::vector<uint8_t>(request.bytes.end() - 4, request.bytes.end()), std::vector<uint8_t>(4, 0));
    }
}

// A time mark's removal pulses the quick head-up's countdown once the
// server's item configuration gives the time item its seconds, and not
// before.
TEST_F(PairlinkResult, ATimeMarkRemovedPulsesTheQuickCountdownOnlyWithTheTimeItem)
{
    for (const bool timeItem : {false, true}) {
        SCOPED_TRACE(timeItem ? "time item" : "no item configuration yet");
        if (timeItem)
            SetItem(PairlinkAI::ITEM_TIME, true, {3, 30, 40});
        ASSERT_EQ(Lumora::ItemData::self->GetItemValues(PairlinkAI::ITEM_TIME).empty(), !timeItem);
        Vezaz::Entity* game = Entities().CreateEntity(kQuickGame, kQuickGame);
        ASSERT_NE(game, nullptr);
        m_uGame = game->id;
        auto* rules = dynamic_cast<Lumora::PairlinkAIQuickMode*>(game->GetComponent(Vezaz::AIComponent::FAMILY));
        ASSERT_NE(rules, nullptr);
        auto* headUp = dynamic_cast<Lumora::PairlinkUI*>(&HeadUp()->Component());
        ASSERT_NE(headUp, nullptr);
        ASSERT_NE(headUp->GetPage(), nullptr);
        NPGUIControl* countdown = headUp->GetPage()->m_pCountPB_Label;
        ASSERT_NE(countdown, nullptr);
        ASSERT_FALSE(countdown->GetMoveCtrl().IsPlaying());
        SendEvent(*rules, Lumora::EVENT_TIME_ATTACH_REMOVED);
        EXPECT_EQ(countdown->GetMoveCtrl().IsPlaying(), timeItem);
        Entities().RemoveEntity(m_uGame);
        Entities().Update(kDt);
    }
}

// Either mode's rules pulse the head-up's score at each score change.
TEST_F(PairlinkResult, AScoreChangePulsesTheScoreOfEitherModesHeadUp)
{
    const struct
    {
        const char* name;
        int mode;
    } games[] = {{kQuickGame, Lumora::PAIRLINK_MODE_QUICK}, {kEndlessRulesGame, Lumora::PAIRLINK_MODE_ENDLESS}};
    for (const auto& g : games) {
        SCOPED_TRACE(g.name);
        Vezaz::Entity* game = Entities().CreateEntity(g.name, g.name);
        ASSERT_NE(game, nullptr);
        m_uGame = game->id;
        auto* rules = dynamic_cast<PairlinkAI*>(game->GetComponent(Vezaz::AIComponent::FAMILY));
        ASSERT_NE(rules, nullptr);
        rules->PairlinkAI::StartStage(g.mode, 0, 1); // the mode, as a game start sets it (no board)
        NPGUILabel* score = nullptr;
        if (auto* quick = dynamic_cast<Lumora::PairlinkUI*>(&HeadUp()->Component()))
            score = quick->GetPage() != nullptr ? quick->GetPage()->m_pScore_Label : nullptr;
        else if (auto* endless = dynamic_cast<Lumora::PairlinkEUI*>(&HeadUp()->Component()))
            score = endless->GetPage() != nullptr ? endless->GetPage()->m_pScore_Label : nullptr;
        ASSERT_NE(score, nullptr);
        HeadUp()->Component().InitPairlinkUI(); // as a stage starts
        ASSERT_TRUE(score->m_bVisible);
        ASSERT_FALSE(score->GetMoveCtrl().IsPlaying());
        SendEvent(*rules, Lumora::EVENT_SCORE_CHANGED);
        EXPECT_TRUE(score->GetMoveCtrl().IsPlaying());
        Entities().RemoveEntity(m_uGame);
        Entities().Update(kDt);
    }
}

// The frame driver's pause opens the head-up's pause menu once, and only
// while play runs.
TEST_F(PairlinkResult, BackgroundPauseOpensThePauseMenuOnceDuringPlay)
{
    ResultRules& rules = NewGame();
    Vezaz::Entity* game = Entities().GetEntity(m_uGame);
    ASSERT_NE(game, nullptr);
    auto* headUp = dynamic_cast<Lumora::PairlinkUI*>(&HeadUp()->Component());
    ASSERT_NE(headUp, nullptr);
    ASSERT_NE(headUp->GetPage(), nullptr) << "the game's head-up page is bound";
    Vezaz::Event paused(Vezaz::EVENT_CATEGORY_ENTITY, Vezaz::EVENT_ENTITY_APP_PAUSED);

    SendEvent(rules, Lumora::EVENT_CLOSE_GATE);
    headUp->OnEvent(&paused);
    EXPECT_FALSE(TheGame().IsGamePauseMenu()) << "no pause menu before play";

    SendEvent(rules, Lumora::EVENT_OPEN_GATE);
    rules.gameEvents.clear();
    headUp->OnEvent(&paused);
    EXPECT_TRUE(TheGame().IsGamePauseMenu());
    EXPECT_EQ(rules.gameEvents, std::vector<int>{Lumora::EVENT_PAUSE});
    headUp->OnEvent(&paused);
    EXPECT_EQ(rules.gameEvents, std::vector<int>{Lumora::EVENT_PAUSE}) << "the menu is open already";
}

// The pause menu's flag is the game's own while the menu is open: set by
// the head-up's pause, cleared by its resume, through the game's answers.
TEST_F(PairlinkResult, PauseMenuFlagIsSetByPauseAndClearedByResume)
{
    ResultRules& rules = NewGame();
    auto* headUp = dynamic_cast<Lumora::PairlinkUI*>(&HeadUp()->Component());
    ASSERT_NE(headUp, nullptr);
    Lumora::PairlinkUIImp* page = headUp->GetPage();
    ASSERT_NE(page, nullptr);
    SendEvent(rules, Lumora::EVENT_OPEN_GATE);
    rules.gameEvents.clear();
    page->PressPause();
    EXPECT_TRUE(TheGame().IsGamePauseMenu());
    EXPECT_EQ(rules.gameEvents, std::vector<int>{Lumora::EVENT_PAUSE});
    page->ShowPause(false);
    EXPECT_FALSE(TheGame().IsGamePauseMenu()) << "the menu closed";
}

// Closing the pause menu within the pauses allowed resumes the rules: the
// game's pause level is back where it was and play goes on.
TEST_F(PairlinkResult, ClosingThePauseMenuInTimeResumesTheGame)
{
    // 60 s of play in 80 s with pauses: 20 s of pausing allowed.
    struct Limits
    {
        Limits()
        {
            Lumora::PairlinkModeConfig::s_DynamicGameplayData.quickTimeLimit = 60.0f;
            Lumora::PairlinkModeConfig::s_DynamicGameplayData.timeLimitWithPauses = 80.0f;
        }
        ~Limits() { Lumora::PairlinkModeConfig::s_DynamicGameplayData = saved; }
        Lumora::PairlinkModeConfig::DynamicGameplayData saved = Lumora::PairlinkModeConfig::s_DynamicGameplayData;
    } limits;
    ResultRules& rules = NewGame();
    auto* headUp = dynamic_cast<Lumora::PairlinkUI*>(&HeadUp()->Component());
    ASSERT_NE(headUp, nullptr);
    Lumora::PairlinkUIImp* page = headUp->GetPage();
    ASSERT_NE(page, nullptr);
    SendEvent(rules, Lumora::EVENT_OPEN_GATE);
    rules.gameEvents.clear();
    const int level = TheGame().GetPauseLevel();
    page->PressPause();
    EXPECT_NE(TheGame().GetPauseLevel(), level);
    page->ShowPause(false);
    EXPECT_EQ(rules.gameEvents, (std::vector<int>{Lumora::EVENT_PAUSE, Lumora::EVENT_RESUME}));
    EXPECT_EQ(TheGame().GetPauseLevel(), level) << "the game stays paused";
}

// While the game is paused (the frame driver's pause level) nothing plays:
// a pause of the application then opens no pause menu, until the game
// resumes.
TEST_F(PairlinkResult, NoPauseMenuWhileTheGameIsPausedUntilItResumes)
{
    ResultRules& rules = NewGame();
    auto* headUp = dynamic_cast<Lumora::PairlinkUI*>(&HeadUp()->Component());
    ASSERT_NE(headUp, nullptr);
    SendEvent(rules, Lumora::EVENT_OPEN_GATE);
    rules.gameEvents.clear();
    Vezaz::Event paused(Vezaz::EVENT_CATEGORY_ENTITY, Vezaz::EVENT_ENTITY_APP_PAUSED);
    TheGame().Pause(true);
    headUp->OnEvent(&paused);
    EXPECT_FALSE(TheGame().IsGamePauseMenu());
    EXPECT_TRUE(rules.gameEvents.empty());
    TheGame().Resume();
    headUp->OnEvent(&paused);
    EXPECT_TRUE(TheGame().IsGamePauseMenu());
    EXPECT_EQ(rules.gameEvents, std::vector<int>{Lumora::EVENT_PAUSE});
}

// The head-up's buttons reach the rules through the component's own event
// call; whether the game plays is the shell's answer, so without it the
// frame driver's pause presses nothing.
TEST_F(PairlinkResult, WithoutTheShellsAnswersOnlyTheButtonsReachTheRules)
{
    ResultRules& rules = NewGame();
    auto* headUp = dynamic_cast<Lumora::PairlinkUI*>(&HeadUp()->Component());
    ASSERT_NE(headUp, nullptr);
    SendEvent(rules, Lumora::EVENT_OPEN_GATE);
    rules.gameEvents.clear();
    struct Uninstalled
    {
        Uninstalled() { Lumora::HudShell::Install(nullptr); }
        ~Uninstalled() { Lumora::HudShell::Install(game); }
        Lumora::HudShell* game = Lumora::HudShell::Installed();
    };
    {
        Uninstalled none;
        Vezaz::Event paused(Vezaz::EVENT_CATEGORY_ENTITY, Vezaz::EVENT_ENTITY_APP_PAUSED);
        headUp->OnEvent(&paused);
        EXPECT_FALSE(TheGame().IsGamePauseMenu());
        EXPECT_TRUE(rules.gameEvents.empty()) << "no play found, no pause pressed";
        headUp->Pause();
    }
    EXPECT_EQ(rules.gameEvents, std::vector<int>{Lumora::EVENT_PAUSE});
}

// Every road out of a game marks the player as out of it, so that a spend
// order lost from then on is not sent again on its own: its box shows.
TEST_F(PairlinkResult, EveryEndOfAGameMarksThePlayerOutOfIt)
{
    ReplyWith(0);
    struct Case
    {
        const char* road;
        bool offline;
        void (PairlinkAI::*end)();
    };
    const Case cases[] = {{"final result", false, &PairlinkAI::RequestResultOnce},
                          {"quit", false, &PairlinkAI::ExitToResult},
                          {"offline final result", true, &PairlinkAI::RequestResultOnce}};
    for (const Case& c : cases) {
        Lumora::PairlinkConfig::self->SetOffline(c.offline);
        ResultRules& rules = NewGame();
        Player().SetOutOfGame(false);
        (rules.*c.end)();
        EXPECT_TRUE(Player().IsOutOfGame()) << c.road;
        Entities().RemoveEntity(m_uGame);
    }
}

} // namespace
