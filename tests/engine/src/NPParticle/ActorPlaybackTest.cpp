/*
 * Checks the path from an actor file on disk to particle batches in the draw list. Setup writes
 * the images, a frame, an effect and an action, ties them together through catalogue ids, and
 * calls Start(). The test then updates and draws the actor in small steps, and looks first at the
 * effect instance the actor holds and then at the batches that were produced.
 */
#include "AssetTexts.h"
#include "NP2DSActorRef.h"
#include "NP2DSTextureCache.h"
#include "NPParticleLookMODs.h"
#include "ParticleFixture.h"

using namespace AssetTexts;

namespace {
// A sprite actor whose first key frame names an effect file: actor
// playback makes an instance of the frame's template, starts it, moves it
// with the actor and draws its particles through the batcher.
class ActorPlayback : public ParticleFixture
{
protected:
    // Goes straight to SpriteFixture::SetUp() and calls Start() itself, last, when the files and
    // the catalogue naming them are all written.
    void SetUp() override
    {
        SpriteFixture::SetUp();
        WritePng("white.png", 8, 8, [](int, int) { return 0xFFFFFFFFu; });
        Write("Image/img.xml", ImageFile(Root() + "Image/", "white.png", Image(0, "box", 0, 0, 8, 8)));
        WritePng("Image/white.png", 8, 8, [](int, int) { return 0xFFFFFFFFu; });
        Write("Sprite/a.xml", FrameFile(Frame(0, "f0", ImageRef(7, 0, 0, 0))));
        Write("spark.particle", Source("<SpawnRate>20</SpawnRate><MaxAmount>10</MaxAmount>" +
                                       Mod("NPParticleSeedLifetimeMOD", NPParticleSeedLifetimeMOD::kTypeHash) +
                                       Mod("NPParticleUniformSeedSizeMOD", NPParticleUniformSeedSizeMOD::kTypeHash)));
        Write("Action/act.xml",
              ActorFile(Actor(
                  0, "sparks",
                  Layer("a", Key(11, 0, 0, "<Gfxfile>" + Root() + "spark.particle</Gfxfile>") + Key(11, 0, 20)))));
        // The ids here must match the references above: 7 is the image file used by ImageRef, 11
        // the frame file used by both keys.
        WriteCatalogue(Meta(7, "Image/", "img.xml"), Meta(11, "Sprite/", "a.xml"), Meta(21, "Action/", "act.xml"));
        Start();
    }

    NP2DSActorRef ref{nullptr};
};

TEST_F(ActorPlayback, AFrameNamingAnEffectPlaysItsParticles)
{
    ref.SetActor(0, 0);
    ref.m_bPlaying = true;
    // Six steps of 0.05 advance the actor by 0.3 in total, enough for the effect to have live
    // particles when it is checked.
    for (int frame = 0; frame < 6; ++frame) {
        ref.Update(0.05f);
        ref.SubRender(NPMatrix4x4::Identity, NP2DSTransRef::RParam::Default);
    }
    // One entry after six updates shows that the instance is kept from step to step and not made
    // again on every update.
    ASSERT_EQ(ref.GetParticles().size(), 1u);
    NPParticleSFX* spark = ref.GetParticles()[0];
    EXPECT_TRUE(spark->IsActive());
    EXPECT_EQ(spark->GetPath(), Root() + "spark.particle");
    ASSERT_EQ(spark->GetSources().size(), 1u);
    EXPECT_GT(spark->GetSources()[0]->GetLiveCount(), 0u);
    const auto* source = static_cast<const NPParticleSpriteSRC*>(spark->GetSources()[0].get());
    bool drawn = false;
    // Other sprites may be in the list as well, so one pack with the particle source's texture is
    // enough.
    for (uint16_t i = 0; i < Step().GetHAPackCount(); ++i)
        drawn = drawn || Step().GetHAPack(i).texture == source->GetTextureID();
    EXPECT_TRUE(drawn);
}
} // namespace
