#include <algorithm>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "HeadlessGL.h"
#include "ItemShow.h"
#include "NP2DSActor.h"
#include "NP2DSActorFileMgr.h"
#include "NP2DSActorRef.h"
#include "NP2DSAssetFile.h"
#include "NP2DSFrameFileMgr.h"
#include "NP2DSFrameRef.h"
#include "NP2DSLayer.h"
#include "PairlinkItemHost.h"
#include "NP2DSLib.h"
#include "NPConfig.h"
#include "NPParticleSFX.h"
#include "NPRender.h"
#include "PairlinkConfig.h"
#include "PairlinkForegroundVisual.h"
#include "PairlinkItemVisual.h"
#include "PairlinkLinkVisual.h"
#include "PairlinkSprite.h"
#include "PairlinkSpriteArt.h"
#include "PairlinkVisual.h"
#include "ParticleManager.h"
#include "RandomGenerator.h"
#include "System.h"

using namespace Lumora;

namespace {

// The built bundle's sprite catalogue and art on a headless renderer, with
// the gameplay configuration reading its art through the sprite library.
class BundleArt : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.Ok()) << gl.Error();
        NPRender::Init();
        NPRender::SetResolutionW(960);
        NPRender::SetResolutionH(640);
        NPConfig::m2DSResourceMeta.clear();
        NP2DSLib::Init();
        System::Create();
        RandomGenerator::Init(9);
        PairlinkArtRegistry::Install(&art);
        PairlinkConfig::Create();
        ASSERT_TRUE(PairlinkConfig::self->CreateGameConfig(PairlinkConfig::GAME_CONFIG_PATH));
        PairlinkConfig::self->InitBlockTeamSprite(PAIRLINK_MODE_QUICK);
    }
    void TearDown() override
    {
        PairlinkConfig::Destroy();
        PairlinkArtRegistry::Install(nullptr);
        System::Destroy();
        NP2DSLib::ShutDown();
        NPRender::ShutDown();
    }

    HeadlessGL gl{960, 640};
    PairlinkSpriteArt art;
};

struct Host : PairlinkItemHost
{
    int GetComboCount() const override { return 0; }
    bool HasPairBeingRemoved() const override { return false; }
    void* GetCellRecord(int) override { return nullptr; }
    bool IsItemInUse(int) const override { return false; }
};

// A square tile of the first appearance on cell 0 with its companion, as the
// board pairs them.
struct TileAndCompanion
{
    TileAndCompanion()
    {
        tile.OnCreate(nullptr);
        tile.InitItem(0, 0.0f, &host);
        tile.SetType(0, 0);
        show.OnCreate(nullptr);
        show.SetRelatedItem(&tile);
    }
    Host host;
    PairlinkItemVisual tile;
    ItemShow show;
};

} // namespace

TEST_F(BundleArt, EveryActionFileHasTheActionsTheVisualsPlay)
{
    struct Case
    {
        const char* path;
        const char* file;
        std::vector<const char*> actions;
    } const cases[] = {
        {"Art/Pairlink/Action/Effect/", "Hint.npAction", {"hint",           "Clock",
                                                          "time",           "timepress",
                                                          "squarex2",       "squarex2press",
                                                          "squarex4",       "squarex4press",
                                                          "fresh",          "freshpress",
                                                          "BombAttachLow",  "BombAttachLowPress",
                                                          "BombAttachMid",  "BombAttachMidPress",
                                                          "BombAttachHigh", "BombAttachHighPress",
                                                          "bombx2stay",     "bombx2breath",
                                                          "bombx4stay",     "bombx4breath"}},
        {"Art/Pairlink/Action/Square/", "Square_Effect.npAction", {"Addcoin", "baozhaPro"}},
        {"Art/Pairlink/Action/Bg/", "bg_touch.npAction", {"touch"}},
        {"Art/Pairlink/Action/Bg/", "fengcheBG.npAction", {"hold", "in", "out"}},
        {"Art/Pairlink/Action/Bg/", "3boom_BG.npAction", {"hold", "in", "out"}},
        {"Art/Pairlink/Action/Hud/", "Fever.npAction", {"timeover", "fever", "fever_in", "fever_out", "BG_Shine"}},
        {"Art/Pairlink/Action/Effect/", "foregroundEffect.npAction", {"Hint", "timefly", "time"}},
        {"Art/Game/Pairlink/",
         "block.xml",
         {"stay", "stayHint", "pressing", "wrong", "pressed", "appear", "disappear", "ice", "iceAppear", "icebreak",
          "unlimited", "refresh_01", "refresh_02", "beat", "roll", "bomb"}},
        {"Art/Game/Pairlink/",
         "bomb.xml",
         {"stay", "stayPro", "pressing", "appear", "disappear", "jump", "unlimited", "lastpang", "hide", "breath",
          "breathPro"}},
        {"Art/Game/Pairlink/", "star.xml", {"stay", "pressing", "pressed", "appear", "disappear", "unlimited"}},
    };
    for (const Case& c : cases) {
        const int file = PairlinkSprite::ActorFileId(c.path, c.file, "missing");
        ASSERT_GE(file, 0) << c.file;
        NP2DSAssetFile* loaded = NP2DSActorFileMgr::sInstance->GetLoadedFile(uint32_t(file));
        for (const char* action : c.actions)
            EXPECT_NE(loaded->GetAssetID(action), 0xFFFFFFFFu) << c.file << " " << action;
    }
}

TEST_F(BundleArt, AttachStayActionsAreDirectlyFollowedByTheirPress)
{
    const int file = PairlinkSprite::ActorFileId("Art/Pairlink/Action/Effect/", "Hint.npAction", "missing");
    ASSERT_GE(file, 0);
    NP2DSAssetFile* loaded = NP2DSActorFileMgr::sInstance->GetLoadedFile(uint32_t(file));
    for (const char* stay :
         {"time", "squarex2", "squarex4", "fresh", "BombAttachLow", "BombAttachMid", "BombAttachHigh"}) {
        const uint32_t id = loaded->GetAssetID(stay);
        const std::string press = std::string(stay) + (std::string(stay).rfind("Bomb", 0) == 0 ? "Press" : "press");
        EXPECT_EQ(loaded->GetAssetID(press), id + 1) << stay;
    }
}

TEST_F(BundleArt, TileAppearanceCopiesDrawTheirOwnFrames)
{
    Host host;
    PairlinkItemVisual a, b;
    a.OnCreate(nullptr);
    b.OnCreate(nullptr);
    a.InitItem(0, 0.0f, &host);
    b.InitItem(1, 0.0f, &host);
    a.SetType(0, 0);
    b.SetType(1, 0);
    ASSERT_GE(a.GetCloneId(), 0);
    ASSERT_NE(a.GetCloneId(), b.GetCloneId());
    a.SetItemState(PairlinkItemVisual::STAY, 0, false);
    EXPECT_TRUE(a.GetSprite().IsPlaying());
    EXPECT_GT(a.GetSprite().GetArtWidth(), 0.0f);
}

// A layer of a tile's copy of the block file shows the frame dealt to it, on
// every key of every action; a frame below zero changes nothing and says so.
TEST_F(BundleArt, ACopysLayerShowsTheFrameDealtToIt)
{
    const int copy = art.CloneActorFile(art.GetActorFileID("Art/Game/Pairlink/", "block.xml"));
    ASSERT_GE(copy, 0);
    const int layer = PairlinkConfig::self->GetNormalBlockLayer(0);
    ASSERT_FALSE(PairlinkConfig::self->GetBlockSprites(0).empty());
    const BlockSprite& sprite = PairlinkConfig::self->GetBlockSprites(0).front();
    ASSERT_GE(sprite.id, 0);
    ASSERT_GT(sprite.frames, 2);
    ASSERT_TRUE(art.SetCloneLayerFrame(copy, layer, sprite.id, 2));
    EXPECT_FALSE(art.SetCloneLayerFrame(copy, layer, sprite.id, -1));
    NP2DSAssetFile* file = NP2DSActorFileMgr::sInstance->GetLoadedFileIfAny(uint32_t(copy));
    ASSERT_NE(file, nullptr);
    int keys = 0;
    for (uint32_t id : file->GetIDList()) {
        auto* actor = dynamic_cast<NP2DSActor*>(file->GetAsset(id));
        if (actor == nullptr || size_t(layer) >= actor->GetLayers().size())
            continue;
        for (NP2DSFrameRef* key : actor->GetLayers()[size_t(layer)]->GetFrameRefs()) {
            EXPECT_EQ(key->m_uFrameFile, uint32_t(sprite.id));
            EXPECT_EQ(key->FrameID, 2u);
            ++keys;
        }
    }
    EXPECT_GT(keys, 0);
}

// The bomb and the star draw from their own action files (the bomb's is the
// catalogue's first).
TEST_F(BundleArt, BombsAndStarsDrawTheirArt)
{
    Host host;
    for (bool bomb : {true, false}) {
        SCOPED_TRACE(bomb ? "bomb" : "star");
        PairlinkItemVisual tile;
        tile.OnCreate(nullptr);
        tile.InitItem(0, 0.0f, &host);
        if (bomb)
            tile.SetBomb();
        else
            tile.SetStar();
        tile.SetItemState(PairlinkItemVisual::STAY, 0, false);
        EXPECT_TRUE(tile.GetSprite().IsPlaying());
        EXPECT_GT(tile.GetSprite().GetArtWidth(), 0.0f);
    }
}

// An action its file lacks draws nothing: the sprite reports no art width
// rather than the width of the action it played before.
TEST_F(BundleArt, AnActionTheFileLacksHasNoArtWidth)
{
    Host host;
    PairlinkItemVisual tile;
    tile.OnCreate(nullptr);
    tile.InitItem(0, 0.0f, &host);
    tile.SetBomb();
    PairlinkSprite& sprite = tile.GetSprite();
    ASSERT_TRUE(sprite.Play("stay", true));
    ASSERT_GT(sprite.GetArtWidth(), 0.0f);
    EXPECT_FALSE(sprite.Play("nothere", false));
    EXPECT_FALSE(sprite.IsPlaying());
    EXPECT_EQ(sprite.GetArtWidth(), 0.0f);
}

// A tile copy's layer takes a frame only where its actors have that layer:
// the answer says whether any frame was set, and a layer beyond every
// actor's, or a frame file or frame that is none, leaves the copy alone.
TEST_F(BundleArt, ACopysLayerFrameIsSetOnlyWhereTheLayerExists)
{
    const int tile = PairlinkSprite::ActorFileId("Art/Game/Pairlink/", "block.xml", "missing");
    ASSERT_GE(tile, 0);
    const int copy = art.CloneActorFile(tile);
    ASSERT_GE(copy, 0);
    const int frames = art.GetFrameFileID("Art/Game/Pairlink/", "fruit_1.xml");
    ASSERT_GE(frames, 0);
    EXPECT_TRUE(art.SetCloneLayerFrame(copy, 0, frames, 0));
    EXPECT_FALSE(art.SetCloneLayerFrame(copy, 1000, frames, 0));
    EXPECT_FALSE(art.SetCloneLayerFrame(copy, 0, -1, 0));
    EXPECT_FALSE(art.SetCloneLayerFrame(copy, 0, frames, -1));
    EXPECT_FALSE(art.SetCloneLayerFrame(copy, -1, frames, 0));
}

TEST_F(BundleArt, OneShotActionsEndAndMoveTheTileOn)
{
    using Item = PairlinkItemVisual;
    const struct
    {
        int state;
        int next;
    } cases[] = {
        {Item::PREPARE_END, Item::STAY},         {Item::ERROR_TIP, Item::STAY},
        {Item::ERROR_TIP_HINT, Item::STAY_HINT}, {Item::ERRORR_TIP_LAST, Item::TOUCH},
        {Item::ERROR_TIP_LAST_HINT, Item::TOUCH_HINT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Item::StateName(c.state));
        Host host;
        PairlinkItemVisual tile;
        tile.OnCreate(nullptr);
        tile.InitItem(0, 0.0f, &host);
        tile.SetType(0, 0);
        tile.SetItemState(c.state, 0, false);
        EXPECT_TRUE(tile.GetSprite().IsPlaying());
        for (int i = 0; i < 64 && tile.GetItemState() == c.state; ++i) {
            tile.GetActor()->Update(1.0f / 32.0f);
            tile.OnUpdate(1.0f / 32.0f);
        }
        EXPECT_EQ(tile.GetItemState(), c.next);
    }
}

// The tile's companion draws its hint from the tiles' effect file and its
// attachment effects from the square's effect file, one effect at a time;
// the foreground effect draws from a file of its own.
TEST_F(BundleArt, CompanionAndForegroundPlayFromTheirOwnActionFiles)
{
    TileAndCompanion pair;
    ItemShow& show = pair.show;
    const int hint = PairlinkSprite::ActorFileId("Art/Pairlink/Action/Effect/", "Hint.npAction", "missing");
    const int square = PairlinkSprite::ActorFileId("Art/Pairlink/Action/Square/", "Square_Effect.npAction", "missing");
    ASSERT_GE(hint, 0);
    ASSERT_GE(square, 0);
    EXPECT_EQ(show.GetHint().GetActorFile(), hint);
    EXPECT_TRUE(show.GetHint().IsPlaying());
    EXPECT_EQ(show.GetEffect().GetActorFile(), square);
    EXPECT_TRUE(show.PlayEffect("Addcoin"));
    EXPECT_TRUE(show.GetEffect().IsPlaying());
    EXPECT_TRUE(show.GetEffect().IsShown());
    EXPECT_FALSE(show.PlayEffect("baozhaPro")) << "a second effect while the first plays";
    EXPECT_EQ(show.GetEffect().GetAction(), "Addcoin");
    EXPECT_FALSE(show.PlayEffect(""));

    PairlinkForegroundVisual foreground;
    foreground.OnCreate(nullptr);
    const int effect = PairlinkSprite::ActorFileId("Art/Pairlink/Action/Effect/", "foregroundEffect.npAction", "missing");
    ASSERT_GE(effect, 0);
    EXPECT_EQ(foreground.GetSprite().GetActorFile(), effect);
    const Vezaz::Vec2D<float> at(40, 60);
    foreground.SetState(PairlinkForegroundVisual::HINT, &at);
    EXPECT_TRUE(foreground.GetSprite().IsPlaying());
    EXPECT_TRUE(foreground.GetSprite().IsShown());
}

// A sprite made without a parent has no instance (nothing would own it): it
// plays nothing, even from a loaded file.
TEST_F(BundleArt, ASpriteMadeWithoutAParentPlaysNothing)
{
    const int file = PairlinkSprite::ActorFileId("Art/Pairlink/Action/Effect/", "Hint.npAction", "missing");
    ASSERT_GE(file, 0);
    PairlinkSprite sprite;
    sprite.Create(nullptr, file, "alone");
    EXPECT_EQ(sprite.GetActorRef(), nullptr);
    EXPECT_FALSE(sprite.Play("hint", true));
    EXPECT_FALSE(sprite.IsPlaying());
}

// A sprite that was never placed plays at its parent's origin: the
// companion's hint lies on the companion, not beside it.
TEST_F(BundleArt, AnUnplacedSpritePlaysAtItsParentsOrigin)
{
    TileAndCompanion pair;
    ItemShow& show = pair.show;
    ASSERT_TRUE(show.GetHint().IsPlaying());
    const NP2DSActorRef* hint = show.GetHint().GetActorRef();
    ASSERT_NE(hint, nullptr);
    EXPECT_FLOAT_EQ(hint->LocalTrans.x, 0.0f);
    EXPECT_FLOAT_EQ(hint->LocalTrans.y, 0.0f);
}

// The foreground effect finds its action file in the bundle: each state
// plays drawn art.
TEST_F(BundleArt, ForegroundEffectsDrawTheBundlesArt)
{
    for (auto state : {PairlinkForegroundVisual::HINT, PairlinkForegroundVisual::TIME_FLY,
                       PairlinkForegroundVisual::TIME}) {
        SCOPED_TRACE(state);
        PairlinkForegroundVisual foreground;
        foreground.OnCreate(nullptr);
        foreground.SetState(state, nullptr);
        EXPECT_TRUE(foreground.GetSprite().IsPlaying());
        EXPECT_GT(foreground.GetSprite().GetArtWidth(), 0.0f);
    }
}

// A tile that goes takes its companion's particles with it: the ice
// break's particle is off once the tile is hidden.
TEST_F(BundleArt, AHiddenTilesCompanionShowsNoParticle)
{
    constexpr int kIceBreakParticle = 20;
    ParticleManager::Create();
    for (int type : {kIceBreakParticle, PairlinkItemVisual::PARTICLE_CELL})
        ASSERT_TRUE(ParticleManager::self->LoadParticleTemplate(ParticleManager::kParticleFiles[type], type));
    {
        TileAndCompanion pair;
        PairlinkItemVisual& tile = pair.tile;
        ItemShow& show = pair.show;
        const auto enabledParticles = [&show] {
            int enabled = 0;
            for (NPRenderObject* child : show.GetActor()->GetChildren())
                if (dynamic_cast<NPParticleSFX*>(child) != nullptr && child->IsEnabled())
                    ++enabled;
            return enabled;
        };
        tile.SetItemState(PairlinkItemVisual::ICE_BREAK, 0, false);
        ASSERT_EQ(show.GetShownParticle(), kIceBreakParticle);
        EXPECT_EQ(enabledParticles(), 1);
        for (int i = 0; i < 64 && tile.GetItemState() != PairlinkItemVisual::STAY; ++i) {
            tile.GetActor()->Update(1.0f / 32.0f);
            tile.OnUpdate(1.0f / 32.0f);
        }
        ASSERT_EQ(tile.GetItemState(), PairlinkItemVisual::STAY);
        EXPECT_EQ(show.GetShownParticle(), kIceBreakParticle) << "the shards fly on when the ice has broken";
        EXPECT_EQ(enabledParticles(), 1);
        tile.InvalideItem();
        EXPECT_EQ(tile.GetItemState(), PairlinkItemVisual::HIDDEN);
        EXPECT_EQ(show.GetShownParticle(), -1);
        EXPECT_EQ(enabledParticles(), 0);
    }
    ParticleManager::Destroy();
}

// A square removed by a link leaves its cell at once (the rules hear of it
// and may fill the cell again), while its companion plays the removal, its
// particle and the carried clock's effect; once the removal has played
// nothing of it stays drawn. A stage cleared, or a new tile on the cell,
// takes the removal away before its end.
TEST_F(BundleArt, ALinkedSquaresCompanionPlaysItsRemovalOut)
{
    constexpr int kLinkParticle = 1;
    ParticleManager::Create();
    ASSERT_TRUE(ParticleManager::self->LoadParticleTemplate(ParticleManager::kParticleFiles[kLinkParticle],
                                                            kLinkParticle));
    enum Next { PLAYED_OUT, STAGE_CLEARED, NEW_TILE };
    for (Next next : {PLAYED_OUT, STAGE_CLEARED, NEW_TILE}) {
        SCOPED_TRACE(next);
        TileAndCompanion pair;
        PairlinkItemVisual& tile = pair.tile;
        ItemShow& show = pair.show;
        tile.UpdateAttach(PairlinkItemVisual::ATTACH_TIME);
        tile.SetItemState(PairlinkItemVisual::REMOVE, 19, false);
        EXPECT_EQ(tile.GetItemState(), PairlinkItemVisual::HIDDEN);
        EXPECT_EQ(tile.GetPendingMessage(), 0) << "the rules hear of the removal at once";
        EXPECT_EQ(show.GetSprite().GetAction(), "disappear");
        EXPECT_TRUE(show.GetSprite().IsPlaying());
        EXPECT_TRUE(show.GetSprite().IsShown());
        EXPECT_EQ(show.GetShownParticle(), kLinkParticle);
        EXPECT_EQ(show.GetEffect().GetAction(), "Clock");
        EXPECT_TRUE(show.GetEffect().IsShown());

        tile.GetActor()->Update(1.0f / 32.0f);
        show.GetActor()->Update(1.0f / 32.0f);
        tile.OnUpdate(1.0f / 32.0f);
        ASSERT_TRUE(show.GetSprite().IsShown()) << "the removal is still playing";
        if (next == PLAYED_OUT) {
            for (int i = 0; i < 64 && show.GetSprite().IsPlaying(); ++i)
                show.GetActor()->Update(1.0f / 32.0f);
            ASSERT_FALSE(show.GetSprite().IsPlaying());
            tile.OnUpdate(1.0f / 32.0f);
        } else if (next == STAGE_CLEARED) {
            tile.InvalideItem();
        } else {
            tile.SetItemState(PairlinkItemVisual::APPEAR, 0, false);
            EXPECT_TRUE(tile.GetSprite().IsShown());
        }
        EXPECT_FALSE(show.GetSprite().IsShown());
        EXPECT_FALSE(show.GetEffect().IsShown());
        EXPECT_EQ(show.GetShownParticle(), -1);
    }
    ParticleManager::Destroy();
}

// A bomb's removal, or a shot square's, plays on the companion and the
// tile waits for it: the companion is gone as soon as the tile is, whether
// the removal has played out or the stage is cleared before.
TEST_F(BundleArt, ARemovalTheTileWaitsForGoesWithTheTile)
{
    const struct
    {
        const char* name;
        bool bomb;
        int state;
        bool cleared;
    } cases[] = {
        {"bomb removed, played out", true, PairlinkItemVisual::REMOVE, false},
        {"bomb removed, stage cleared", true, PairlinkItemVisual::REMOVE, true},
        {"square shot, played out", false, PairlinkItemVisual::SHOT_REMOVE, false},
        {"square shot, stage cleared", false, PairlinkItemVisual::SHOT_REMOVE, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        PairlinkItemVisual tile;
        tile.OnCreate(nullptr);
        tile.InitItem(0, 0.0f, &host);
        if (c.bomb)
            tile.SetBomb();
        else
            tile.SetType(0, 0);
        ItemShow show;
        show.OnCreate(nullptr);
        show.SetRelatedItem(&tile);
        tile.SetItemState(c.state, 19, false);
        ASSERT_TRUE(show.GetSprite().IsPlaying());
        if (c.cleared) {
            tile.InvalideItem();
        } else {
            for (int i = 0; i < 64 && tile.GetItemState() != PairlinkItemVisual::HIDDEN; ++i) {
                show.GetActor()->Update(1.0f / 32.0f);
                tile.OnUpdate(1.0f / 32.0f);
            }
        }
        ASSERT_EQ(tile.GetItemState(), PairlinkItemVisual::HIDDEN);
        EXPECT_FALSE(show.GetSprite().IsShown());
    }
}

// The last bomb's "lastpang" plays on the companion, which keeps showing
// the bomb after it has played, until the bomb is told to hide.
TEST_F(BundleArt, TheLastBombStaysDrawnUntilItHides)
{
    Host host;
    PairlinkItemVisual tile;
    tile.OnCreate(nullptr);
    tile.InitItem(0, 0.0f, &host);
    tile.SetBomb();
    ItemShow show;
    show.OnCreate(nullptr);
    show.SetRelatedItem(&tile);
    tile.SetItemState(PairlinkItemVisual::LAST_BOMB, 0, false);
    ASSERT_EQ(show.GetSprite().GetAction(), "lastpang");
    for (int i = 0; i < 64 && show.GetSprite().IsPlaying(); ++i)
        show.GetActor()->Update(1.0f / 32.0f);
    ASSERT_FALSE(show.GetSprite().IsPlaying());
    tile.OnUpdate(1.0f / 32.0f);
    tile.OnUpdate(1.0f / 32.0f);
    EXPECT_EQ(tile.GetItemState(), PairlinkItemVisual::LAST_BOMB);
    EXPECT_TRUE(show.GetSprite().IsShown());
}

// A bomb's cell glows with the bomb's back particle while it is a bomb.
TEST_F(BundleArt, ABombsCellGlowsWithTheBombBackParticle)
{
    const auto& files = ParticleManager::kParticleFiles;
    const auto bombBack = std::find_if(std::begin(files), std::end(files), [](const char* file) {
        return std::string(file) == "Art/Pairlink/Particle/bombback.particle";
    });
    ASSERT_NE(bombBack, std::end(files));
    ParticleManager::Create();
    ASSERT_TRUE(ParticleManager::self->LoadParticleTemplate(*bombBack, static_cast<int>(bombBack - std::begin(files))));
    {
        Host host;
        PairlinkItemVisual tile;
        tile.OnCreate(nullptr);
        tile.InitItem(0, 0.0f, &host);
        ASSERT_NE(tile.GetParticle(), nullptr);
        EXPECT_FALSE(tile.GetParticle()->IsEnabled());
        tile.SetBomb();
        EXPECT_TRUE(tile.GetParticle()->IsEnabled());
        tile.SetStar();
        EXPECT_FALSE(tile.GetParticle()->IsEnabled());
    }
    ParticleManager::Destroy();
}

TEST_F(BundleArt, MissingActionFileLeavesTheVisualWithoutArt)
{
    const int file = PairlinkSprite::ActorFileId("Art/Pairlink/Action/Bg/", "nothere.npAction",
                                                 "PairlinkVisual::OnCreate NULL != pActionFile1");
    EXPECT_EQ(file, -1);
    PairlinkSprite sprite;
    EXPECT_FALSE(sprite.Play("touch", true));
}

TEST_F(BundleArt, LinkLinesAndGlowsDraw)
{
    PairlinkLinkVisual link;
    link.OnCreate(nullptr);
    link.DrawPath({{1, 1}, {1, 4}, {5, 4}});
    EXPECT_TRUE(link.GetGlow(0).start.IsPlaying());
    EXPECT_GT(link.GetSegment(0).lines[0].GetArtWidth(), 0.0f);
    // A fourth glow while three play is not shown.
    link.DrawGlow({1, 1}, {2, 1});
    link.DrawGlow({1, 1}, {2, 1});
    EXPECT_EQ(link.GetGlowActorPair(), nullptr);
}

// A link's line is drawn at its stretch: longer than the gap between the
// neighbouring cells it joins, whatever the width of its art.
TEST_F(BundleArt, LinkLineIsDrawnAtItsStretch)
{
    PairlinkLinkVisual link;
    link.OnCreate(nullptr);
    PairlinkCellGeometry geometry;
    link.SetGeometry(geometry);
    link.DrawPathEx({1, 1}, {2, 1}); // neighbours: one straight line
    const PairlinkSprite& line = link.GetSegment(0).lines[0];
    ASSERT_GT(line.GetArtWidth(), 0.0f);
    const NPRect drawn = line.GetActorRef()->GetLocalBounding();
    const float width = static_cast<float>(drawn.right - drawn.left);
    EXPECT_NEAR(width, line.GetArtWidth() * line.GetScaleX(), 1.0f);
    EXPECT_GT(width, static_cast<float>(geometry.cellWidth)) << "art " << line.GetArtWidth();
}

TEST_F(BundleArt, GlowsHideOnceTheyHavePlayed)
{
    PairlinkLinkVisual link;
    link.OnCreate(nullptr);
    link.DrawGlow({1, 1}, {3, 1});
    const PairlinkLinkVisual::GlowPair& glow = link.GetGlow(0);
    ASSERT_TRUE(glow.start.IsPlaying());
    for (int frame = 0; frame < 64 && (glow.start.IsPlaying() || glow.end.IsPlaying()); ++frame) {
        link.OnUpdate(1.0f / 32.0f);
        EXPECT_TRUE(glow.start.IsShown() && glow.end.IsShown()) << frame;
        link.GetActor()->Update(1.0f / 32.0f);
    }
    ASSERT_FALSE(glow.start.IsPlaying() || glow.end.IsPlaying());
    link.OnUpdate(1.0f / 32.0f);
    EXPECT_FALSE(glow.start.IsShown());
    EXPECT_FALSE(glow.end.IsShown());
    EXPECT_EQ(link.GetGlowActorPair(), &link.GetGlow(0)) << "a played glow is free again";
}

// The pinwheel team's fever turns its pinwheel, from the pinwheel's own
// file; the other teams' fever plays from the head-up's fever file.
TEST_F(BundleArt, FeverArtFollowsTheTileTeam)
{
    const struct
    {
        int team;
        const char* path;
        const char* file;
        const char* action;
    } cases[] = {
        {0, "Art/Pairlink/Action/Hud/", "Fever.npAction", "fever"},
        {1, "Art/Pairlink/Action/Bg/", "fengcheBG.npAction", "hold"},
    };
    PairlinkConfig::self->SetBestPlayTotal(PairlinkConfig::FULL_TEAM_RESULTS);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.team);
        for (int i = 0; i < 8 && PairlinkConfig::self->GetSelectedTileTeam() != c.team; ++i)
            PairlinkConfig::self->InitBlockTeamSprite(PAIRLINK_MODE_QUICK);
        ASSERT_EQ(PairlinkConfig::self->GetSelectedTileTeam(), c.team);
        PairlinkVisual visual;
        visual.OnCreate(nullptr);
        const int file = PairlinkSprite::ActorFileId(c.path, c.file, "missing");
        ASSERT_GE(file, 0);
        EXPECT_EQ(visual.GetFever().GetActorFile(), file);
        EXPECT_EQ(visual.GetFever().GetAction(), c.action);
    }
}

// The attach bomb's background plays its way in before it holds.
TEST_F(BundleArt, AttachBombBackgroundComesInBeforeItHolds)
{
    PairlinkVisual visual;
    visual.OnCreate(nullptr);
    ASSERT_TRUE(visual.HasAttachBomb());
    visual.PlayAttachBombEffect(true);
    visual.OnUpdate(1.0f / 32.0f);
    EXPECT_FALSE(visual.GetBombHold().IsShown()) << "the way in plays first";
    for (int frame = 0; frame < 320 && !visual.GetBombHold().IsShown(); ++frame) {
        visual.GetActor()->Update(1.0f / 32.0f);
        visual.OnUpdate(1.0f / 32.0f);
    }
    EXPECT_TRUE(visual.GetBombHold().IsShown());
}

TEST_F(BundleArt, TouchBackgroundCoversTheScreen)
{
    PairlinkVisual visual;
    visual.OnCreate(nullptr);
    ASSERT_TRUE(visual.GetTouch().IsPlaying());
    NP2DSActorRef* touch = visual.GetTouch().GetActorRef();
    // One frame places the actors (world matrices come from drawing).
    visual.GetActor()->SetEnabled(true);
    visual.GetActor()->Update(1.0f / 32.0f);
    visual.GetActor()->Render();
    EXPECT_TRUE(touch->WasPointInside(1, 1));
    EXPECT_TRUE(touch->WasPointInside(958, 638));
}

// Before the sprite library is up (or after it is shut down) the game's art
// finds no file, counts no frames and copies nothing.
TEST(SpriteArtWithoutTheLibrary, FindsNoFileAndCountsNoFrames)
{
    ASSERT_EQ(NP2DSFrameFileMgr::sInstance, nullptr);
    ASSERT_EQ(NP2DSActorFileMgr::sInstance, nullptr);
    PairlinkSpriteArt art;
    EXPECT_EQ(art.GetActorFileID("Art/Pairlink/Action/Effect/", "Hint.npAction"), -1);
    EXPECT_EQ(art.GetFrameFileID("Art/Game/Pairlink/", "block.xml"), -1);
    for (int frameFile : {-1, 0, 3})
        EXPECT_EQ(art.GetFrameCount(frameFile), -1) << frameFile;
    EXPECT_EQ(art.CloneActorFile(0), -1);
}
