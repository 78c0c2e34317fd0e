#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BoxProbe.h"

#include "ComboEffectManager.h"
#include "Event.h"
#include "EventDefs.h"
#include "FixedSeed.h"
#include "FakeGameServer.h"
#include "FrameworkFixture.h"
#include "GameData.h"
#include "GameEvents.h"
#include "GameFixture.h"
#include "GameServiceLogin.h"
#include "NPSocketManager.h"
#include "NetworkState.h"
#include "PairlinkConfig.h"
#include "PairlinkConfigQuickMode.h"
#include "PairlinkEndLessMode.h"
#include "NPGUIDesktop.h"
#include "RecordingHeadUp.h"
#include "PairlinkModeConfig.h"
#include "PairlinkQuick.h"
#include "PlayerData.h"
#include "RandomGenerator.h"
#include "RecordingBoardView.h"
#include "ResultMessages.h"
#include "TimerManager.h"
#include "TutorialManager.h"

// Whole games of both modes played headless to their end on the fake game
// server: the rules of the bundle's modes with the head-up stand-ins, a
// seeded random source, a fixed frame time and shortened time limits. Each
// game sends one result request with its statistics, and the answer leads
// through the result page, left by a tap on its button, to the splash screen.

namespace {

using Lumora::PairlinkAI;
using Endless = Lumora::PairlinkAIEndlessMode;
using Quick = Lumora::PairlinkAIQuickMode;
using Pos = Lumora::PairlinkMap::Pos;
using Loader = Lumora::LumoraLoader;

constexpr float kDt = 1.0f / 32.0f;
constexpr int kFramesBetweenLinks = 8;
constexpr char kQuickGame[] = "EndToEndQuick";
constexpr char kEndlessGame[] = "EndToEndEndless";

// A mode's rules with the category-6 events they receive recorded.
template <class Mode, const char* kName>
class Recording : public Mode
{
public:
    static inline const Vezaz::RTTI sRTTI{kName, &Mode::sRTTI};
    const Vezaz::RTTI* GetRTTI() const override { return &sRTTI; }
    std::unique_ptr<Vezaz::Component> Clone() const override { return std::make_unique<Recording>(); }
    void OnEvent(Vezaz::Event* event) override
    {
        if (event != nullptr && event->category == Vezaz::EVENT_CATEGORY_GAME)
            events.push_back(event->type);
        Mode::OnEvent(event);
    }
    int CountEvent(int type) const { return static_cast<int>(std::count(events.begin(), events.end(), type)); }
    // The events without the board's own (selections, animation ends).
    std::vector<int> EndEvents() const
    {
        std::vector<int> out;
        for (int type : events)
            if (type >= Lumora::EVENT_BOMB_BONUS_START && type != Lumora::EVENT_SCORE_CHANGED &&
                type != Lumora::EVENT_BONUS_EXPLODED && type != Lumora::EVENT_WIN &&
                type != Lumora::EVENT_LOSE && type != Lumora::EVENT_REFRESH_SHAKE)
                out.push_back(type);
        return out;
    }

    std::vector<int> events;
};

constexpr char kQuickRules[] = "EndToEndQuickRules";
constexpr char kEndlessRules[] = "EndToEndEndlessRules";
using QuickRules = Recording<Quick, kQuickRules>;
using EndlessRules = Recording<Endless, kEndlessRules>;

class PairlinkGameEnd : public GameTest::GameFixture
{
protected:
    bool WithGui() const override { return true; }
    void SetUp() override
    {
        GameFixture::SetUp();
        m_SavedDynamic = Dynamic();
        NetworkState::ForceType(NETWORK_WIFI);
        Lumora::RandomGenerator::SetSeedRecorder(&m_Seed);
        Lumora::ComboEffectManager::self->ResetComboConfig();
        Entities().AddComponentPrototype(std::make_unique<QuickRules>());
        Entities().AddComponentPrototype(std::make_unique<RecordingQuickHeadUp>());
        Entities().AddComponentPrototype(std::make_unique<RecordingEndlessHeadUp>());
        Entities().AddComponentPrototype(std::make_unique<EndlessRules>());
        FrameworkTest::AddTemplates(FrameworkTest::TemplateXml(
            {{kQuickGame, {std::string("<ClassName>") + kQuickRules + "</ClassName>", "<ClassName>RecordingQuickHeadUp</ClassName>"}},
             {kEndlessGame,
              {std::string("<ClassName>") + kEndlessRules + "</ClassName>", "<ClassName>RecordingEndlessHeadUp</ClassName>"}}}));
        ASSERT_TRUE(server.Start());
        service = GameServiceLogin::LogIn(server, requestBase);
        ASSERT_NE(service, nullptr);
        Player().SetLogin(true);
        // The fake's zeroed login answers carry zero server-tunable values:
        // the games play the defaults, with the limits each test sets.
        Lumora::PairlinkModeConfig::ResetDynamicGameplayData();
        // The login screen's stand-in plays offline; these games are online.
        Lumora::PairlinkConfig::self->SetOffline(false);
        // A player past the tutorial's game: quick games play the stage boards.
        using Lumora::TutorialManager;
        TutorialManager::self->SetBitToServer(TutorialManager::SettingBitOf(TutorialManager::TSB_TutorialGame),
                                              TutorialManager::TSB_TutorialGame, true);
        server.SetScript(PairlinkAI::CMD_SEASON_SCORE, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
            reply.body->stSeasonScoreRes.nResult = 0;
        });
    }
    void TearDown() override
    {
        m_pRules = nullptr;
        Lumora::PairlinkConfig::self->SetOffline(false);
        GameServiceLogin::LogOut();
        server.Stop();
        NetworkState::Reset();
        Lumora::RandomGenerator::SetSeedRecorder(nullptr);
        Dynamic() = m_SavedDynamic;
        GameFixture::TearDown();
    }

    static Lumora::PlayerData& Player() { return *Lumora::PlayerData::self; }
    static Lumora::PairlinkModeConfig::DynamicGameplayData& Dynamic()
    {
        return Lumora::PairlinkModeConfig::s_DynamicGameplayData;
    }
    static Lumora::PairlinkMap& Board() { return *Lumora::PairlinkMap::self; }

    // The game entity of the mode, started as the game screen starts it.
    template <class Rules>
    Rules* StartGame(int mode, const char* name)
    {
        Lumora::PairlinkConfig::self->SetMode(mode);
        Vezaz::Entity* entity = Entities().CreateEntity(name, name);
        EXPECT_NE(entity, nullptr);
        if (entity == nullptr)
            return nullptr;
        m_uGame = entity->id;
        auto* rules = dynamic_cast<Rules*>(entity->GetComponent(Vezaz::AIComponent::FAMILY));
        EXPECT_NE(rules, nullptr);
        if (rules == nullptr)
            return nullptr;
        m_pRules = rules;
        auto view = std::make_unique<PlayTest::RecordingBoardView>();
        m_pView = view.get();
        rules->SetBoardView(std::move(view));
        rules->StartStage(mode, 0, 1);
        Vezaz::Event loaded(Vezaz::EVENT_CATEGORY_ENTITY, Vezaz::EVENT_ENTITY_SCREEN_LOADED);
        rules->OnEvent(&loaded);
        Vezaz::Event start(Vezaz::EVENT_CATEGORY_GAME, Lumora::EVENT_START_GAME);
        rules->OnEvent(&start);
        return rules;
    }
    HeadUpRecord* HeadUp() const
    {
        Vezaz::Entity* entity = Entities().GetEntity(m_uGame);
        return entity != nullptr ? dynamic_cast<HeadUpRecord*>(entity->GetComponent(Vezaz::GUIComponent::FAMILY))
                                 : nullptr;
    }

    // One frame: the rules, the timers (the head-up's too), the visuals'
    // animation ends and the socket.
    void Step()
    {
        m_pRules->OnUpdate(kDt);
        Lumora::TimerManager::self->Update(kDt);
        // The head-up page's animations run with the frames.
        if (NPGUIDesktop::sInstance != nullptr)
            NPGUIDesktop::sInstance->Update(kDt);
        m_pView->Flush(*m_pRules);
        NPSocketManager::Update(0.016f);
    }
    void StepUntil(const std::function<bool()>& done, int frames)
    {
        for (int i = 0; i < frames && !done(); ++i)
            Step();
    }
    // Frames until done() holds, in real time for the server's answers.
    bool PlayUntil(const std::function<bool()>& done, int timeoutMs = 10000)
    {
        return GameServiceLogin::Pump(
            [&] {
                Step();
                return done();
            },
            timeoutMs);
    }
    // Links the pair the hint search finds, by selections; false when none.
    bool LinkOnePair()
    {
        Pos a, b;
        if (!Board().GetHintPair(&a, &b))
            return false;
        for (const Pos& cell : {a, b}) {
            int index = m_pRules->GetIndexByVec(cell);
            Vezaz::Event select(Vezaz::EVENT_CATEGORY_GAME, Lumora::EVENT_SELECT, &index);
            m_pRules->OnEvent(&select);
            if (m_pRules->GetRemoveData().empty() && m_pRules->GetSelectA() < 0)
                break; // a fever tap removes both at once
        }
        m_pView->Flush(*m_pRules);
        return true;
    }
    int SplashPending() const { return Loader().GetPendingScreen() == Loader::LT_Splash; }

    // The result requests the server received in this test.
    std::vector<CSProto::SeasonScoreReq> ResultRequests() const
    {
        std::vector<CSProto::SeasonScoreReq> out;
        std::vector<FakeGameServer::Request> requests = server.Requests();
        for (size_t i = requestBase; i < requests.size(); ++i)
            if (requests[i].head.wCmd == PairlinkAI::CMD_SEASON_SCORE && requests[i].body != nullptr) {
                EXPECT_EQ(requests[i].decodeResult, 0);
                out.push_back(requests[i].body->stSeasonScoreReq);
            }
        return out;
    }

    PlayTest::FixedSeed m_Seed{26u};
    Lumora::PairlinkModeConfig::DynamicGameplayData m_SavedDynamic;
    FakeGameServer server;
    GameSocketService* service = nullptr;
    size_t requestBase = 0;
    unsigned int m_uGame = 0;
    PairlinkAI* m_pRules = nullptr;
    PlayTest::RecordingBoardView* m_pView = nullptr;
};

// A player who has not played the tutorial's game yet plays it on the
// tutorial's boards, one after the other, and the credit of the bombs left
// at its end counts the pairs of the tutorial board now played: the rules
// ask the tutorial manager, through the game's answer of the stores' port.
TEST_F(PairlinkGameEnd, BeforeTheTutorialsGameTheQuickBoardsAndTheBombCreditAreTheTutorials)
{
    using Lumora::TutorialManager;
    TutorialManager::self->SetBitToServer(TutorialManager::SettingBitOf(TutorialManager::TSB_TutorialGame),
                                          TutorialManager::TSB_TutorialGame, false);
    QuickRules* rules = StartGame<QuickRules>(Lumora::PAIRLINK_MODE_QUICK, kQuickGame);
    ASSERT_NE(rules, nullptr);
    ASSERT_FALSE(rules->IsMapRefused());
    EXPECT_EQ(TutorialManager::self->GetCurrentTutorialMap(), 1) << "the first tutorial board";
    const Lumora::PairlinkConfigQuickMode& quick = Lumora::PairlinkConfig::self->GetQuickMode();
    const std::vector<int>& tutorial = quick.GetTutorialBlockCounts();
    ASSERT_GE(tutorial.size(), 2u);
    int tiles = 0;
    for (const Lumora::Block* block : Board().GetBlockList())
        tiles += block->attribute == Lumora::BLOCK_ATTRIBUTE_NORMAL || block->attribute == Lumora::BLOCK_ATTRIBUTE_ICE;
    EXPECT_EQ(tiles, 2 * tutorial[0]) << "the board holds the first tutorial map's pairs";
    // Whatever stage map the credit would name, the tutorial's count holds.
    EXPECT_EQ(quick.GetBlockPairNum(quick.GetMapIndex(3, false)), tutorial[0]);

    // The next board is the tutorial's second.
    for (int guard = 0; guard < 4000 && rules->GetStageReached() == 1; ++guard)
        if (rules->GetState() != PairlinkAI::STATE_PLAY || !LinkOnePair())
            Step();
        else
            StepUntil([] { return false; }, kFramesBetweenLinks);
    ASSERT_EQ(rules->GetStageReached(), 2);
    EXPECT_EQ(TutorialManager::self->GetCurrentTutorialMap(), 2);
    EXPECT_EQ(quick.GetBlockPairNum(quick.GetMapIndex(3, false)), tutorial[1]);
}

// Stage 1 cleared by touches, bombs carried into stage 2, time up there with
// bombs left: the bonus explodes them one a second, going on into the next
// board, then the result is shown and left for the splash screen.
TEST_F(PairlinkGameEnd, QuickGameWithBombsLeftPlaysThroughTheBonusToTheSplashScreen)
{
    Dynamic().quickTimeLimit = 40.0f;
    Lumora::PairlinkConfig::self->SetQuickBombInterval(3);
    QuickRules* rules = StartGame<QuickRules>(Lumora::PAIRLINK_MODE_QUICK, kQuickGame);
    ASSERT_NE(rules, nullptr);
    ASSERT_FALSE(rules->IsMapRefused());

    for (int guard = 0; guard < 4000 && rules->GetStageReached() == 1; ++guard)
        if (rules->GetState() != PairlinkAI::STATE_PLAY || !LinkOnePair())
            Step();
        else
            StepUntil([] { return false; }, kFramesBetweenLinks);
    ASSERT_EQ(rules->GetStageReached(), 2);
    EXPECT_GT(rules->GetCarriedBombs(), 0);
    StepUntil([&] { return rules->GetState() == PairlinkAI::STATE_PLAY; }, 400);
    // Stage 2 down to its last pair or two, so that the bombs outlast it.
    const int strength = rules->GetBombStrength();
    while (static_cast<int>(Board().GetBlockList().size()) / 2 > std::max(1, strength / 2) &&
           rules->GetState() == PairlinkAI::STATE_PLAY && LinkOnePair())
        StepUntil([] { return false; }, kFramesBetweenLinks);
    ASSERT_EQ(rules->GetStageReached(), 2);
    ASSERT_GE(rules->CountBombTiles(), 2);
    EXPECT_EQ(ResultRequests().size(), 0u) << "nothing is sent while the game runs";

    // The clock runs out; the head-up stand-in plays the time-over animation.
    StepUntil([&] { return !rules->CanUpdate(); }, 32 * 60);
    ASSERT_FALSE(rules->CanUpdate());
    ASSERT_NE(HeadUp(), nullptr);
    EXPECT_TRUE(HeadUp()->Called("EndGame"));
    const int finalScore = rules->GetFinalScore();
    const int finalCombo = rules->GetFinalMaxCombo();
    EXPECT_GT(finalScore, rules->GetScore()) << "the bombs left are credited before they explode";

    int scoreAtResult = -1;
    ASSERT_TRUE(PlayUntil([&] {
        if (scoreAtResult < 0 && rules->GetState() == PairlinkAI::STATE_RESULT)
            scoreAtResult = rules->GetScore();
        return LeaveResultPage();
    }));
    ASSERT_TRUE(PlayUntil([&] { return SplashPending(); }));
    EXPECT_GE(rules->GetStageReached(), 3) << "the bonus went on into the next board";
    EXPECT_EQ(scoreAtResult, finalScore) << "the score sent is the total on screen";
    EXPECT_EQ(rules->EndEvents(),
              (std::vector<int>{Lumora::EVENT_TIME_OVER_SHOWN, Lumora::EVENT_SCORE_PLUS_SHOWN, Lumora::EVENT_BOMB_BONUS_START,
                                Lumora::EVENT_BONUS_ENDED, Lumora::EVENT_SHOW_RESULT, Lumora::EVENT_RESULT_LEFT}));
    EXPECT_TRUE(HeadUp()->Called("ShowResultScore"));

    const std::vector<CSProto::SeasonScoreReq> sent = ResultRequests();
    ASSERT_EQ(sent.size(), 1u) << "one result a game";
    const CSProto::SeasonScoreReq& request = sent.front();
    EXPECT_EQ(request.bMode, 0);
    EXPECT_EQ(static_cast<int>(request.dwValue4), finalScore);
    EXPECT_EQ(static_cast<int>(request.wValue2), finalCombo);
    const CSProto::QuickSpecialData& quick = request.stSpecialData.stQuick;
    // Sent when stage 2 ended: its two maps, with their tiles, kinds and seconds.
    EXPECT_EQ(quick.bCount, 2);
    EXPECT_EQ(quick.stMapData.bCount, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_GT(quick.abList1[i], 0) << "tiles of stage " << i + 1;
        EXPECT_GT(quick.abList2[i], 0) << "kinds of stage " << i + 1;
        EXPECT_GT(quick.stMapData.abList1[i], 0) << "map of stage " << i + 1;
    }
    EXPECT_GT(quick.stMapData.abList2[0] + quick.stMapData.abList2[1], 0);
    EXPECT_GT(quick.bValue1, 0) << "bombs earned";
    EXPECT_GT(quick.wValue4, 0) << "kills";
    EXPECT_EQ(BoxProbe::Open().size(), 0u);
}

struct EndlessCase
{
    const char* name;
    float timeLimit;
    bool play; // pairs linked while the waves come, else left alone
    int endReason;
};

class PairlinkEndlessGameEnd : public PairlinkGameEnd, public ::testing::WithParamInterface<EndlessCase>
{
};

// The endless game to its end, by time out while pairs are played (waves,
// magnets, fever), or untouched until a wave no longer fits.
TEST_P(PairlinkEndlessGameEnd, EndsAndReachesTheSplashScreenThroughTheResult)
{
    const EndlessCase& c = GetParam();
    m_Seed.SetSeed(11u); // a board on which the played game reaches a fever
    Dynamic().endlessTimeLimit = c.timeLimit;
    EndlessRules* rules = StartGame<EndlessRules>(Lumora::PAIRLINK_MODE_ENDLESS, kEndlessGame);
    ASSERT_NE(rules, nullptr);
    ASSERT_EQ(rules->GetState(), PairlinkAI::STATE_PLAY);
    // The score the head-up shows after each frame: it only ever counts up,
    // the magnets' points after the end included (made at once for the
    // result, they are counted again on screen as the magnets go).
    std::vector<int> shownAfterFrames;
    const auto watchShown = [&] {
        if (HeadUp() == nullptr)
            return;
        std::string last;
        for (const std::string& call : HeadUp()->calls)
            if (call.rfind("SetScore ", 0) == 0)
                last = call.substr(9);
        if (!last.empty())
            shownAfterFrames.push_back(std::stoi(last));
    };
    for (int frame = 0; frame < 32 * 600 && rules->GetState() == PairlinkAI::STATE_PLAY; ++frame) {
        if (c.play && frame % kFramesBetweenLinks == 0)
            LinkOnePair();
        Step();
        watchShown();
    }
    ASSERT_EQ(rules->GetState(), PairlinkAI::STATE_LOST);
    EXPECT_EQ(rules->GetEndReason(), c.endReason);
    EXPECT_EQ(Lumora::GameData::self->GetEndlessValue(), c.endReason);
    if (c.play) {
        EXPECT_GE(rules->GetFeversEntered(), 1);
        EXPECT_GE(rules->GetMagnetsEarned(), 1);
    }
    StepUntil(
        [&] {
            watchShown();
            return !rules->CanUpdate();
        },
        40);
    ASSERT_FALSE(rules->CanUpdate());
    const int finalScore = rules->GetFinalScore();
    const int finalCombo = rules->GetFinalMaxCombo();
    const int kills = rules->GetKillTimes();
    const int scoreAtEnd = rules->GetScore();
    EXPECT_GE(finalScore, scoreAtEnd);
    const float totalTime = rules->GetPlayTime();

    ASSERT_TRUE(PlayUntil([&] {
        watchShown();
        return LeaveResultPage();
    }));
    ASSERT_FALSE(shownAfterFrames.empty());
    EXPECT_TRUE(std::is_sorted(shownAfterFrames.begin(), shownAfterFrames.end())) << "the shown score went down";
    EXPECT_EQ(shownAfterFrames.back(), finalScore);
    ASSERT_TRUE(PlayUntil([&] { return SplashPending(); }));
    EXPECT_EQ(rules->GetState(), PairlinkAI::STATE_RESULT);
    ASSERT_NE(HeadUp(), nullptr);
    EXPECT_TRUE(HeadUp()->Called("EndGame"));
    EXPECT_TRUE(HeadUp()->Called("ShowResultScore"));
    EXPECT_EQ(rules->CountEvent(Lumora::EVENT_TIME_OVER_SHOWN), 1);
    EXPECT_EQ(rules->CountEvent(Lumora::EVENT_SCORE_PLUS_SHOWN), 1);
    EXPECT_EQ(rules->CountEvent(Lumora::EVENT_SHOW_RESULT), 1);
    EXPECT_GE(rules->GetScore(), scoreAtEnd) << "the magnets left explode for points";
    EXPECT_EQ(rules->GetScore(), finalScore) << "the score sent is the total on screen";
    // The head-up read the same total before the result page came: the
    // magnets' points reach it too.
    std::string lastShown;
    for (const std::string& call : HeadUp()->calls)
        if (call.rfind("SetScore ", 0) == 0)
            lastShown = call.substr(9);
    EXPECT_EQ(lastShown, std::to_string(finalScore));

    const std::vector<CSProto::SeasonScoreReq> sent = ResultRequests();
    ASSERT_EQ(sent.size(), 1u) << "one result a game";
    const CSProto::SeasonScoreReq& request = sent.front();
    EXPECT_EQ(request.bMode, 1);
    EXPECT_EQ(static_cast<int>(request.dwValue4), finalScore);
    EXPECT_EQ(static_cast<int>(request.wValue2), finalCombo);
    const CSProto::EndlessSpecialData& endless = request.stSpecialData.stEndless;
    EXPECT_EQ(endless.bValue1, rules->GetFeversEntered());
    EXPECT_EQ(endless.bValue3, rules->GetMagnetsEarned());
    EXPECT_EQ(static_cast<int>(endless.wValue4), kills);
    EXPECT_NEAR(endless.wValue6, totalTime, 1.0f) << "whole seconds of play";
    EXPECT_EQ(BoxProbe::Open().size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Ends, PairlinkEndlessGameEnd,
                         ::testing::Values(EndlessCase{"TimeOut", 20.0f, true, Endless::END_TIME_OUT},
                                           EndlessCase{"FullBoard", 600.0f, false, Endless::END_BOARD_FULL}),
                         [](const ::testing::TestParamInfo<EndlessCase>& info) { return info.param.name; });

} // namespace
