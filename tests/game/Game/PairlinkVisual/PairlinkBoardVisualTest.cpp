#include <algorithm>
#include <cmath>
#include <utility>

#include <gtest/gtest.h>

#include "Event.h"
#include "EventDefs.h"
#include "EventLedger.h"
#include "GameEvents.h"
#include "NP2DSActorRef.h"
#include "PairlinkArtRegistry.h"
#include "PairlinkConfig.h"
#include "PairlinkForegroundVisual.h"
#include "PairlinkSound.h"
#include "PairlinkStarVisual.h"
#include "PairlinkVisual.h"
#include "RandomGenerator.h"
#include "ScreenMetrics.h"
#include "System.h"
#include "Transform.h"

using namespace Lumora;

namespace {

struct AnyArt : PairlinkArtRegistry
{
    int GetActorFileID(const std::string&, const std::string&) override { return 7; }
    int GetFrameFileID(const std::string&, const std::string&) override { return 3; }
    int GetFrameCount(int) override { return 5; }
    int CloneActorFile(int) override { return -1; }
    bool SetCloneLayerFrame(int, int, int, int) override { return false; }
};

// The board visuals' sounds, as ids played (stops as minus the id), and
// the ids played looped.
struct RecordedSounds : PairlinkSound
{
    void Play(Vezaz::Entity*, int id, bool loop) override
    {
        ids.push_back(id);
        if (loop)
            looped.push_back(id);
    }
    void Stop(Vezaz::Entity*, int id) override { ids.push_back(-id); }
    std::vector<int> ids;
    std::vector<int> looped;
};

// The bundle's gameplay configuration: team 0 lists background 0, team 1
// backgrounds 1 and 2.
class BoardVisuals : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RandomGenerator::Init(5);
        System::Create();
        PairlinkArtRegistry::Install(&art);
        PairlinkConfig::Create();
        ASSERT_TRUE(PairlinkConfig::self->CreateGameConfig(PairlinkConfig::GAME_CONFIG_PATH));
        PairlinkSound::Install(&recorded);
    }
    void TearDown() override
    {
        PairlinkSound::Install(nullptr);
        PairlinkConfig::Destroy();
        PairlinkArtRegistry::Install(nullptr);
        System::Destroy();
    }

    // Picks tile team `team` as the selected one.
    void SelectTeam(int team)
    {
        PairlinkConfig::self->SetBestPlayTotal(PairlinkConfig::FULL_TEAM_RESULTS);
        for (int i = 0; i < 8 && PairlinkConfig::self->GetSelectedTileTeam() != team; ++i)
            PairlinkConfig::self->InitBlockTeamSprite(PAIRLINK_MODE_QUICK);
        ASSERT_EQ(PairlinkConfig::self->GetSelectedTileTeam(), team);
    }

    void Step(PairlinkVisual& visual, int frames)
    {
        for (int i = 0; i < frames; ++i)
            visual.OnUpdate(1.0f / 32.0f);
    }

    AnyArt art;
    RecordedSounds recorded;
    std::vector<int>& sounds = recorded.ids;
};

} // namespace

TEST_F(BoardVisuals, TeamsListTheirBackgroundsUpToTheNextTeam)
{
    EXPECT_EQ(PairlinkVisual::TeamBackgrounds(0), std::vector<int>({0}));
    EXPECT_EQ(PairlinkVisual::TeamBackgrounds(1), std::vector<int>({1, 2}));
    EXPECT_TRUE(PairlinkVisual::TeamBackgrounds(2).empty());
}

TEST_F(BoardVisuals, BackgroundCountFollowsTheMemoryLevel)
{
    SelectTeam(1);
    struct Case
    {
        int megabytes;
        size_t backgrounds;
    } const cases[] = {{128, 2}, {1024, 2}};
    for (const Case& c : cases) {
        System::self()->SetMemoryLevel(c.megabytes);
        PairlinkVisual visual;
        visual.OnCreate(nullptr);
        EXPECT_EQ(visual.GetBackgrounds().size(), c.backgrounds);
        EXPECT_EQ(visual.HasAttachBomb(), c.megabytes >= 300);
    }
}

TEST_F(BoardVisuals, ConsecutiveStagesNeverRepeatABackgroundAndFadeAcross)
{
    SelectTeam(1);
    PairlinkVisual visual;
    visual.OnCreate(nullptr);
    ASSERT_EQ(visual.GetBackgrounds().size(), 2u);
    visual.ResetBG();
    EXPECT_EQ(visual.GetCurBG(), 0);
    EXPECT_TRUE(visual.GetBackgrounds()[0]->actor.IsShown());
    EXPECT_FLOAT_EQ(visual.GetBackgrounds()[0]->actor.GetAlpha(), 1.0f);
    for (int stage = 0; stage < 5; ++stage) {
        const int before = visual.GetCurBG();
        visual.ResetBG();
        EXPECT_NE(visual.GetCurBG(), before);
        EXPECT_EQ(visual.GetPrevBG(), before);
        Step(visual, 16); // half a second
        const auto& next = visual.GetBackgrounds()[size_t(visual.GetCurBG())]->actor;
        const auto& previous = visual.GetBackgrounds()[size_t(before)]->actor;
        EXPECT_FLOAT_EQ(next.GetAlpha(), 0.5f);
        EXPECT_FLOAT_EQ(previous.GetAlpha(), 0.5f);
        Step(visual, 16);
        EXPECT_FLOAT_EQ(visual.GetFade(), -1.0f);
        EXPECT_FLOAT_EQ(next.GetAlpha(), 1.0f);
        EXPECT_FALSE(previous.IsShown());
        EXPECT_TRUE(next.IsShown());
    }
}

// The last seconds' ringing clock stands wholly inside the window (its
// picture is centred on its place), not cut by the window's corner.
TEST_F(BoardVisuals, TimeOverClockStandsInsideTheWindow)
{
    PairlinkVisual visual;
    visual.OnCreate(nullptr);
    visual.SetTimeOver(true);
    const PairlinkSprite& clock = visual.GetTimeOver();
    EXPECT_TRUE(clock.IsShown());
    // The clock's picture is 64 pixels square (tools/artgen, "timeover").
    const float half = std::max(clock.GetArtWidth(), 64.0f) / 2.0f;
    EXPECT_GE(clock.GetX() - half, 0.0f);
    EXPECT_LE(clock.GetX() + half, Lumora::g_SCREEN_W);
    EXPECT_GE(clock.GetY() - half, 0.0f);
    EXPECT_LE(clock.GetY() + half, Lumora::g_SCREEN_H);
}

TEST_F(BoardVisuals, OneBackgroundFadesInAgain)
{
    SelectTeam(0);
    System::self()->SetMemoryLevel(1024);
    PairlinkVisual visual;
    visual.OnCreate(nullptr);
    ASSERT_EQ(visual.GetBackgrounds().size(), 1u);
    visual.ResetBG();
    visual.ResetBG();
    EXPECT_EQ(visual.GetCurBG(), 0);
    Step(visual, 40);
    EXPECT_TRUE(visual.GetBackgrounds()[0]->actor.IsShown());
    EXPECT_FLOAT_EQ(visual.GetBackgrounds()[0]->actor.GetAlpha(), 1.0f);
}

// The board takes its entity's placement as any sprite visual does: the
// change of the game screen's entity moves the board's actor.
TEST_F(BoardVisuals, TheBoardTakesItsEntitysPlacement)
{
    PairlinkVisual visual;
    visual.OnCreate(nullptr);
    ASSERT_NE(visual.GetActor(), nullptr);
    Vezaz::Transform placed;
    placed.position = Vezaz::Vec2D<float>(120.0f, 80.0f);
    Vezaz::TransformChangeData change(Vezaz::Transform(), Vezaz::Transform(), Vezaz::Transform(), placed);
    Vezaz::Event moved(Vezaz::EVENT_CATEGORY_ENTITY, Vezaz::EVENT_ENTITY_TRANSFORM_CHANGED, &change);
    visual.OnEvent(&moved);
    EXPECT_FLOAT_EQ(visual.GetActor()->WorldTrans.x, 120.0f);
    EXPECT_FLOAT_EQ(visual.GetActor()->WorldTrans.y, 80.0f);
}

TEST_F(BoardVisuals, SecondFeverOnDoesNothingAndOffRestoresTheBackground)
{
    SelectTeam(1);
    PairlinkVisual visual;
    visual.OnCreate(nullptr);
    visual.ResetBG();
    visual.SetFever(true);
    EXPECT_TRUE(visual.GetFeverIn().IsShown());
    Step(visual, 1); // the start (undrawn here) has played out
    EXPECT_TRUE(visual.GetFever().IsShown());
    EXPECT_FALSE(visual.GetFeverIn().IsShown());
    EXPECT_FALSE(visual.GetBackgrounds()[0]->actor.IsShown());
    const std::vector<int> after = sounds;
    visual.SetFever(true);
    EXPECT_EQ(sounds, after);
    EXPECT_FALSE(visual.GetFeverIn().IsShown());

    visual.SetFever(false);
    EXPECT_FALSE(visual.GetFever().IsShown());
    EXPECT_TRUE(visual.GetFeverOut().IsShown());
    EXPECT_TRUE(visual.GetBackgrounds()[0]->actor.IsShown());
    // Team 1 starts with sound 59, loops 60 and ends with 61.
    EXPECT_EQ(sounds, std::vector<int>({59, 60, -60, 61}));
    EXPECT_EQ(recorded.looped, std::vector<int>({60}));
}

TEST_F(BoardVisuals, AttachBombEffectNeedsMemory)
{
    System::self()->SetMemoryLevel(128);
    PairlinkVisual small;
    small.OnCreate(nullptr);
    small.PlayAttachBombEffect(true);
    Step(small, 2);
    EXPECT_FALSE(small.GetBombHold().IsShown());

    System::self()->SetMemoryLevel(1024);
    PairlinkVisual large;
    large.OnCreate(nullptr);
    large.PlayAttachBombEffect(true);
    Step(large, 1);
    EXPECT_TRUE(large.GetBombHold().IsShown());
}

// The game's full-combo event starts the board's bursts, and the board
// says it acted on it; they stop at their target.
TEST_F(BoardVisuals, ComboBurstsStopAtTheirTarget)
{
    PairlinkVisual visual;
    visual.OnCreate(nullptr);
    Vezaz::EventLedger::Reset();
    Vezaz::Event full(Vezaz::EVENT_CATEGORY_GAME, EVENT_COMBO_FULL);
    visual.OnEvent(&full);
    EXPECT_EQ(Vezaz::EventLedger::Of(Vezaz::EVENT_CATEGORY_GAME, EVENT_COMBO_FULL).heard, 1u);
    Vezaz::EventLedger::Reset();
    const int target = visual.GetComboBurstTarget();
    EXPECT_GE(target, 4);
    EXPECT_LE(target, 6);
    EXPECT_EQ(visual.GetComboBursts(), 1);
    Step(visual, 64);
    EXPECT_EQ(visual.GetComboBurstTarget(), 0);
    EXPECT_FLOAT_EQ(visual.GetComboTimer(), -1.0f);
}

// The board bursts at the game's full-combo event only: no event, or the
// same number in another category, leaves it still.
TEST_F(BoardVisuals, OnlyTheGamesFullComboEventStartsTheBursts)
{
    PairlinkVisual visual;
    visual.OnCreate(nullptr);
    visual.OnEvent(nullptr);
    Vezaz::Event page(Vezaz::EVENT_CATEGORY_PAGE, EVENT_COMBO_FULL);
    visual.OnEvent(&page);
    EXPECT_EQ(visual.GetComboBursts(), 0);
    EXPECT_EQ(visual.GetComboBurstTarget(), 0);
    Vezaz::EventLedger::Reset();
    Vezaz::Event full(Vezaz::EVENT_CATEGORY_GAME, EVENT_COMBO_FULL);
    visual.OnEvent(&full);
    EXPECT_EQ(visual.GetComboBursts(), 1);
    EXPECT_EQ(Vezaz::EventLedger::Of(Vezaz::EVENT_CATEGORY_GAME, EVENT_COMBO_FULL).heard, 1u);
    Vezaz::EventLedger::Reset();
}

// Another full combo while the board is bursting starts its bursts over.
TEST_F(BoardVisuals, AnotherFullComboStartsTheBurstsOver)
{
    PairlinkVisual visual;
    visual.OnCreate(nullptr);
    Vezaz::Event full(Vezaz::EVENT_CATEGORY_GAME, EVENT_COMBO_FULL);
    visual.OnEvent(&full);
    visual.OnEvent(&full);
    EXPECT_EQ(visual.GetComboBursts(), 1);
    Vezaz::EventLedger::Reset();
}

TEST_F(BoardVisuals, FireKeepsBurningUntilStopped)
{
    PairlinkVisual visual;
    visual.OnCreate(nullptr);
    visual.ShowFrieParticle(true);
    EXPECT_GE(visual.GetFireInterval(), 0.3f);
    EXPECT_LT(visual.GetFireInterval(), 0.6f);
    Step(visual, 64);
    EXPECT_GE(visual.GetFireTimer(), 0.0f);
    visual.ShowFrieParticle(false);
    EXPECT_FLOAT_EQ(visual.GetFireTimer(), -1.0f);
    EXPECT_FLOAT_EQ(visual.GetFireInterval(), 0.3f);
}

// The fire bursts again each time its interval (drawn anew each burst) has
// passed, and not before.
TEST_F(BoardVisuals, FireBurstsAgainOnceItsIntervalHasPassed)
{
    PairlinkVisual visual;
    visual.OnCreate(nullptr);
    visual.ShowFrieParticle(true);
    const float interval = visual.GetFireInterval();
    Step(visual, 1);
    EXPECT_FLOAT_EQ(visual.GetFireTimer(), 1.0f / 32.0f);
    EXPECT_FLOAT_EQ(visual.GetFireInterval(), interval);
    Step(visual, 20); // past the longest interval, 0.6 s
    // Counted from that burst: at most the 21 frames less the interval.
    EXPECT_LT(visual.GetFireTimer(), 22.0f / 32.0f - interval);
}

// A full combo during the bursts starts them afresh, counted from one.
TEST_F(BoardVisuals, AFullComboDuringTheBurstsStartsThemAfresh)
{
    PairlinkVisual visual;
    visual.OnCreate(nullptr);
    Vezaz::Event full(Vezaz::EVENT_CATEGORY_GAME, EVENT_COMBO_FULL);
    visual.OnEvent(&full);
    for (int i = 0; i < 64 && visual.GetComboBursts() < 2; ++i)
        Step(visual, 1);
    ASSERT_EQ(visual.GetComboBursts(), 2);
    visual.OnEvent(&full);
    EXPECT_EQ(visual.GetComboBursts(), 1);
    EXPECT_GE(visual.GetComboBurstTarget(), 4);
    Vezaz::EventLedger::Reset();
}

TEST_F(BoardVisuals, StarsLaunchedTogetherTurnOppositeWays)
{
    PairlinkStarVisual::ResetClockwise();
    PairlinkStarVisual first, second;
    first.OnCreate(nullptr);
    second.OnCreate(nullptr);
    first.SetStart({200, 300}, {900, 40}, 0.0f);
    second.SetStart({200, 300}, {900, 40}, 0.0f);
    EXPECT_FLOAT_EQ(first.GetTurnSpeed(), -second.GetTurnSpeed());
    EXPECT_GE(first.GetTurnLeft(), 3.0f * 3.14159265f / 4.0f);
}

TEST_F(BoardVisuals, StarCirclesThenArrivesAtItsTarget)
{
    PairlinkStarVisual star;
    star.OnCreate(nullptr);
    star.SetStart({200, 300}, {900, 40}, 0.25f);
    EXPECT_FALSE(star.m_bIdle);
    for (int i = 0; i < 8; ++i)
        star.OnUpdate(1.0f / 32.0f);
    EXPECT_FALSE(star.GetSprite().IsShown());
    star.OnUpdate(1.0f / 32.0f);
    EXPECT_TRUE(star.GetSprite().IsShown());
    for (int i = 0; i < 32 * 5 && !star.m_bIdle; ++i)
        star.OnUpdate(1.0f / 32.0f);
    EXPECT_TRUE(star.m_bIdle);
    EXPECT_TRUE(star.m_bArrived);
    EXPECT_FALSE(star.GetSprite().IsShown());
    EXPECT_EQ(sounds, std::vector<int>({PairlinkStarVisual::SOUND_ARRIVAL}));
    EXPECT_TRUE(recorded.looped.empty()) << "the arrival plays once";
}

// After its circle the star flies to its target: it arrives there (within
// one frame's flight), far from where it circled.
TEST_F(BoardVisuals, StarArrivesWhereItsTargetIs)
{
    PairlinkStarVisual star;
    star.OnCreate(nullptr);
    star.SetStart({200, 300}, {900, 40}, 0.0f);
    for (int i = 0; i < 32 * 5 && !star.m_bArrived; ++i)
        star.OnUpdate(1.0f / 32.0f);
    ASSERT_TRUE(star.m_bArrived);
    EXPECT_NEAR(star.GetSprite().GetX(), 900.0f, 20.0f);
    EXPECT_NEAR(star.GetSprite().GetY(), 40.0f, 20.0f);
}

// A star leaves its circle where its way to the target is (nearly) a
// tangent of the circle, whichever way it turns.
TEST_F(BoardVisuals, StarLeavesItsCircleAlongTheTangentToItsTarget)
{
    const Vezaz::Vec2D<float> from(200, 300), to(900, 40);
    for (int launch = 0; launch < 8; ++launch) {
        SCOPED_TRACE(launch);
        PairlinkStarVisual star;
        star.OnCreate(nullptr);
        star.SetStart(from, to, 0.0f);
        for (int i = 0; i < 32 * 5 && star.GetTurnLeft() > 0.0f; ++i)
            star.OnUpdate(1.0f / 32.0f);
        ASSERT_LE(star.GetTurnLeft(), 0.0f);
        const float rx = star.GetSprite().GetX() - from.x, ry = star.GetSprite().GetY() - from.y;
        const float wx = to.x - star.GetSprite().GetX(), wy = to.y - star.GetSprite().GetY();
        const float cosine = (rx * wx + ry * wy) / std::sqrt((rx * rx + ry * ry) * (wx * wx + wy * wy));
        // Within about 20 degrees of square to the radius: a frame's turn
        // (0.15 rad) past the point where it leaves, at most.
        EXPECT_LT(std::fabs(cosine), 0.35f);
    }
}

// A target inside the star's circle has no tangent: the star still makes
// its turn, then flies to the target.
TEST_F(BoardVisuals, StarWhoseTargetIsInsideItsCircleStillTurnsAndArrives)
{
    PairlinkStarVisual star;
    star.OnCreate(nullptr);
    star.SetStart({200, 300}, {203, 303}, 0.0f);
    EXPECT_GE(star.GetTurnLeft(), 3.0f * 3.14159265f / 4.0f);
    for (int i = 0; i < 32 * 5 && !star.m_bArrived; ++i)
        star.OnUpdate(1.0f / 32.0f);
    ASSERT_TRUE(star.m_bArrived);
    EXPECT_NEAR(star.GetSprite().GetX(), 203.0f, 15.0f);
    EXPECT_NEAR(star.GetSprite().GetY(), 303.0f, 15.0f);
}

// A target just inside the star's circle sends the star off about where one
// just outside it does, all round the circle: the turns differ by about
// nothing, or by the extra half turn a short turn is given.
TEST_F(BoardVisuals, StarTurnsAlikeForATargetJustInsideOrJustOutsideItsCircle)
{
    const Vezaz::Vec2D<float> from(200, 300);
    // The same start point and turn direction every launch; it gives the
    // start point and the turn.
    auto launch = [&from](Vezaz::Vec2D<float> to) {
        RandomGenerator::Init(9);
        PairlinkStarVisual::ResetClockwise();
        PairlinkStarVisual star;
        star.OnCreate(nullptr);
        star.SetStart(from, to, 0.0f);
        return std::make_pair(star.GetPosition(), star.GetTurnLeft());
    };
    const Vezaz::Vec2D<float> start = launch({900, 40}).first;
    const float r = std::hypot(start.x - from.x, start.y - from.y);
    ASSERT_GT(r, 1.0f);
    for (int step = 0; step < 8; ++step) {
        SCOPED_TRACE(step);
        const float angle = float(step) * 3.14159265f / 4.0f;
        auto at = [&](float distance) {
            return Vezaz::Vec2D<float>(from.x + distance * std::cos(angle), from.y + distance * std::sin(angle));
        };
        const float inside = launch(at(r * 0.98f)).second;
        const float outside = launch(at(r * 1.02f)).second;
        EXPECT_NEAR(std::remainder(inside - outside, 3.14159265f), 0.0f, 0.5f) << inside << " " << outside;
    }
}

// Start points whose way out of the circle is exactly opposite them, so
// that the cosine between the two, rounded, falls below -1 (found among
// tile corners, with the game's target at the top of a 960 x 640 screen):
// the star still turns, flies and arrives at its target.
TEST_F(BoardVisuals, StarLeavingOppositeItsStartStillArrives)
{
    const Vezaz::Vec2D<float> to(960.0f * 0.46f, 640.0f / 15.0f);
    struct Case
    {
        uint32_t seed;
        Vezaz::Vec2D<float> from;
    } const cases[] = {{1, {80, 280}}, {2, {136, 484}}, {3, {205, 286}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        RandomGenerator::Init(c.seed);
        PairlinkStarVisual::ResetClockwise();
        PairlinkStarVisual star;
        star.OnCreate(nullptr);
        star.SetStart(c.from, to, 0.0f);
        EXPECT_GE(star.GetTurnLeft(), 3.0f * 3.14159265f / 4.0f);
        for (int i = 0; i < 32 * 5 && !star.m_bArrived; ++i)
            star.OnUpdate(1.0f / 32.0f);
        ASSERT_TRUE(star.m_bArrived);
        EXPECT_NEAR(star.GetSprite().GetX(), to.x, 20.0f);
        EXPECT_NEAR(star.GetSprite().GetY(), to.y, 20.0f);
    }
}

TEST_F(BoardVisuals, NegativeStarWaitCountsAsNone)
{
    PairlinkStarVisual star;
    star.OnCreate(nullptr);
    star.SetStart({200, 300}, {900, 40}, -1.0f);
    EXPECT_FLOAT_EQ(star.GetWait(), 0.0f);
}

TEST_F(BoardVisuals, ForegroundPlaysItsStatesOnce)
{
    PairlinkForegroundVisual foreground;
    foreground.OnCreate(nullptr);
    const Vezaz::Vec2D<float> at(40, 60);
    foreground.SetState(PairlinkForegroundVisual::HINT, &at);
    EXPECT_EQ(foreground.GetSprite().GetAction(), "Hint");
    EXPECT_TRUE(foreground.GetSprite().IsLooping());
    EXPECT_FLOAT_EQ(foreground.GetSprite().GetX(), 40.0f);
    foreground.SetState(PairlinkForegroundVisual::TIME, nullptr);
    EXPECT_EQ(foreground.GetSprite().GetAction(), "time");
    EXPECT_FALSE(foreground.GetSprite().IsLooping());
    foreground.SetState(PairlinkForegroundVisual::NONE, nullptr);
    EXPECT_FALSE(foreground.GetSprite().IsShown());
}

// Nothing in the tile game gives a foreground effect a life, so updates
// neither end it nor move it: it stays where it was put until told otherwise.
TEST_F(BoardVisuals, ForegroundWithoutALifeStaysUntilToldOtherwise)
{
    PairlinkForegroundVisual foreground;
    foreground.OnCreate(nullptr);
    const Vezaz::Vec2D<float> at(40, 60);
    foreground.SetState(PairlinkForegroundVisual::HINT, &at);
    for (int i = 0; i < 64; ++i)
        foreground.OnUpdate(1.0f / 32.0f);
    EXPECT_EQ(foreground.GetState(), PairlinkForegroundVisual::HINT);
    EXPECT_TRUE(foreground.GetSprite().IsShown());
    EXPECT_EQ(foreground.GetSprite().GetAction(), "Hint");
    EXPECT_FLOAT_EQ(foreground.GetSprite().GetX(), 40.0f);
    EXPECT_FLOAT_EQ(foreground.GetSprite().GetY(), 60.0f);
}

// Each foreground state plays its own action; only the hint loops.
TEST_F(BoardVisuals, ForegroundStatesPlayTheirActionsAndOnlyTheHintLoops)
{
    const struct
    {
        PairlinkForegroundVisual::ForegroundEffectState state;
        const char* action;
        bool loop;
    } cases[] = {{PairlinkForegroundVisual::HINT, "Hint", true},
                 {PairlinkForegroundVisual::TIME_FLY, "timefly", false},
                 {PairlinkForegroundVisual::TIME, "time", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        PairlinkForegroundVisual foreground;
        foreground.OnCreate(nullptr);
        foreground.SetState(c.state, nullptr);
        EXPECT_EQ(foreground.GetSprite().GetAction(), c.action);
        EXPECT_EQ(foreground.GetSprite().IsLooping(), c.loop);
        EXPECT_TRUE(foreground.GetSprite().IsShown());
    }
}
