/*
 * Runs SoundManager, LumoraAudioComponent and the audio library together on a null driver and
 * checks which events are sent and which channels play. A request goes from SoundManager as an
 * event to an entity, whose audio component passes it on to the music or effect manager. The tests
 * look at both ends: a recorder component counts the events and the channel states show what
 * sounds. Besides playing, they cover nested pauses, saved switches, preloading in steps, damaged
 * files and the destruction of an entity. Saved settings and the pause menu are answered by fakes.
 */
#include "SoundManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Entity.h"
#include "EntityManager.h"
#include "Event.h"
#include "EventDefs.h"
#include "EventLedger.h"
#include "GameEvents.h"
#include "FakeQueries.h"
#include "LumoraAudioComponent.h"
#include "NPAudio.h"
#include "NPAudioChannel.h"
#include "NPAudioManager.h"
#include "SoundFileTable.h"
#include "System.h"
#include "TempDir.h"
#include "TestAudioFiles.h"

namespace {

using Lumora::LumoraAudioComponent;
using Lumora::SoundManager;

// Counts the category-10 events its entity receives, by type.
class AudioEventRecorder : public Vezaz::Component
{
public:
    static inline const Vezaz::RTTI sRTTI{"AudioEventRecorder", &Vezaz::Component::sRTTI};
    const Vezaz::RTTI* GetRTTI() const override { return &sRTTI; }
    // A clone starts with empty counts instead of copying those gathered so far.
    std::unique_ptr<Vezaz::Component> Clone() const override { return std::make_unique<AudioEventRecorder>(); }
    const char* GetFamily() const override { return "Recorder"; }
    // Counts by type alone, whatever the event's category.
    void OnEvent(Vezaz::Event* event) override { ++counts[event->type]; }

    std::map<int, int> counts;
};

class SoundFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        // The null driver must be chosen before Init opens the audio output. Channels then go
        // through their states without a sound device.
        TestAudio::UseNullAudioDriver();
        NPAudio::Init();
        ASSERT_NE(NPAudioManager::sInstance, nullptr);
        Vezaz::EntityManager::Create();
        // What the component class remembers of found files lasts beyond a single component, so it
        // is dropped before each test.
        LumoraAudioComponent::ForgetFoundFiles();
    }

    void TearDown() override
    {
        // The audio library goes last, because destroying entities still stops their music and
        // effects. The calls also run in tests that created no SoundManager or System, or that
        // already destroyed them.
        SoundManager::Destroy();
        Vezaz::EntityManager::Destroy();
        Lumora::System::Destroy();
        NPAudio::ShutDown();
    }

    // An active entity with an audio component and a recorder.
    Vezaz::Entity* MakeEntity()
    {
        auto entity = std::make_unique<Vezaz::Entity>(Vezaz::EntityManager::self->GenerateEntityID(), "player", "");
        entity->AddComponent(std::make_unique<LumoraAudioComponent>());
        auto recorder = std::make_unique<AudioEventRecorder>();
        // The entity owns the recorder. The raw pointer kept here is valid only while that entity
        // lives, and recorders[0] belongs to the first entity made.
        recorders.push_back(recorder.get());
        entity->AddComponent(std::move(recorder));
        // Finalize comes after both components were added and before the manager takes over the
        // entity.
        entity->Finalize();
        return Vezaz::EntityManager::self->AddEntity(std::move(entity));
    }

    static LumoraAudioComponent* Audio(Vezaz::Entity* entity)
    {
        // The cast relies on the family holding a LumoraAudioComponent, so it is meant for
        // entities from MakeEntity.
        return static_cast<LumoraAudioComponent*>(entity->GetComponent(LumoraAudioComponent::FAMILY));
    }

    static NPBGMManagerNew* Music() { return NPAudioManager::sInstance->GetBGMManager(); }
    static NPSFXManagerNew* Effects() { return NPAudioManager::sInstance->GetSFXManager(); }

    // The sound table's names that the effect manager holds, by id order.
    static std::vector<std::string> RegisteredEffects()
    {
        // Ids without a sound are skipped. The ids follow the order of registration, which lets
        // the preloading test compare this list with the sound table's order.
        std::vector<std::string> names;
        for (int id = 1; id < 256; ++id) {
            if (const _v3oSoundInfo* info = Effects()->GetSoundInfo(id))
                names.push_back(info->fileName);
        }
        return names;
    }

    static int ChannelsInState(NPAudioSoundManager* manager, unsigned int count, int state)
    {
        int found = 0;
        for (unsigned int i = 0; i < count; ++i) {
            NPAudioChannel* channel = manager->GetCache()->GetChannel(i);
            // A slot may hold no channel, which counts as not being in the state asked for.
            if (channel && channel->GetState() == state)
                ++found;
        }
        return found;
    }

    // Adding a file that is already registered gives back its id, so the result can be compared
    // with the id that is playing.
    static int MusicId(int soundId) { return Music()->AddBGM(LumoraAudioComponent::SoundFilePath(soundId), true); }

    // One entry for each MakeEntity call, in call order. The pointers are not owned.
    std::vector<AudioEventRecorder*> recorders;
    TempDir dir;
    FakeStoreQueries stores; // the save file's switches
    FakeShellQueries shell;  // the game's pause menu
};

TEST_F(SoundFixture, OneEffectTwiceInAFrameSoundsOnceAndAgainNextFrame)
{
    SoundManager::Create();
    Vezaz::Entity* entity = MakeEntity();
    SoundManager::self->PlaySoundEffect(entity, 6, false);
    SoundManager::self->PlaySoundEffect(entity, 6, false);
    SoundManager::self->PlaySoundEffect(entity, 7, false);
    // Three requests give two events: the second request for 6 falls in the same frame as the
    // first and is dropped, while 7 is a different sound.
    EXPECT_EQ(recorders[0]->counts[Lumora::EVENT_AUDIO_PLAY_SFX], 2);
    EXPECT_EQ(Audio(entity)->GetEffects().size(), 2u);

    // Update ends the frame and with it the memory of what was already played, so 6 is sent again
    // and the count reaches 3.
    SoundManager::self->Update();
    SoundManager::self->PlaySoundEffect(entity, 6, false);
    EXPECT_EQ(recorders[0]->counts[Lumora::EVENT_AUDIO_PLAY_SFX], 3);
}

TEST_F(SoundFixture, SameMusicTwiceSendsOnePlayAndTheMusicPlays)
{
    SoundManager::Create();
    Vezaz::Entity* entity = MakeEntity();
    SoundManager::self->PlayBGM(entity, 1);
    SoundManager::self->PlayBGM(entity, 1);
    // The second request names the music already current, so no second event is sent and the music
    // isn't restarted.
    EXPECT_EQ(recorders[0]->counts[Lumora::EVENT_AUDIO_PLAY_BGM], 1);
    EXPECT_EQ(SoundManager::self->GetCurrentBGM(), 1);
    ASSERT_FALSE(Music()->GetPlayingBGMId().empty());
    EXPECT_EQ(Music()->GetPlayingBGMId().front(), MusicId(1));
}

TEST_F(SoundFixture, EntityWithoutAudioComponentChangesNothing)
{
    SoundManager::Create();
    Vezaz::Entity plain(500, "plain", "");
    // Neither call finds an audio component to play on, so music 0 must not be recorded as
    // current. The id stays at -1, the value for no music.
    SoundManager::self->PlayBGM(&plain, 0);
    SoundManager::self->PlayBGM(nullptr, 0);
    EXPECT_EQ(SoundManager::self->GetCurrentBGM(), -1);
}

TEST_F(SoundFixture, OutOfTableIdsPlayNothing)
{
    SoundManager::Create();
    Vezaz::Entity* entity = MakeEntity();
    // The ids just outside the table on both sides: one below the first and one past the last.
    for (int id : {-1, Lumora::SOUND_FILE_COUNT}) {
        SoundManager::self->PlayBGM(entity, id);
        SoundManager::self->PlaySoundEffect(entity, id, false);
        SoundManager::self->StopSoundEffect(entity, id);
    }
    // Checking the whole map covers play and stop events of both kinds, not just one type.
    EXPECT_TRUE(recorders[0]->counts.empty());
    EXPECT_EQ(SoundManager::self->GetCurrentBGM(), -1);
}

TEST_F(SoundFixture, FullStopThenGamePauseThenTwoResumesPlaySavedMusicWithEffectsStopped)
{
    SoundManager::Create();
    Vezaz::Entity* entity = MakeEntity();
    SoundManager::self->PlayBGM(entity, 0);
    SoundManager::self->PlaySoundEffect(entity, 60, true); // the looping bell
    ASSERT_EQ(ChannelsInState(Effects(), NPSFXManagerNew::kChannels, V3O_SOUND_PLAYING), 1);

    // A full stop ends the music instead of holding it and tells the audio component to forget its
    // effects, so only the saved music id is left to restart from.
    SoundManager::self->Pause(true);
    EXPECT_TRUE(Music()->GetPlayingBGMId().empty());
    EXPECT_EQ(recorders[0]->counts[Lumora::EVENT_AUDIO_FORGET_ALL], 1);
    EXPECT_TRUE(Audio(entity)->GetEffects().empty());
    SoundManager::self->Pause(false);
    // Pauses nest: the two pauses bring the depth to 2, this resume to 1, and nothing plays yet.
    // The second resume reaches 0 and starts saved music 0.
    SoundManager::self->Resume();
    EXPECT_TRUE(Music()->GetPlayingBGMId().empty());
    SoundManager::self->Resume();

    EXPECT_EQ(SoundManager::self->GetPauseDepth(), 0u);
    ASSERT_FALSE(Music()->GetPlayingBGMId().empty());
    EXPECT_EQ(Music()->GetPlayingBGMId().front(), MusicId(0));
    // The full stop threw the looping bell away, so the resume has no effect to bring back.
    EXPECT_EQ(ChannelsInState(Effects(), NPSFXManagerNew::kChannels, V3O_SOUND_PLAYING), 0);
    EXPECT_TRUE(SoundManager::self->IsResumeSFXStop());
}

TEST_F(SoundFixture, GamePauseAndResumeOfMusicAndEffects)
{
    SoundManager::Create();
    Vezaz::Entity* entity = MakeEntity();
    SoundManager::self->PlayBGM(entity, 2);
    SoundManager::self->PlaySoundEffect(entity, 60, true);
    SoundManager::self->Pause(false);
    // A pause that isn't a full stop keeps the channels and only holds them, so Resume continues
    // both the music and the looping effect.
    EXPECT_EQ(ChannelsInState(Music(), NPBGMManagerNew::kChannels, V3O_SOUND_PAUSED), 1);
    EXPECT_EQ(ChannelsInState(Effects(), NPSFXManagerNew::kChannels, V3O_SOUND_PAUSED), 1);
    EXPECT_FALSE(SoundManager::self->IsResumeSFXStop());
    SoundManager::self->Resume();
    EXPECT_EQ(ChannelsInState(Music(), NPBGMManagerNew::kChannels, V3O_SOUND_PLAYING), 1);
    EXPECT_EQ(ChannelsInState(Effects(), NPSFXManagerNew::kChannels, V3O_SOUND_PLAYING), 1);
}

TEST_F(SoundFixture, ResumeUnderThePauseMenuOnlyArmsTheMusicRestart)
{
    SoundManager::Create();
    // The fake shell answers whether the pause menu shows. The manager's Resume depends on that
    // answer, so it is set before the pauses.
    shell.pauseMenuShown = true;
    Vezaz::Entity* entity = MakeEntity();
    SoundManager::self->PlayBGM(entity, 0);
    SoundManager::self->Pause(false); // the game's pause menu opens
    SoundManager::self->Pause(true);  // the application leaves the foreground
    SoundManager::self->Resume();     // it comes back while the menu shows
    // The application is back, but the menu still shows, so the music stays silent. The resume
    // after the menu closes is the one that starts it.
    EXPECT_TRUE(Music()->GetPlayingBGMId().empty());
    shell.pauseMenuShown = false;
    SoundManager::self->Resume(); // the menu closes
    ASSERT_FALSE(Music()->GetPlayingBGMId().empty());
    EXPECT_EQ(Music()->GetPlayingBGMId().front(), MusicId(0));
}

TEST_F(SoundFixture, LoopedEffectIsNotRestartedUntilStopped)
{
    SoundManager::Create();
    Vezaz::Entity* entity = MakeEntity();
    const std::string bell = LumoraAudioComponent::SoundFilePath(60);
    SoundManager::self->PlaySoundEffect(entity, 60, true);
    // A new frame is opened first, so the second play isn't dropped by the once-a-frame rule but
    // because the loop is still running.
    SoundManager::self->Update();
    SoundManager::self->PlaySoundEffect(entity, 60, true);
    EXPECT_EQ(ChannelsInState(Effects(), NPSFXManagerNew::kChannels, V3O_SOUND_PLAYING), 1);
    SoundManager::self->StopSoundEffect(entity, 60);
    // Stopping keeps the entry, which is keyed by file path, and only clears its looping flag.
    // That cleared flag is what allows the next play to start the loop again.
    EXPECT_FALSE(Audio(entity)->GetEffects().at(bell).looping);
    SoundManager::self->Update();
    SoundManager::self->PlaySoundEffect(entity, 60, true);
    EXPECT_TRUE(Audio(entity)->GetEffects().at(bell).looping);
    EXPECT_EQ(ChannelsInState(Effects(), NPSFXManagerNew::kChannels, V3O_SOUND_PLAYING), 1);
}

TEST_F(SoundFixture, PreloadingRegistersThreeAFrameFromIndexSix)
{
    struct Case
    {
        int memoryMegabytes;
        std::set<int> skipped;
    };
    // At 1024 nothing is skipped, at 256 thirteen ids are. Skipped ids still take up their place
    // in a window: the frame for 24, 25 and 26 registers nothing.
    const Case cases[] = {
        {1024, {}},
        {256, {22, 23, 24, 25, 26, 32, 33, 34, 35, 36, 37, 38, 39}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.memoryMegabytes);
        // The effect manager holds what the previous case registered, so the audio library is
        // restarted. The memory level is set before the new SoundManager is created.
        NPAudio::ShutDown();
        NPAudio::Init();
        Lumora::System::Create();
        Lumora::System::self()->SetMemoryLevel(c.memoryMegabytes);
        SoundManager::Destroy();
        SoundManager::Create();
        SoundManager& sound = *SoundManager::self;

        sound.Update(); // not started: nothing
        EXPECT_TRUE(RegisteredEffects().empty());
        sound.StartPreloading();
        std::vector<std::string> expected;
        int frames = 0;
        for (int window = 6; window < Lumora::SOUND_FILE_COUNT; window += 3) {
            // The last window is cut off at the end of the table.
            for (int id = window; id < std::min(window + 3, Lumora::SOUND_FILE_COUNT); ++id)
                if (c.skipped.count(id) == 0)
                    expected.push_back(LumoraAudioComponent::SoundFilePath(id));
            // Checked before each update, so the end may be reported only after the last window
            // has been handled.
            EXPECT_FALSE(sound.IsPreloadingEnd());
            sound.Update();
            ++frames;
            ASSERT_EQ(RegisteredEffects(), expected) << "frame " << frames;
        }
        // Windows start at 6, 9, 12 and so on up to 60, which makes (60 - 6) / 3 + 1 = 19 frames.
        EXPECT_EQ(frames, 19);
        EXPECT_TRUE(sound.IsPreloadingEnd());
        sound.StartPreloading(); // never restarts
        sound.Update();
        EXPECT_EQ(RegisteredEffects(), expected);
        Lumora::System::Destroy();
    }
}

TEST_F(SoundFixture, GameStartRegistersTheRestOfTheGameEffectsAtOnce)
{
    SoundManager::Create();
    SoundManager::self->StartPreloading();
    SoundManager::self->Update(); // 6, 7, 8
    // The first update covered 6 to 8, so this call adds 9 to 56 in one go: 3 + 48 = 51 effects.
    SoundManager::self->LoadGameSoundFiles();
    EXPECT_EQ(RegisteredEffects().size(), 51u); // 6 to 56
    // The stepwise preloading goes on behind the game effects, so the next update adds three more
    // and brings the total to 54.
    EXPECT_EQ(SoundManager::self->GetNextPreloadIndex(), 57);
    SoundManager::self->Update(); // 57, 58, 59
    EXPECT_EQ(RegisteredEffects().size(), 54u);
}

TEST_F(SoundFixture, SavedSwitchesTurnMusicAndEffectsOnOrOff)
{
    struct Case
    {
        std::map<std::string, int> saved;
        bool music;
        bool effects;
    };
    // A switch missing from the save counts as on, 0 turns it off and any other value, such as 7,
    // turns it on.
    const Case cases[] = {
        {{}, true, true},
        {{{"Sound", 0}}, false, true},
        {{{"SoundEffect", 0}}, true, false},
        {{{"Sound", 1}, {"SoundEffect", 7}}, true, true},
        {{{"Sound", 0}, {"SoundEffect", 0}}, false, false},
    };
    for (const Case& c : cases) {
        // The switches are read when the manager is created, so each case sets the save first and
        // then makes a new manager.
        stores.saved = c.saved;
        SoundManager::Destroy();
        SoundManager::Create();
        EXPECT_EQ(SoundManager::self->IsSoundBGMOn(), c.music);
        EXPECT_EQ(SoundManager::self->IsSoundEffectOn(), c.effects);
    }
}

TEST_F(SoundFixture, MusicOffStillRecordsTheMusicButPlaysNothing)
{
    stores.saved = {{"Sound", 0}};
    SoundManager::Create();
    Vezaz::Entity* entity = MakeEntity();
    SoundManager::self->PlayBGM(entity, 0);
    // The request is recorded by the manager and the component as if it played, and only the
    // channel stays silent.
    EXPECT_EQ(SoundManager::self->GetCurrentBGM(), 0);
    EXPECT_NE(Audio(entity)->GetBGMId(), -1);
    EXPECT_TRUE(Music()->GetPlayingBGMId().empty());
}

TEST_F(SoundFixture, DamagedOrMissingSoundFilePlaysNothing)
{
    // The file starts with the Ogg capture pattern but holds no Vorbis stream, so looking at the
    // first bytes alone would not be enough to reject it.
    dir.WriteFile("broken.ogg", "OggS this is not a vorbis stream");
    const std::string paths[] = {dir.File("broken.ogg"), dir.File("absent.ogg")};
    LumoraAudioComponent audio;
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        // The event carries only a pointer to the path, so the string must live until OnEvent
        // returns.
        std::string data = path;
        Vezaz::Event playMusic(Vezaz::EVENT_CATEGORY_ENTITY, Lumora::EVENT_AUDIO_PLAY_BGM, &data);
        audio.OnEvent(&playMusic);
        EXPECT_EQ(audio.GetBGMId(), -1);
        Vezaz::Event playEffect(Vezaz::EVENT_CATEGORY_ENTITY, Lumora::EVENT_AUDIO_PLAY_SFX, &data);
        audio.OnEvent(&playEffect);
        EXPECT_TRUE(audio.GetEffects().empty());
    }
    EXPECT_TRUE(Music()->GetPlayingBGMId().empty());
}

TEST_F(SoundFixture, DamagedBundleSoundIsSkippedByThePreloading)
{
    // Copied into a string because the pointer from getenv may become invalid at the setenv below,
    // and the value is needed again to restore the variable.
    const std::string bundle = std::getenv("LUMORA_BUNDLE");
    auto copy = [&](const char* name) {
        std::ifstream in(bundle + "/Sound/" + name, std::ios::binary);
        dir.WriteFile(std::string("bundle/Sound/") + name, std::string(std::istreambuf_iterator<char>(in), {}));
    };
    dir.WriteFile("bundle/Sound/click.ogg", "OggS\0\0 cut short");
    copy("coin.ogg");
    copy("wind.ogg");
    // From here until the variable is restored, sounds are looked up in the temporary bundle,
    // which holds just these three files.
    setenv("LUMORA_BUNDLE", dir.File("bundle").c_str(), 1);
    SoundManager::Create();
    SoundManager::self->StartPreloading();
    SoundManager::self->Update(); // 6 "click" (damaged), 7 "coin", 8 "wind"
    // Restored before the checks, so that later tests find the real bundle again even if a check
    // fails.
    setenv("LUMORA_BUNDLE", bundle.c_str(), 1);
    EXPECT_EQ(RegisteredEffects(), (std::vector<std::string>{"Sound/coin.ogg", "Sound/wind.ogg"}));
    // The damaged file still uses up its place in the window: the index moves from 6 to 9 and the
    // file isn't tried again.
    EXPECT_EQ(SoundManager::self->GetNextPreloadIndex(), 9);
}

// The walk's event ledger tells an event nobody answers: every audio row of
// the entity table is answered by the audio component once per event, with
// or without a sound to play, and the rows beside them are not.
TEST_F(SoundFixture, EveryAudioEventIsHeardOnceAndNoOtherEntityEvent)
{
    LumoraAudioComponent audio;
    std::string path = "Sound/none.ogg";
// Turns each table row into its id, its name and whether the name starts with AUDIO_. rfind with
// position 0 tests only the start of the name. Rows added to the table are covered without a
// change here.
#define AUDIO_ROW(id, name) {id, #name, std::string(#name).rfind("AUDIO_", 0) == 0},
    const struct
    {
        int type;
        const char* name;
        bool audio;
    } rows[] = {LUMORA_ENTITY_EVENT_TABLE(AUDIO_ROW)};
#undef AUDIO_ROW
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The ledger adds up over time, so it is emptied before each event and heard can only be 0
        // or the answer to this one.
        Vezaz::EventLedger::Reset();
        Vezaz::Event event(Vezaz::EVENT_CATEGORY_ENTITY, row.type, &path);
        audio.OnEvent(&event);
        EXPECT_EQ(Vezaz::EventLedger::Of(Vezaz::EVENT_CATEGORY_ENTITY, row.type).heard, row.audio ? 1u : 0u);
    }
    Vezaz::EventLedger::Reset();
    // An audio type under a neighbouring category must be ignored: the component has to check the
    // category as well as the type.
    Vezaz::Event otherCategory(Vezaz::EVENT_CATEGORY_ENTITY + 1, Lumora::EVENT_AUDIO_PLAY_BGM, &path);
    audio.OnEvent(&otherCategory);
    EXPECT_EQ(Vezaz::EventLedger::Of(Vezaz::EVENT_CATEGORY_ENTITY + 1, Lumora::EVENT_AUDIO_PLAY_BGM).heard, 0u);
}

TEST_F(SoundFixture, DestroyingTheEntityStopsItsMusicAndEffects)
{
    SoundManager::Create();
    Vezaz::Entity* entity = MakeEntity();
    SoundManager::self->PlayBGM(entity, 0);
    SoundManager::self->PlaySoundEffect(entity, 60, true);
    // Called directly, so the entity still belongs to EntityManager, which TearDown destroys
    // later. The looping bell would otherwise go on without an owner to stop it.
    entity->OnDestroy();
    EXPECT_TRUE(Music()->GetPlayingBGMId().empty());
    // The manager must also forget the music that was current, not just silence its channel.
    EXPECT_EQ(SoundManager::self->GetCurrentBGM(), -1);
    EXPECT_EQ(ChannelsInState(Effects(), NPSFXManagerNew::kChannels, V3O_SOUND_PLAYING), 0);
}

} // namespace
