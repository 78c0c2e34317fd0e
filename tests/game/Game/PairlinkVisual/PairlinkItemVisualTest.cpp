#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "AIComponent.h"
#include "App.h"
#include "ComboEffectManager.h"
#include "Entity.h"
#include "EntityManager.h"
#include "Event.h"
#include "EventDefs.h"
#include "EventLedger.h"
#include "GameEvents.h"
#include "NP2DSActorRef.h"
#include "EncryptFile.h"
#include "EncryptFileStream.h"
#include "FrameworkFixture.h"
#include "ItemShow.h"
#include "LumoraVisualManager.h"
#include "NPGUIPanel.h"
#include "NPOwned.h"
#include "PairlinkArtRegistry.h"
#include "PairlinkConfig.h"
#include "PairlinkItemHost.h"
#include "PairlinkItemVisual.h"
#include "PairlinkSound.h"
#include "RandomGenerator.h"
#include "System.h"
#include "TempDir.h"

using namespace Lumora;

namespace {

// The sprite system as the appearance pool sees it: every file exists with
// five frames, the actor file is number 7; copies get ids from 500 and
// remember the frame each layer shows.
struct CloningRegistry : PairlinkArtRegistry
{
    int GetActorFileID(const std::string&, const std::string& file) override { return file.empty() ? -1 : actorFile; }
    int GetFrameFileID(const std::string&, const std::string& file) override
    {
        return static_cast<int>(std::hash<std::string>()(file) % 1000);
    }
    int GetFrameCount(int) override { return frameCount; }
    int CloneActorFile(int actorFileId) override { return actorFileId == actorFile ? nextClone++ : -1; }
    bool SetCloneLayerFrame(int cloneId, int layer, int frameFileId, int frame) override
    {
        layers[{cloneId, layer}] = {frameFileId, frame};
        return true;
    }
    int actorFile = 7;
    int nextClone = 500;
    int frameCount = 5;
    std::map<std::pair<int, int>, std::pair<int, int>> layers;
};

struct FakeHost : PairlinkItemHost
{
    int GetComboCount() const override { return comboCount; }
    bool HasPairBeingRemoved() const override { return pairBeingRemoved; }
    void* GetCellRecord(int) override { return nullptr; }
    bool IsItemInUse(int item) const override { return item == itemInUse; }
    float GetPrepareTime() const override { return prepareTime; }
    int itemInUse = -1;
    int comboCount = 0;
    bool pairBeingRemoved = false;
    float prepareTime = 0.0f;
};

class TileAppearance : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RandomGenerator::Init(11);
        PairlinkArtRegistry::Install(&registry);
        PairlinkConfig::Create();
        ASSERT_TRUE(PairlinkConfig::self->CreateGameConfig(PairlinkConfig::GAME_CONFIG_PATH));
        PairlinkConfig::self->SetBestPlayTotal(PairlinkConfig::FULL_TEAM_RESULTS);
        PairlinkConfig::self->InitBlockTeamSprite(PAIRLINK_MODE_QUICK);
    }
    void TearDown() override
    {
        tiles.clear();
        PairlinkConfig::Destroy();
        PairlinkArtRegistry::Install(nullptr);
    }

    PairlinkItemVisual& NewTile()
    {
        tiles.push_back(std::make_unique<PairlinkItemVisual>());
        tiles.back()->OnCreate(nullptr);
        tiles.back()->InitItem(int(tiles.size()), 0.5f, &host);
        return *tiles.back();
    }

    int InUse(int cloneId) const
    {
        for (const BlockClone& clone : PairlinkConfig::self->GetBlockClones())
            if (clone.id == cloneId)
                return clone.inuse;
        return -1;
    }

    CloningRegistry registry;
    FakeHost host;
    std::vector<std::unique_ptr<PairlinkItemVisual>> tiles;
};

} // namespace

TEST_F(TileAppearance, TwoTilesOfOneKindShareOneCloneFreedWithTheLast)
{
    PairlinkItemVisual& a = NewTile();
    PairlinkItemVisual& b = NewTile();
    a.SetType(2, 0);
    b.SetType(2, 0);
    EXPECT_GE(a.GetCloneId(), 500);
    EXPECT_EQ(a.GetCloneId(), b.GetCloneId());
    const int shared = a.GetCloneId();
    EXPECT_EQ(InUse(shared), 2);

    a.SetType(3, 0);
    EXPECT_NE(a.GetCloneId(), shared);
    EXPECT_EQ(InUse(shared), 1);
    b.SetType(3, 0);
    EXPECT_EQ(b.GetCloneId(), a.GetCloneId());
    EXPECT_EQ(InUse(shared), 0);
    const BlockClone* freed = nullptr;
    for (const BlockClone& clone : PairlinkConfig::self->GetBlockClones())
        if (clone.id == shared)
            freed = &clone;
    ASSERT_NE(freed, nullptr);
    EXPECT_EQ(freed->sprite, -1);
    EXPECT_EQ(freed->frame, -1);

    // The next new appearance reuses the freed copy rather than a new one.
    PairlinkItemVisual& c = NewTile();
    c.SetType(4, 0);
    EXPECT_EQ(c.GetCloneId(), shared);
}

TEST_F(TileAppearance, TesselPangKindsShowFramesOfSpriteOne)
{
    PairlinkItemVisual& tile = NewTile();
    tile.SetType(-5, 0);
    EXPECT_EQ(tile.GetAppearance(), 1);
    EXPECT_EQ(tile.GetFrame(), 3);
    const BlockClone* clone = nullptr;
    for (const BlockClone& c : PairlinkConfig::self->GetBlockClones())
        if (c.id == tile.GetCloneId())
            clone = &c;
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->sprite, 1);
    EXPECT_EQ(clone->frame, 3);
    // Every configured layer of the copy shows frame 3 of sprite 1's variant.
    for (int k = 0; k < PairlinkConfig::LAYER_COUNT; ++k) {
        const int layer = PairlinkConfig::self->GetNormalBlockLayer(k);
        const auto it = registry.layers.find({tile.GetCloneId(), layer});
        ASSERT_NE(it, registry.layers.end()) << layer;
        EXPECT_EQ(it->second.first, PairlinkConfig::self->GetBlockSprites(k)[1].id);
        EXPECT_EQ(it->second.second, 3);
    }
}

// A tile sprite has as many frames as its frame file, one included; a file
// the sprite system cannot count leaves it none.
TEST_F(TileAppearance, ASpriteHasItsFrameFilesFrames)
{
    const struct
    {
        int counted;
        int frames;
    } cases[] = {{5, 5}, {1, 1}, {0, 0}, {-1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counted);
        registry.frameCount = c.counted;
        ASSERT_TRUE(PairlinkConfig::self->CreateGameConfig(PairlinkConfig::GAME_CONFIG_PATH));
        ASSERT_FALSE(PairlinkConfig::self->GetBlockSprites(0).empty());
        for (int k = 0; k < PairlinkConfig::LAYER_COUNT; ++k)
            for (const BlockSprite& sprite : PairlinkConfig::self->GetBlockSprites(k))
                EXPECT_EQ(sprite.frames, c.frames) << k << "/" << sprite.spriteIndex;
    }
}

// Only -1 means the sprite system has no such file or could not copy it: a
// file and a copy it numbers 0 are used like any other.
TEST_F(TileAppearance, ACopyNumberedZeroShowsItsFrames)
{
    registry.actorFile = 0;
    registry.nextClone = 0;
    PairlinkItemVisual& tile = NewTile();
    tile.SetType(-5, 0);
    ASSERT_EQ(tile.GetCloneId(), 0);
    for (int k = 0; k < PairlinkConfig::LAYER_COUNT; ++k) {
        const int layer = PairlinkConfig::self->GetNormalBlockLayer(k);
        EXPECT_NE(registry.layers.find({0, layer}), registry.layers.end()) << layer;
    }
}

// -1 is a copy the sprite system could not make: the tile keeps a stand-in
// id, and no copy's layer is pointed at frames for it.
TEST_F(TileAppearance, ACopyThatFailedHasNoLayerSet)
{
    registry.nextClone = -1;
    PairlinkItemVisual& tile = NewTile();
    tile.SetType(-5, 0);
    EXPECT_LT(tile.GetCloneId(), -1);
    for (const auto& layer : registry.layers)
        EXPECT_GE(layer.first.first, 0) << "layer " << layer.first.second << " of copy " << layer.first.first;
}

namespace {

// The board's sounds as the tiles play them.
struct TileSounds : PairlinkSound
{
    void Play(Vezaz::Entity*, int id, bool loop) override { played.push_back({id, loop}); }
    void Stop(Vezaz::Entity*, int) override {}
    std::vector<std::pair<int, bool>> played;
};

} // namespace

// A tile's link and bomb sounds play once each: none of them loops.
TEST_F(TileAppearance, ATilesSoundsPlayOnceWithoutLooping)
{
    TileSounds sounds;
    PairlinkSound::Install(&sounds);
    PairlinkItemVisual& tile = NewTile();
    tile.SetType(2, 0);
    tile.PlaySoundAndRelativeComboEffect(true, false);
    tile.PlaySoundAndRelativeComboEffect(true, true);
    PairlinkSound::Install(nullptr);
    ASSERT_EQ(sounds.played.size(), 2u);
    EXPECT_NE(sounds.played[0].first, sounds.played[1].first) << "the big bomb has its own sound";
    for (const auto& sound : sounds.played)
        EXPECT_FALSE(sound.second) << sound.first;
}

// The link that makes the tenth combo shows the combo's milestone on the
// bound combo panel; without the visual components (a board not yet or no
// longer shown) nobody hears the burst and the link goes on.
TEST_F(TileAppearance, MilestoneComboWithoutVisualComponentsShowsItsWord)
{
    ASSERT_EQ(LumoraVisualManager::self, nullptr);
    NPOwned<NPGUIPanel> page = NPMakeOwned<NPGUIPanel>();
    NPOwned<NPGUIPanel> panel = NPMakeOwned<NPGUIPanel>();
    panel->SetName("Combo_Panel");
    page->AddChild(NPGUIControlOwned(panel.release()), true);
    ComboEffectManager::Create();
    std::vector<int> particles;
    ComboEffectManager::self->SetParticlePlayer([&particles](int type, int, int) { particles.push_back(type); });
    ComboEffectManager::self->GainLayout(this, nullptr, page.get(), nullptr);
    TileSounds sounds;
    PairlinkSound::Install(&sounds);
    host.comboCount = 9;
    PairlinkItemVisual& tile = NewTile();
    tile.SetType(2, 0);
    tile.PlaySoundAndRelativeComboEffect(false, false);
    PairlinkSound::Install(nullptr);
    EXPECT_EQ(ComboEffectManager::self->GetCurrentCombo(), 10);
    EXPECT_TRUE(ComboEffectManager::self->IsPlaying());
    EXPECT_EQ(particles.size(), 1u);
    EXPECT_TRUE(sounds.played.empty()) << "the milestone's voices are the combo's, not the link's";
    ComboEffectManager::self->LostLayout(this);
    ComboEffectManager::Destroy();
}

TEST_F(TileAppearance, BoardTypeZeroHidesTheTile)
{
    PairlinkItemVisual& tile = NewTile();
    tile.SetType(-1, 0);
    EXPECT_EQ(tile.GetCloneId(), -1);
    EXPECT_FALSE(tile.GetSprite().IsShown());
    tile.SetItemState(PairlinkItemVisual::STAY, 0, false);
    EXPECT_FALSE(tile.GetSprite().IsShown());
    EXPECT_TRUE(PairlinkConfig::self->GetBlockClones().empty());
}

TEST_F(TileAppearance, StayHintOnABombAssertsAndKeepsItsLook)
{
    PairlinkItemVisual& tile = NewTile();
    tile.SetBomb();
    tile.SetItemState(PairlinkItemVisual::STAY, 0, false);
    ASSERT_EQ(tile.GetSprite().GetAction(), "stay");
    tile.SetItemState(PairlinkItemVisual::STAY_HINT, 0, false);
    EXPECT_EQ(tile.GetItemState(), PairlinkItemVisual::STAY);
    EXPECT_EQ(tile.GetSprite().GetAction(), "stay");
    EXPECT_FALSE(tile.GetHint().IsShown());
}

TEST_F(TileAppearance, StatesPlayTheirActionPerKind)
{
    struct Case
    {
        int kind; // 0 square, 1 bomb, 2 star
        int state;
        const char* action;
        bool loop;
    } const cases[] = {
        {0, PairlinkItemVisual::STAY, "stay", true},
        {0, PairlinkItemVisual::STAY_HINT, "stayHint", true},
        {0, PairlinkItemVisual::TOUCH_HINT, "pressed", true},
        {0, PairlinkItemVisual::TOUCHING_PAIRBLOCK, "wrong", false},
        {0, PairlinkItemVisual::TURNING, "roll", false},
        {0, PairlinkItemVisual::PREPARE, "unlimited", true},
        {1, PairlinkItemVisual::STAY, "stay", true},
        {1, PairlinkItemVisual::TOUCHING, "pressing", false},
        {2, PairlinkItemVisual::TOUCH, "pressed", false},
        {2, PairlinkItemVisual::REFRESH_SHOW, "appear", false},
    };
    for (const Case& c : cases) {
        PairlinkItemVisual& tile = NewTile();
        if (c.kind == 0)
            tile.SetType(0, 0);
        else if (c.kind == 1)
            tile.SetBomb();
        else
            tile.SetStar();
        tile.SetItemState(c.state, 0, false);
        EXPECT_EQ(tile.GetItemState(), c.state);
        EXPECT_EQ(tile.GetSprite().GetAction(), c.action) << c.kind << "/" << c.state;
        EXPECT_EQ(tile.GetSprite().IsLooping(), c.loop) << c.kind << "/" << c.state;
    }
}

// A resting bomb breathes once its idle seconds have passed, then rests
// again until the next breath.
TEST_F(TileAppearance, RestingBombBreathesOnceThenRestsAgain)
{
    PairlinkItemVisual& tile = NewTile();
    tile.SetBomb();
    tile.SetItemState(PairlinkItemVisual::STAY, 0, false);
    const int frames = (PairlinkConfig::self->GetBombIdleMax() + 1) * 32;
    for (int i = 0; i < frames && tile.GetItemState() == PairlinkItemVisual::STAY; ++i)
        tile.OnUpdate(1.0f / 32.0f);
    ASSERT_EQ(tile.GetItemState(), PairlinkItemVisual::BOMB_BREATH);
    EXPECT_EQ(tile.GetSprite().GetAction(), "breath");
    EXPECT_EQ(tile.GetAttachSprite().GetAction(), "bombx2breath");

    tile.OnUpdate(1.0f / 32.0f);
    EXPECT_EQ(tile.GetItemState(), PairlinkItemVisual::STAY) << "the breath played once";
    EXPECT_EQ(tile.GetSprite().GetAction(), "stay");
    EXPECT_EQ(tile.GetAttachSprite().GetAction(), "bombx2stay");
}

TEST_F(TileAppearance, BombTakesTheDoubledLookWhileItemOneIsInUse)
{
    host.itemInUse = 1;
    PairlinkItemVisual& tile = NewTile();
    tile.SetBomb();
    EXPECT_EQ(tile.GetAttachSprite().GetAction(), "bombx4stay");
    tile.SetItemState(PairlinkItemVisual::STAY, 0, false);
    EXPECT_EQ(tile.GetSprite().GetAction(), "stayPro");
}

// Without art the companion has nothing to play on: nothing of the removal
// (its particle) is left once the square has gone.
TEST_F(TileAppearance, RemovingASquareMovesOnAtOnceAndTheCompanionPlays)
{
    System::Create();
    PairlinkItemVisual& tile = NewTile();
    ItemShow show;
    show.OnCreate(nullptr);
    show.SetRelatedItem(&tile);
    tile.SetType(1, PairlinkItemVisual::ATTACH_TIME);
    EXPECT_EQ(tile.GetAttachSprite().GetAction(), "time");
    tile.SetItemState(PairlinkItemVisual::REMOVE, 0, false);
    EXPECT_EQ(tile.GetItemState(), PairlinkItemVisual::HIDDEN);
    EXPECT_EQ(tile.GetAttach(), 0);
    EXPECT_EQ(show.GetShownParticle(), -1);
    System::Destroy();
}

namespace {

// The game's rules (the AI components) hear what went with a removed
// square: each kind of attachment its own event, so that a bomb goes off,
// the seconds are added or the super attachment clears its line.
class TileRemovalEvents : public TileAppearance
{
protected:
    static constexpr char kRules[] = "RecordingRules";
    using Rules = FrameworkTest::Recording<Vezaz::AIComponent, kRules>;

    void SetUp() override
    {
        TileAppearance::SetUp();
        Vezaz::App::Create();
        Vezaz::App::self->Initialize(&listener, 0.0f);
        Vezaz::EntityManager::self->AddComponentPrototype(std::make_unique<Rules>());
        FrameworkTest::AddTemplates(FrameworkTest::TemplateXml({{"Game", {"<ClassName>RecordingRules</ClassName>"}}}));
        Vezaz::Entity* game = Vezaz::EntityManager::self->CreateEntity("Game", "game");
        ASSERT_NE(game, nullptr);
        rules = dynamic_cast<Rules*>(game->GetComponent(Vezaz::AIComponent::FAMILY));
        ASSERT_NE(rules, nullptr);
    }
    void TearDown() override
    {
        tiles.clear();
        Vezaz::Singleton<Vezaz::App>::Destroy();
        TileAppearance::TearDown();
    }

    Vezaz::AppListener listener;
    Rules* rules = nullptr;
};

} // namespace

TEST_F(TileRemovalEvents, EachAttachmentTellsTheRulesWhenItsSquareGoes)
{
    using Item = PairlinkItemVisual;
    const struct
    {
        const char* name;
        int attach;
        int removal;
        int event; // 0: none
    } cases[] = {
        {"super", Item::ATTACH_SUPER, Item::REMOVE, EVENT_SUPER_ATTACH_REMOVED},
        {"time", Item::ATTACH_TIME, Item::REMOVE, EVENT_TIME_ATTACH_REMOVED},
        {"small bomb", Item::ATTACH_BOMB_SMALL, Item::REMOVE, EVENT_BOMB_ATTACH_REMOVED},
        {"middle bomb, blown away", Item::ATTACH_BOMB_MIDDLE, Item::BOMB_REMOVE, EVENT_BOMB_ATTACH_REMOVED},
        {"large bomb", Item::ATTACH_BOMB_LARGE, Item::REMOVE, EVENT_BOMB_ATTACH_REMOVED},
        {"no attachment", 0, Item::REMOVE, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PairlinkItemVisual& tile = NewTile();
        tile.SetType(1, c.attach);
        rules->events.clear();
        tile.SetItemState(c.removal, 0, false);
        const std::vector<std::pair<int, int>> heard =
            c.event == 0 ? std::vector<std::pair<int, int>>{}
                         : std::vector<std::pair<int, int>>{{Vezaz::EVENT_CATEGORY_GAME, c.event}};
        EXPECT_EQ(rules->events, heard);
        EXPECT_EQ(tile.GetAttach(), 0);
    }
}

// A square coming onto the board plays its way in and then rests in its
// stay loop, ready for a touch; the rules hear once that it is in (a board's
// first tiles and a refilled one) or back (a turned one).
TEST_F(TileRemovalEvents, SquareComingInRestsInItsStayLoopAndTellsTheRules)
{
    using Item = PairlinkItemVisual;
    const struct
    {
        int state;
        std::vector<int> then; // the states it moves through, one a finished action
        int event;
    } cases[] = {
        {Item::APPEAR, {Item::TURNING_2, Item::STAY}, EVENT_APPEARED},
        {Item::TURNING, {Item::STAY}, EVENT_REAPPEARED},
        {Item::ICE_APPEARING, {Item::ICE}, EVENT_APPEARED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Item::StateName(c.state));
        PairlinkItemVisual& tile = NewTile();
        tile.SetType(0, 0);
        rules->events.clear();
        tile.SetItemState(c.state, 0, false);
        std::vector<int> states;
        for (int i = 0; i < 4; ++i) {
            tile.OnUpdate(1.0f / 32.0f);
            if (states.empty() || states.back() != tile.GetItemState())
                states.push_back(tile.GetItemState());
        }
        EXPECT_EQ(states, c.then);
        EXPECT_TRUE(tile.GetSprite().IsLooping()) << tile.GetSprite().GetAction();
        EXPECT_EQ(rules->events, (std::vector<std::pair<int, int>>{{Vezaz::EVENT_CATEGORY_GAME, c.event}}));
    }
}

TEST_F(TileAppearance, AnUndrawableActionEndsAtTheNextUpdate)
{
    // Without art the bomb's removal would otherwise never reach its end.
    PairlinkItemVisual& tile = NewTile();
    ItemShow show;
    show.OnCreate(nullptr);
    show.SetRelatedItem(&tile);
    tile.SetBomb();
    tile.SetItemState(PairlinkItemVisual::REMOVE, 0, false);
    EXPECT_EQ(tile.GetItemState(), PairlinkItemVisual::REMOVE);
    tile.OnUpdate(1.0f / 32.0f);
    EXPECT_EQ(tile.GetItemState(), PairlinkItemVisual::HIDDEN);
}

// Without the sprite system (no registry installed) no tile's frame file
// exists, and the bomb and the star have no file: their tiles play their
// actions with nothing drawn.
TEST_F(TileAppearance, WithoutTheSpriteSystemABombOrAStarDrawsNothing)
{
    PairlinkConfig::Destroy();
    PairlinkArtRegistry::Install(nullptr);
    PairlinkConfig::Create();
    ASSERT_TRUE(PairlinkConfig::self->CreateGameConfig(PairlinkConfig::GAME_CONFIG_PATH));
    for (int k = 0; k < PairlinkConfig::LAYER_COUNT; ++k) {
        ASSERT_FALSE(PairlinkConfig::self->GetBlockSprites(k).empty()) << k;
        for (const BlockSprite& sprite : PairlinkConfig::self->GetBlockSprites(k)) {
            EXPECT_EQ(sprite.id, -1) << k << "/" << sprite.spriteIndex;
            EXPECT_EQ(sprite.frames, 0) << k << "/" << sprite.spriteIndex;
        }
    }
    PairlinkItemVisual& bomb = NewTile();
    bomb.SetBomb();
    bomb.SetItemState(PairlinkItemVisual::STAY, 0, false);
    EXPECT_EQ(bomb.GetSprite().GetAction(), "stay");
    EXPECT_FALSE(bomb.GetSprite().IsShown());
    PairlinkItemVisual& star = NewTile();
    star.SetStar();
    star.SetItemState(PairlinkItemVisual::STAY, 0, false);
    EXPECT_FALSE(star.GetSprite().IsShown());
}

// A tapped bomb plays its removal on the companion, then leaves the cell:
// nothing of it (tile, "bombx2stay" attachment) stays drawn, and the rules
// hear that its removal ended.
TEST_F(TileAppearance, SpentBombLeavesNothingOnItsCell)
{
    for (int state : {PairlinkItemVisual::BOMB_REMOVE, PairlinkItemVisual::BOMB_REMOVE_2}) {
        SCOPED_TRACE(PairlinkItemVisual::StateName(state));
        PairlinkItemVisual& tile = NewTile();
        ItemShow show;
        show.OnCreate(nullptr);
        show.SetRelatedItem(&tile);
        tile.SetBomb();
        tile.SetItemState(PairlinkItemVisual::STAY, 0, false);
        ASSERT_TRUE(tile.GetAttachSprite().IsShown());
        tile.SetItemState(state, 19, false);
        EXPECT_EQ(tile.GetItemState(), state);
        tile.OnUpdate(1.0f / 32.0f);
        EXPECT_EQ(tile.GetItemState(), PairlinkItemVisual::HIDDEN);
        EXPECT_FALSE(tile.GetSprite().IsShown());
        EXPECT_FALSE(tile.GetAttachSprite().IsShown());
        EXPECT_FALSE(show.GetSprite().IsShown());
        EXPECT_EQ(tile.GetPendingMessage(), 0) << "the removal's end never reached the rules";
    }
}

// Each way a tile leaves the board shows its particle on the companion: a
// removed or blown bomb its blast, a shot square its shot, broken ice its
// shards, a square gone at the game's end its sparkle.
TEST_F(TileAppearance, EachRemovalShowsItsParticleOnTheCompanion)
{
    using Item = PairlinkItemVisual;
    enum Kind { SQUARE, BOMB, STAR };
    const struct
    {
        const char* name;
        Kind kind;
        int state;
        int particle;
    } cases[] = {
        {"bomb removed", BOMB, Item::REMOVE, 0},
        {"star removed", STAR, Item::REMOVE, 16},
        {"bomb blown", BOMB, Item::BOMB_REMOVE, 0},
        {"bomb blown by a second bomb", BOMB, Item::BOMB_REMOVE_2, 0},
        {"square shot", SQUARE, Item::SHOT_REMOVE, 15},
        {"bomb shot", BOMB, Item::SHOT_REMOVE, 16},
        {"star shot", STAR, Item::SHOT_REMOVE, 16},
        {"ice broken", SQUARE, Item::ICE_BREAK, 20},
        {"square gone", SQUARE, Item::GONE, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PairlinkItemVisual& tile = NewTile();
        ItemShow show;
        show.OnCreate(nullptr);
        show.SetRelatedItem(&tile);
        if (c.kind == BOMB)
            tile.SetBomb();
        else if (c.kind == STAR)
            tile.SetStar();
        else
            tile.SetType(1, 0);
        tile.SetItemState(Item::STAY, 0, false);
        ASSERT_EQ(show.GetShownParticle(), -1);
        tile.SetItemState(c.state, 19, false);
        EXPECT_EQ(show.GetShownParticle(), c.particle);
    }
}

// A square being prepared fades in from the configuration's start alpha; one
// that leaves its preparation before the fade has ended is drawn whole.
TEST_F(TileAppearance, ASquareLeavingItsPreparationEarlyIsDrawnWhole)
{
    const float start = PairlinkConfig::self->GetGameplay().preparedAlphaStart;
    ASSERT_LT(start, 1.0f);
    host.prepareTime = 2.0f;
    PairlinkItemVisual& tile = NewTile();
    tile.SetType(1, PairlinkItemVisual::ATTACH_TIME);
    tile.SetItemState(PairlinkItemVisual::PREPARE, 0, false);
    EXPECT_FLOAT_EQ(tile.GetSprite().GetAlpha(), start);
    tile.SetItemState(PairlinkItemVisual::STAY, 0, false);
    EXPECT_FLOAT_EQ(tile.GetSprite().GetAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(tile.GetAttachSprite().GetAlpha(), 1.0f);
    tile.OnUpdate(0.5f);
    EXPECT_FLOAT_EQ(tile.GetSprite().GetAlpha(), 1.0f) << "the fade went on after the preparation";
}

// A hinted tile touched rings the link while the rules have a pair going,
// and is silent otherwise.
TEST_F(TileAppearance, TouchingAHintedTileRingsOnlyWhileAPairGoes)
{
    for (bool going : {false, true}) {
        SCOPED_TRACE(going ? "a pair going" : "none");
        TileSounds sounds;
        PairlinkSound::Install(&sounds);
        host.pairBeingRemoved = going;
        PairlinkItemVisual& tile = NewTile();
        tile.SetType(2, 0);
        tile.SetItemState(PairlinkItemVisual::TOUCHING_HINT, 0, false);
        PairlinkSound::Install(nullptr);
        EXPECT_EQ(sounds.played.size(), going ? 1u : 0u);
    }
}

TEST_F(TileAppearance, TwoTileTeamsAlternate)
{
    ASSERT_EQ(PairlinkConfig::self->GetNormalTeamSprites().size(), 2u);
    int previous = PairlinkConfig::self->GetSelectedTileTeam();
    for (int game = 0; game < 6; ++game) {
        const int team = PairlinkConfig::self->InitBlockTeamSprite(PAIRLINK_MODE_ENDLESS);
        EXPECT_EQ(team, 1 - previous);
        EXPECT_EQ(PairlinkConfig::self->GetSelectedTileTeam(), team);
        previous = team;
    }
}

TEST_F(TileAppearance, AppearanceListDealsEveryFrameOfTheTeamOnce)
{
    const auto& shows = PairlinkConfig::self->GetBlockShows();
    const int team = PairlinkConfig::self->GetSelectedTileTeam();
    const int sprite = PairlinkConfig::self->GetNormalTeamSprites()[size_t(team)].spriteIndex;
    ASSERT_EQ(shows.size(), 5u);
    std::vector<bool> seen(5, false);
    for (const BlockShow& show : shows) {
        EXPECT_EQ(show.sprite, sprite);
        ASSERT_GE(show.frame, 0);
        ASSERT_LT(show.frame, 5);
        EXPECT_FALSE(seen[size_t(show.frame)]);
        seen[size_t(show.frame)] = true;
    }
}

TEST_F(TileAppearance, NewPlayersSeeOneTeamFewer)
{
    PairlinkConfig::self->SetBestPlayTotal(PairlinkConfig::FULL_TEAM_RESULTS - 1);
    for (int game = 0; game < 4; ++game)
        EXPECT_EQ(PairlinkConfig::self->InitBlockTeamSprite(PAIRLINK_MODE_QUICK), 0);
}

// The state table ends at BOMB_HIDDEN: a number past either end has no row
// and is named UNKNOWN, never read from beyond the table.
TEST(TileStates, NumbersOutsideTheTableAreUnknown)
{
    EXPECT_STREQ(PairlinkItemVisual::StateName(PairlinkItemVisual::BOMB_HIDDEN), "BOMB_HIDDEN");
    for (int state : {-2, PairlinkItemVisual::BOMB_HIDDEN + 1, 99})
        EXPECT_STREQ(PairlinkItemVisual::StateName(state), "UNKNOWN") << state;
}

TEST(TileTeams, FourTeamsNeverRepeatThePreviousTeam)
{
    TempDir dir;
    std::string xml = "<Data><NormalBlockSprite><Sprite Path=\"a/\" File=\"s.xml\"/></NormalBlockSprite>"
                      "<NormalTeamSprite>";
    for (int i = 0; i < 4; ++i)
        xml += "<Team SpriteIndex=\"0\"/>";
    xml += "</NormalTeamSprite></Data>";
    dir.WriteFile(GetEncryptFileName("Cfg.xml"), EncodeEncryptedFile(xml));
    CloningRegistry registry;
    PairlinkArtRegistry::Install(&registry);
    PairlinkConfig config;
    config.CreateGameConfig(dir.File("Cfg.xml"));
    ASSERT_EQ(config.GetNormalTeamSprites().size(), 4u);
    config.SetBestPlayTotal(20);
    RandomGenerator::Init(3);
    int previous = config.InitBlockTeamSprite(PAIRLINK_MODE_QUICK);
    std::set<int> seen = {previous};
    for (int game = 0; game < 40; ++game) {
        const int team = config.InitBlockTeamSprite(PAIRLINK_MODE_QUICK);
        EXPECT_NE(team, previous);
        seen.insert(team);
        previous = team;
    }
    EXPECT_EQ(seen.size(), 4u);
    PairlinkArtRegistry::Install(nullptr);
}

// The tile says it acted on a pause and on the resume after it; a second
// pause while paused is not acted on.
TEST_F(TileAppearance, PauseHidesTheTileAndResumeRestoresIt)
{
    PairlinkItemVisual& tile = NewTile();
    tile.GetActor()->SetEnabled(true);
    Vezaz::EventLedger::Reset();
    Vezaz::Event pause(6, Lumora::EVENT_VISUAL_PAUSED);
    Vezaz::Event resume(6, Lumora::EVENT_VISUAL_RESUMED);
    tile.OnEvent(&pause);
    tile.OnEvent(&pause);
    EXPECT_FALSE(tile.GetActor()->IsEnabled());
    tile.OnEvent(&resume);
    EXPECT_TRUE(tile.GetActor()->IsEnabled());
    EXPECT_EQ(Vezaz::EventLedger::Of(6, Lumora::EVENT_VISUAL_PAUSED).heard, 1u);
    EXPECT_EQ(Vezaz::EventLedger::Of(6, Lumora::EVENT_VISUAL_RESUMED).heard, 1u);
    Vezaz::EventLedger::Reset();
}

// A tile hidden when the game pauses stays hidden when it resumes.
TEST_F(TileAppearance, PauseAndResumeLeaveAHiddenTileHidden)
{
    PairlinkItemVisual& tile = NewTile();
    tile.GetActor()->SetEnabled(false);
    Vezaz::EventLedger::Reset();
    Vezaz::Event pause(6, Lumora::EVENT_VISUAL_PAUSED);
    Vezaz::Event resume(6, Lumora::EVENT_VISUAL_RESUMED);
    tile.OnEvent(&pause);
    tile.OnEvent(&resume);
    EXPECT_FALSE(tile.GetActor()->IsEnabled());
    tile.OnUpdate(1.0f / 32.0f); // hidden, and without a companion
    EXPECT_EQ(tile.GetItemState(), PairlinkItemVisual::HIDDEN);
    Vezaz::EventLedger::Reset();
}
