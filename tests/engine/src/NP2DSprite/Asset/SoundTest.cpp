/*
 * Plays an actor whose first key frame names a sound and looks for that sound in the channels of
 * the effect manager. The fixture brings up audio on a null driver and builds the chain of image,
 * frame and actor files. Each test then advances the actor by one short step, once with effects on
 * and once with them off.
 */
#include "AssetTexts.h"
#include "NP2DSActorRef.h"
#include "NPAudio.h"
#include "NPAudioChannel.h"
#include "NPAudioManager.h"
#include "SpriteFixture.h"
#include "TestAudioFiles.h"

using namespace AssetTexts;

namespace {
// Key frames whose Sound names a WAV file play it through the effect
// manager of the audio library.
class ActorSound : public SpriteFixture
{
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        // The driver is chosen before Init, so that the audio library starts on it and needs no
        // sound device.
        TestAudio::UseNullAudioDriver();
        NPAudio::Init();
        Write("step.wav", TestAudio::Wav(1, 8000, 8, TestAudio::Ramp(8000)));
        Write("Image/img.xml", ImageFile(Root() + "Image/", "tex.png", Image(0, "box", 0, 0, 4, 4)));
        Write("Sprite/a.xml", FrameFile(Frame(0, "f0", ImageRef(7, 0, 0, 0))));
        // The sound sits on the key at time 0, so the first small update already reaches it; the
        // key at 9 has none.
        Write("Action/act.xml",
              ActorFile(
                  Actor(0, "a", Layer("l", Key(11, 0, 0, "<Sound>" + Root() + "step.wav</Sound>") + Key(11, 0, 9)))));
        WriteCatalogue(Meta(7, "Image/", "img.xml"), Meta(11, "Sprite/", "a.xml"), Meta(21, "Action/", "act.xml"));
        Start();
    }

    void TearDown() override
    {
        NPAudio::ShutDown();
        SpriteFixture::TearDown();
    }

    // An effect counts as playing while at least one channel in the cache holds its id.
    bool Playing(int id) const
    {
        for (NPAudioChannel* channel : NPAudioManager::sInstance->GetSFXManager()->GetCache()->Channels()) {
            if (channel->Holds(static_cast<unsigned int>(id)))
                return true;
        }
        return false;
    }
};

TEST_F(ActorSound, KeySoundIsPlayedOnceWhileEffectsAreOn)
{
    NPSFXManagerNew* sfx = NPAudioManager::sInstance->GetSFXManager();
    NP2DSActorRef actor(0, 0, nullptr);
    actor.m_bPlaying = true;
    actor.Update(0.05f);
    // Adding the same path again serves as a lookup: the check below holds only if this returns
    // the id the actor's sound is playing under.
    const int id = sfx->AddSFX(Root() + "step.wav", false);
    ASSERT_NE(sfx->GetSoundInfo(id), nullptr);
    EXPECT_TRUE(Playing(id));
}

TEST_F(ActorSound, SwitchedOffEffectsRegisterButDoNotPlay)
{
    // The switch must be off before the update, since that is when the key's sound would start.
    NPAudioManager::sInstance->SetSFXSwitch(false);
    NPSFXManagerNew* sfx = NPAudioManager::sInstance->GetSFXManager();
    NP2DSActorRef actor(0, 0, nullptr);
    actor.m_bPlaying = true;
    actor.Update(0.05f);
    EXPECT_EQ(actor.GetSounds().size(), 1u);
    const int id = sfx->AddSFX(Root() + "step.wav", false);
    ASSERT_NE(sfx->GetSoundInfo(id), nullptr);
    EXPECT_FALSE(Playing(id));
}
} // namespace
