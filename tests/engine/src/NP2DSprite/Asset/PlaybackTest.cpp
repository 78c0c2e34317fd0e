#include "AssetTexts.h"
#include "NP2DSActor.h"
#include "NP2DSActorFile.h"
#include "NP2DSActorFileMgr.h"
#include "NP2DSActorRef.h"
#include "NP2DSFrameRef.h"
#include "NP2DSLayer.h"
#include "NPParticleSFX.h"
#include "SpriteFixture.h"

using namespace AssetTexts;

namespace {
enum ActorId
{
    kLooping = 0,
    kOnce = 1,
    kSmooth = 2,
    kLead = 3,
    kLate = 4,
    kLengths = 5,
    kEmpty = 6,
    kSparks = 7,
    kUnordered = 8,
    kStill = 9,
    kStillEvent = 10,
    kStillSound = 11,
    kStillSparks = 12,
    kStillLead = 13,
};

// Tick length 60 ms (the engine default); every update is 50 ms.
class Playback : public SpriteFixture
{
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        Write("Image/img.xml", ImageFile(Root() + "Image/", "tex.png", Image(0, "box", 0, 0, 30, 40)));
        Write("Sprite/a.xml",
              FrameFile(
                  Frame(0, "f0", ImageRef(7, 0, 0, 0),
                        "<ColliderList><Collider Type=\"0\" LT=\"0\" TP=\"0\" RT=\"30\" BM=\"40\"/></ColliderList>") +
                  Frame(1, "f1", ImageRef(7, 0, 5, 5))));
        Write("fx.xml", "<Effect/>");
        const std::string fx = "<Gfxfile>" + Root() + "fx.xml</Gfxfile>";
        const std::string keys = Key(11, 0, 0, "<Event>start</Event><Sound>step.wav</Sound>") +
                                 Key(11, 1, 2, "<Event>two</Event>") + Key(11, 0, 10);
        Write("Action/act.xml",
              ActorFile(
                  Actor(kLooping, "loop", Layer("body", keys), true, 2) + Actor(kOnce, "once", Layer("body", keys)) +
                  Actor(kSmooth, "smooth",
                        Layer("body", Key(11, 0, 4,
                                          "<Smooth>True</Smooth><LocalTrans x=\"0\" y=\"0\" z=\"0\"/>"
                                          "<LocalAngle>10</LocalAngle><BColor A=\"1\" R=\"1\" G=\"1\" B=\"1\"/>") +
                                          Key(11, 1, 8,
                                              "<LocalTrans x=\"40\" y=\"80\" z=\"0\"/><LocalAngle>30</LocalAngle>"
                                              "<BColor A=\"0\" R=\"1\" G=\"1\" B=\"1\"/>"))) +
                  Actor(kLead, "lead",
                        Layer("body", Key(11, 0, 0)) +
                            Layer("mover",
                                  Key(11, 0, 0,
                                      "<WorldTrans x=\"5\" y=\"6\" z=\"0\"/><WorldAngle>15</WorldAngle>"
                                      "<WorldScale x=\"2\" y=\"0.5\" z=\"1\"/><WorldFlips>2</WorldFlips>"
                                      "<BColor A=\"0.5\" R=\"1\" G=\"0.25\" B=\"1\"/>"),
                                  true)) +
                  Actor(kLate, "late", Layer("body", Key(11, 0, 3))) +
                  Actor(kLengths, "lengths",
                        Layer("a", Key(11, 0, 40) + Key(11, 0, 12)) + Layer("b", Key(11, 0, 30)) + Layer("c", "")) +
                  Actor(kEmpty, "empty", Layer("a", "") + Layer("b", "")) +
                  Actor(kSparks, "sparks", Layer("a", Key(11, 0, 0, fx) + Key(11, 0, 1, fx))) +
                  Actor(kUnordered, "unordered", Layer("a", Key(11, 0, 40) + Key(11, 1, 12) + Key(11, 0, 30))) +
                  Actor(kStill, "still", Layer("a", Key(11, 1, 0)) + Layer("b", ""), true) +
                  Actor(kStillEvent, "still event", Layer("a", Key(11, 1, 0, "<Event>again</Event>")), true) +
                  Actor(kStillSound, "still sound", Layer("a", Key(11, 1, 0, "<Sound>hum.wav</Sound>")), true) +
                  Actor(kStillSparks, "still sparks", Layer("a", Key(11, 1, 0, fx)), true) +
                  Actor(kStillLead, "still lead",
                        Layer("a", Key(11, 1, 0, "<WorldTrans x=\"5\" y=\"6\" z=\"0\"/>"), true), true)));
        WriteCatalogue(Meta(7, "Image/", "img.xml"), Meta(11, "Sprite/", "a.xml"), Meta(21, "Action/", "act.xml"));
        Start();
    }

    // A playing instance of the actor, clock at 0.
    NP2DSActorRef& Play(uint32_t actor)
    {
        ref.SetActor(0, actor);
        ref.m_bPlaying = true;
        return ref;
    }

    NP2DSActorRef ref{nullptr};
};

using Strings = std::vector<std::string>;

TEST_F(Playback, TicksAdvanceByWholeMillisecondsAndKeysFireOnce)
{
    Play(kOnce);
    ref.Update(0.05f);
    EXPECT_EQ(ref.m_uElapsed, 50u);
    EXPECT_EQ(ref.m_uTick, 0);
    EXPECT_EQ(ref.GetEvents(), Strings{"start"});
    EXPECT_EQ(ref.GetSounds(), Strings{"step.wav"});
    ref.Update(0.05f);
    EXPECT_EQ(ref.m_uTick, 1);
    EXPECT_TRUE(ref.GetEvents().empty());
    EXPECT_TRUE(ref.GetSounds().empty());
    ref.Update(0.05f); // 150 ms: tick 2 at 120 ms fell into (100, 150]
    EXPECT_EQ(ref.GetEvents(), Strings{"two"});
    EXPECT_EQ(ref.GetTempFrameRef(0)->FrameID, 1u);
}

TEST_F(Playback, AStepBelowAMillisecondDoesNotAdvance)
{
    Play(kOnce);
    ref.Update(0.0005f);
    EXPECT_EQ(ref.m_uElapsed, 0u);
    EXPECT_TRUE(ref.GetEvents().empty());
    ref.Update(0.001f);
    EXPECT_EQ(ref.GetEvents(), Strings{"start"});
}

TEST_F(Playback, LoopingActorRestartsAtLoopStart)
{
    Play(kLooping);
    for (int i = 0; i < 13; ++i)
        ref.Update(0.05f);
    EXPECT_EQ(ref.m_uTick, 10); // 650 ms
    ref.Update(0.05f);          // 700 ms: tick 11 passes the length 10
    EXPECT_EQ(ref.m_uTick, 2);
    EXPECT_EQ(ref.m_uElapsed, 120u);
    EXPECT_EQ(ref.m_uPrevElapsed, 120u);
    EXPECT_TRUE(ref.m_bPlaying);
    ref.Update(0.05f);
    EXPECT_EQ(ref.GetEvents(), Strings{"two"});
    EXPECT_FALSE(ref.WasPlayOver());
}

TEST_F(Playback, ActorWithoutLoopStopsAfterItsLength)
{
    Play(kOnce);
    for (int i = 0; i < 14; ++i)
        ref.Update(0.05f);
    EXPECT_EQ(ref.m_uTick, 11);
    EXPECT_FALSE(ref.m_bPlaying);
    EXPECT_TRUE(ref.WasPlayOver());
    ref.Update(0.05f);
    EXPECT_EQ(ref.m_uTick, 11);
    EXPECT_EQ(ref.m_uElapsed, 700u);
}

TEST_F(Playback, SmoothKeyInterpolatesTowardsTheNextOne)
{
    Play(kSmooth);
    ref.m_uElapsed = 310;
    ref.Update(0.05f); // 360 ms: tick 6, halfway between 4 and 8
    ASSERT_EQ(ref.m_uTick, 6);
    const NP2DSFrameRef* temp = ref.GetTempFrameRef(0);
    EXPECT_EQ(temp->LocalTrans, NPVector3(20, 40, 0));
    EXPECT_FLOAT_EQ(temp->LocalAngle, 20.0f);
    EXPECT_FLOAT_EQ(temp->BColor.a, 0.5f);
    EXPECT_EQ(temp->FrameID, 0u);
}

// Keys need not be listed in time order: the current key is the last one
// in the list that the tick reached, the next one the first in the list
// still ahead of it, and the layer draws the current one's frame.
TEST_F(Playback, KeysOutOfTimeOrderPickTheLastReachedAndTheFirstAhead)
{
    struct Case
    {
        uint16_t tick;
        int cur;  // the current key's time, -1 for none
        int next; // the next key's time, -1 for none
    };
    const Case cases[] = {{5, -1, 40}, {12, 12, 40}, {20, 12, 40}, {35, 30, 40}, {45, 30, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tick);
        Play(kUnordered);
        ref.m_uElapsed = c.tick * 60u - 50u;
        ref.Update(0.05f);
        ASSERT_EQ(ref.m_uTick, c.tick);
        const NP2DSFrameRef* cur = ref.GetCurrFrameRef(0);
        const NP2DSFrameRef* next = ref.GetNextFrameRef(0);
        EXPECT_EQ(cur != nullptr ? int(cur->Time) : -1, c.cur);
        EXPECT_EQ(next != nullptr ? int(next->Time) : -1, c.next);
        const NP2DSFrameRef* temp = ref.GetTempFrameRef(0);
        ASSERT_NE(temp, nullptr);
        if (cur == nullptr) {
            EXPECT_EQ(temp->GetFrame(), nullptr);
        } else {
            EXPECT_NE(temp->GetFrame(), nullptr);
            EXPECT_EQ(temp->FrameID, cur->FrameID);
        }
        ref.SetActor(0, NP2DSActorRef::kNone);
    }
}

// Only an actor whose every layer holds no key or one key at time 0, with
// nothing to collect and no Lead, plays as a still picture.
TEST_F(Playback, OnlyOneKeyAtTimeZeroWithNothingToCollectHoldsStill)
{
    NP2DSActorFile* file = NP2DSActorFileMgr::sInstance->GetFile(0);
    ASSERT_NE(file, nullptr);
    const struct
    {
        ActorId actor;
        bool still;
    } cases[] = {
        {kStill, true},       {kEmpty, true},        {kOnce, false},        {kLate, false},
        {kLead, false},       {kStillLead, false},   {kStillEvent, false},  {kStillSound, false},
        {kStillSparks, false}, {kSmooth, false},     {kUnordered, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.actor);
        const NP2DSActor* actor = file->GetActor(c.actor);
        ASSERT_NE(actor, nullptr);
        EXPECT_EQ(actor->HoldsStill(), c.still);
    }
    for (const ActorId copied : {kStill, kStillLead}) {
        NP2DSActor copy(nullptr);
        copy.Clone(file->GetActor(copied));
        EXPECT_EQ(copy.HoldsStill(), copied == kStill) << "a copy of " << copied;
    }
    // The binary form's actors hold still alike.
    ASSERT_TRUE(file->SaveBin(Root() + "act.bin"));
    NP2DSActorFile loaded(1, "loaded");
    ASSERT_TRUE(loaded.LoadBin(Root() + "act.bin"));
    for (const auto& c : cases) {
        ASSERT_NE(loaded.GetActor(c.actor), nullptr) << c.actor;
        EXPECT_EQ(loaded.GetActor(c.actor)->HoldsStill(), c.still) << "binary form of " << c.actor;
    }
    NP2DSActor built(nullptr);
    EXPECT_TRUE(built.HoldsStill()) << "no layers";
    NP2DSActor* late = file->GetActor(kLate);
    NP2DSActor grown(nullptr);
    grown.Clone(file->GetActor(kStill));
    grown.AddLayer(NPMakeOwned<NP2DSLayer>(nullptr));
    EXPECT_TRUE(grown.HoldsStill()) << "an empty layer added";
    auto layer = NPMakeOwned<NP2DSLayer>(nullptr);
    layer->Clone(late->GetLayers()[0]);
    grown.AddLayer(std::move(layer));
    EXPECT_FALSE(grown.HoldsStill()) << "a layer with a key at tick 3 added";
    EXPECT_EQ(grown.GetTimeTotal(), 3);
}

// A still picture keeps its clock, loop and key as any actor does; a key
// at time 0 that carries something still collects it at every loop.
TEST_F(Playback, AStillPictureTicksAndLoopsAndAKeyWithSomethingFiresEachLoop)
{
    Play(kStill);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        ref.Update(0.05f);
        // 50 ms: tick 0; 100 ms: tick 1 passes the length 0, back to 0.
        EXPECT_EQ(ref.m_uTick, 0);
        EXPECT_EQ(ref.m_uElapsed, i % 2 == 0 ? 50u : 0u);
        EXPECT_TRUE(ref.m_bPlaying);
        ASSERT_NE(ref.GetTempFrameRef(0), nullptr);
        EXPECT_NE(ref.GetTempFrameRef(0)->GetFrame(), nullptr);
        EXPECT_EQ(ref.GetTempFrameRef(0)->FrameID, 1u);
        EXPECT_TRUE(ref.GetEvents().empty());
    }
    ref.SetActor(0, NP2DSActorRef::kNone);
    ref.Reset();
    Play(kStillEvent);
    std::vector<Strings> events;
    for (int i = 0; i < 4; ++i) {
        ref.Update(0.05f);
        events.push_back(ref.GetEvents());
    }
    EXPECT_EQ(events, (std::vector<Strings>{{"again"}, {}, {"again"}, {}}));
    ref.SetActor(0, NP2DSActorRef::kNone);
    ref.Reset();
    Play(kStillLead);
    ref.Update(0.05f);
    ref.LocalTrans = NPVector3(70, 80, 0);
    ref.Update(0.05f);
    EXPECT_EQ(ref.LocalTrans, NPVector3(5, 6, 0)) << "the Lead layer places the instance each update";
}

// An instance whose frame references were not made from the still actor
// (a copy of an instance, whose own are new) makes them at its next update.
TEST_F(Playback, ACopyOfAStillPictureDrawsItsKeyAfterItsFirstUpdate)
{
    Play(kStill);
    ref.Update(0.05f);
    NP2DSActorRef copy(nullptr);
    copy.Clone(&ref);
    copy.m_bPlaying = true;
    ASSERT_NE(copy.GetTempFrameRef(0), nullptr);
    EXPECT_EQ(copy.GetTempFrameRef(0)->GetFrame(), nullptr);
    copy.Update(0.05f);
    EXPECT_NE(copy.GetTempFrameRef(0)->GetFrame(), nullptr);
    EXPECT_EQ(copy.GetTempFrameRef(0)->FrameID, 1u);
}

// A still picture's instance picks its keys again once its actor's layers
// are loaded, cloned or added to anew, even to as many layers as before.
TEST_F(Playback, AStillPictureWhoseLayersChangeIsPickedAgain)
{
    NP2DSActorFile* file = NP2DSActorFileMgr::sInstance->GetFile(0);
    ASSERT_NE(file, nullptr);
    NP2DSActor* still = file->GetActor(kStill);
    ASSERT_NE(still, nullptr);
    const NPOwned<NP2DSActor> kept = NPMakeOwned<NP2DSActor>(nullptr);
    kept->Clone(still);
    Play(kStill);
    ref.Update(0.05f);
    ASSERT_EQ(ref.GetTempFrameRef(0)->FrameID, 1u);

    auto layer = NPMakeOwned<NP2DSLayer>(nullptr);
    layer->Clone(still->GetLayers()[0]);
    still->AddLayer(std::move(layer));
    ASSERT_TRUE(still->HoldsStill());
    ref.Update(0.05f);
    ASSERT_NE(ref.GetTempFrameRef(2), nullptr);
    EXPECT_NE(ref.GetTempFrameRef(2)->GetFrame(), nullptr) << "an added layer";
    EXPECT_EQ(ref.GetTempFrameRef(2)->FrameID, 1u);

    // As many layers as before, the first key showing frame 0 instead.
    const NPOwned<NP2DSActor> other = NPMakeOwned<NP2DSActor>(nullptr);
    other->Clone(kept.get());
    NP2DSFrameRef* key = other->GetLayers()[0]->GetFrameRefs()[0];
    key->SetFrame(key->m_uFrameFile, 0);
    still->Clone(other.get());
    ASSERT_TRUE(still->HoldsStill());
    ref.Update(0.05f);
    EXPECT_EQ(ref.GetTempFrameRef(0)->FrameID, 0u) << "layers cloned anew";
    still->Clone(kept.get());
    ref.Update(0.05f);
    EXPECT_EQ(ref.GetTempFrameRef(0)->FrameID, 1u) << "and back";
    EXPECT_EQ(ref.GetTempFrameRef(2), nullptr);
}

// The Lead layer's key places, turns, scales, mirrors and tints the whole
// instance.
TEST_F(Playback, LeadLayerMovesTheInstance)
{
    Play(kLead);
    ref.Update(0.05f);
    EXPECT_EQ(ref.LocalTrans, NPVector3(5, 6, 0));
    EXPECT_FLOAT_EQ(ref.LocalAngle, 15.0f);
    EXPECT_EQ(ref.LocalScale, NPVector3(2, 0.5f, 1));
    EXPECT_EQ(ref.LocalFlips, 2);
    EXPECT_FLOAT_EQ(ref.BColor.a, 0.5f);
    EXPECT_FLOAT_EQ(ref.BColor.g, 0.25f);
    EXPECT_TRUE(ref.WasLocalChanged());
    ref.Render(); // the placement is taken into the drawing
    ASSERT_FALSE(ref.WasLocalChanged());
    ref.Update(0.05f);
    EXPECT_TRUE(ref.WasLocalChanged()) << "placed again on every update";
}

// An instance whose actor has gone from its file draws nothing and keeps
// its layers' shown flags for when the actor is back.
TEST_F(Playback, AMissingActorDrawsNothingAndKeepsTheLayersShownFlags)
{
    Play(kStill);
    ref.Update(0.05f);
    ASSERT_EQ(ref.m_shown.size(), 2u);
    ref.m_shown[1] = false;
    ref.m_uActorID = 99; // no such actor in the file
    ASSERT_EQ(ref.GetActor(), nullptr);
    ref.Render();
    ASSERT_EQ(ref.m_shown.size(), 2u);
    EXPECT_TRUE(ref.m_shown[0]);
    EXPECT_FALSE(ref.m_shown[1]);
}

// An instance shows its actor's keys at its clock from the moment it is
// given the actor, playing or not.
TEST_F(Playback, AnInstanceShowsItsFirstKeysBeforeAnyUpdate)
{
    ref.SetActor(0, kOnce); // not playing
    ASSERT_NE(ref.GetTempFrameRef(0), nullptr);
    EXPECT_NE(ref.GetTempFrameRef(0)->GetFrame(), nullptr);
    EXPECT_EQ(ref.GetTempFrameRef(0)->FrameID, 0u);
    ref.Update(0.05f);
    EXPECT_EQ(ref.GetTempFrameRef(0)->FrameID, 0u) << "an instance that does not play keeps them";
}

// A draw follows the actor's layers as they are now, before the
// instance's next update: a layer gone draws nothing.
TEST_F(Playback, ADrawFollowsTheActorsLayersBeforeTheNextUpdate)
{
    NP2DSActorFile* file = NP2DSActorFileMgr::sInstance->GetFile(0);
    ASSERT_NE(file, nullptr);
    NP2DSActor* still = file->GetActor(kStill);
    ASSERT_NE(still, nullptr);
    Play(kStill);
    ref.Update(0.05f);
    ASSERT_NE(ref.GetTempFrameRef(1), nullptr);
    NP2DSActor oneLayer(nullptr);
    oneLayer.Clone(file->GetActor(kLate));
    still->Clone(&oneLayer);
    ref.Render();
    EXPECT_NE(ref.GetTempFrameRef(0), nullptr);
    EXPECT_EQ(ref.GetTempFrameRef(1), nullptr);
}

TEST_F(Playback, LayerDrawsNothingBeforeItsFirstKey)
{
    Play(kLate);
    ref.Update(0.05f);
    EXPECT_EQ(ref.GetTempFrameRef(0)->GetFrame(), nullptr);
    ref.m_uElapsed = 150;
    ref.Update(0.05f); // tick 3
    EXPECT_NE(ref.GetTempFrameRef(0)->GetFrame(), nullptr);
}

TEST_F(Playback, HiddenLayerFiresNothingButStillHits)
{
    Play(kOnce);
    ref.m_shown[0] = false;
    ref.Update(0.05f);
    EXPECT_TRUE(ref.GetEvents().empty());
    EXPECT_EQ(ref.GetOrignBounding(), NPRect(0, 0, 30, 40));
    ref.CalFinalM(NPMatrix4x4::Identity);
    EXPECT_TRUE(ref.WasPointInside(10, 10));
    EXPECT_FALSE(ref.WasPointInside(31, 10));
}

TEST_F(Playback, LengthIsTheLatestLastKey)
{
    NP2DSActorFile* file = NP2DSActorFileMgr::sInstance->GetFile(0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetActor(kLengths)->GetTimeTotal(), 30);
    EXPECT_EQ(file->GetActor(kEmpty)->GetTimeTotal(), 0);
    EXPECT_EQ(file->GetAssetID("sparks"), uint32_t(kSparks));
    EXPECT_EQ(file->GetFrameFiles(), (std::vector<uint32_t>{0}));
}

TEST_F(Playback, KeysNamingOneEffectShareOneInstance)
{
    Play(kSparks);
    ref.Update(0.05f);
    ASSERT_EQ(ref.GetParticles().size(), 1u);
    NPParticleSFX* spark = ref.GetParticles()[0];
    EXPECT_TRUE(spark->IsActive());
    spark->Finish(false);
    ref.Update(0.05f); // tick 1: the second key names the same effect
    ASSERT_EQ(ref.GetParticles().size(), 1u);
    // Still active (winding down): the key does not restart it.
    EXPECT_TRUE(spark->IsFinishing());
    ref.Reset();
    EXPECT_FALSE(spark->IsActive());
    EXPECT_TRUE(ref.m_bPlaying);
    ref.Update(0.05f); // the first key again: an inactive effect restarts
    EXPECT_TRUE(spark->IsActive());
    EXPECT_FALSE(spark->IsFinishing());
}

TEST_F(Playback, WithoutAnActorNothingHappens)
{
    ref.SetActor(0, 99);
    ref.m_bPlaying = true;
    ref.Update(0.05f);
    EXPECT_EQ(ref.m_uElapsed, 0u);
    EXPECT_FALSE(ref.WasPlayOver());
    EXPECT_TRUE(ref.m_shown.empty());
    ref.SubRender(NPMatrix4x4::Identity, NP2DSTransRef::RParam::Default);
}

TEST_F(Playback, ChangingTheActorResetsThePlacement)
{
    Play(kLead);
    ref.Update(0.05f);
    ref.SetActor(0, kOnce);
    EXPECT_EQ(ref.LocalTrans, NPVector3(0, 0, 0));
    EXPECT_EQ(ref.m_shown.size(), 1u);
    NP2DSActorRef copy(nullptr);
    copy.Clone(&ref);
    EXPECT_EQ(copy.m_uActorID, uint32_t(kOnce));
    EXPECT_FALSE(copy.m_bPlaying);
}
} // namespace
