#include "NPAudio.h"
#include "NPAudioChannel.h"
#include "NPAudioManager.h"

#include <AL/al.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <gtest/gtest.h>
#include <thread>

#include "ScopedEnv.h"
#include "TempDir.h"
#include "TestAudioFiles.h"

namespace {

using namespace TestAudio;
using namespace std::chrono_literals;

class AudioManager : public testing::Test
{
protected:
    void SetUp() override
    {
        UseNullAudioDriver();
        NPAudio::Init();
        ASSERT_NE(NPAudioManager::sInstance, nullptr);
        bgm = NPAudioManager::sInstance->GetBGMManager();
        sfx = NPAudioManager::sInstance->GetSFXManager();
    }
    void TearDown() override
    {
        NPAudio::ShutDown();
        EXPECT_EQ(NPAudioManager::sInstance, nullptr);
        EXPECT_FALSE(v3oSoundIsInitialized());
    }

    // Two seconds of 8-bit mono at 8,000 Hz, different bytes per index.
    std::string Effect(int index)
    {
        std::string name = "fx" + std::to_string(index) + ".wav";
        dir.WriteFile(name, Wav(1, 8000, 8, Ramp(16000 + static_cast<size_t>(index))));
        return dir.File(name);
    }

    NPAudioChannel* SfxChannel(unsigned int index) { return sfx->GetCache()->GetChannel(index); }

    unsigned int HeldId(NPAudioChannel* channel)
    {
        const _v3oSoundInfo* info = channel ? channel->GetCurrentSoundInfo() : nullptr;
        return info ? info->soundId : 0;
    }

    TempDir dir;
    NPBGMManagerNew* bgm = nullptr;
    NPSFXManagerNew* sfx = nullptr;
};

TEST_F(AudioManager, RegistrationGivesIdsFromOneAndTheSameIdForTheSameFile)
{
    std::string a = Effect(1), b = Effect(2);
    dir.WriteFile("broken.wav", "RIFF....WAVE");
    dir.WriteFile("tune.mp3", "ID3");

    EXPECT_EQ(sfx->AddSFX(a, false), 1);
    EXPECT_EQ(sfx->AddSFX(b, false), 2);
    EXPECT_EQ(sfx->AddSFX(a, true), 1);
    EXPECT_EQ(bgm->AddBGM(b, true), 1); // each manager has its own table
    EXPECT_EQ(bgm->GetSoundInfo(1)->streamed, 1u);
    EXPECT_EQ(bgm->GetSoundInfo(1)->data, nullptr);
    EXPECT_NE(sfx->GetSoundInfo(1)->data, nullptr);
    EXPECT_STREQ(sfx->GetSoundInfo(2)->fileName, b.c_str());
    EXPECT_EQ(sfx->GetSoundInfo(2)->soundId, 2u);

    const std::string failing[] = {dir.File("tune.mp3"), dir.File("broken.wav"), dir.File("absent.wav"), ""};
    for (const std::string& name : failing) {
        SCOPED_TRACE(name);
        EXPECT_EQ(sfx->AddSFX(name, false), NPAudioSoundManager::kNoSound);
    }
    // Unknown ids play nothing.
    for (int id : {-1, 0, 3, 255, 256, 100000})
        sfx->Play(id, false);
    EXPECT_EQ(SfxChannel(0), nullptr);
    EXPECT_EQ(sfx->AddSFX(Effect(3), false), 3);
}

TEST_F(AudioManager, FullTableRefusesTheNextSound)
{
    const std::string wav = Wav(1, 8000, 8, Ramp(10));
    for (int i = 1; i <= 255; ++i) {
        dir.WriteFile("s" + std::to_string(i) + ".wav", wav);
        ASSERT_EQ(sfx->AddSFX(dir.File("s" + std::to_string(i) + ".wav"), true), i);
    }
    dir.WriteFile("one-more.wav", wav);
    EXPECT_EQ(sfx->AddSFX(dir.File("one-more.wav"), false), NPAudioSoundManager::kNoSound);
    EXPECT_EQ(sfx->AddSFX(dir.File("s255.wav"), true), 255);
}

TEST_F(AudioManager, EleventhEffectTakesTheChannelOfTheMostRecentlyStarted)
{
    for (int i = 1; i <= 11; ++i)
        ASSERT_EQ(sfx->AddSFX(Effect(i), false), i);
    for (int i = 1; i <= 10; ++i) {
        sfx->Play(i, false);
        std::this_thread::sleep_for(1ms); // distinct start times
    }
    for (unsigned int c = 0; c < 10; ++c) {
        ASSERT_EQ(SfxChannel(c)->GetState(), V3O_SOUND_PLAYING);
        ASSERT_EQ(HeldId(SfxChannel(c)), c + 1);
    }

    sfx->Play(11, false);
    EXPECT_EQ(HeldId(SfxChannel(9)), 11u);
    EXPECT_EQ(SfxChannel(9)->GetState(), V3O_SOUND_PLAYING);
    for (unsigned int c = 0; c < 9; ++c) {
        EXPECT_EQ(HeldId(SfxChannel(c)), c + 1);
        EXPECT_EQ(SfxChannel(c)->GetState(), V3O_SOUND_PLAYING);
    }
}

TEST_F(AudioManager, IdleChannelIsTheLatestStartedOfThoseNotPlaying)
{
    for (int i = 1; i <= 12; ++i)
        ASSERT_EQ(sfx->AddSFX(Effect(i), false), i);
    for (int i = 1; i <= 10; ++i) {
        sfx->Play(i, false);
        std::this_thread::sleep_for(1ms); // distinct start times
    }
    sfx->Stop(3);
    sfx->Stop(7);

    // A stopped channel that holds the sound replays it.
    sfx->Play(3, false);
    EXPECT_EQ(HeldId(SfxChannel(2)), 3u);
    EXPECT_EQ(SfxChannel(2)->GetState(), V3O_SOUND_PLAYING);
    sfx->Stop(3);
    // Of the stopped channels (3 now started after 7), the later one goes.
    sfx->Play(11, false);
    EXPECT_EQ(HeldId(SfxChannel(2)), 11u);
    EXPECT_EQ(HeldId(SfxChannel(6)), 7u);
    sfx->Play(12, false);
    EXPECT_EQ(HeldId(SfxChannel(6)), 12u);
    for (unsigned int c = 0; c < 10; ++c)
        EXPECT_EQ(SfxChannel(c)->GetState(), V3O_SOUND_PLAYING) << c;
}

TEST_F(AudioManager, PausedEffectResumesAndStoppedOneReplaysFromItsBuffer)
{
    ASSERT_EQ(sfx->AddSFX(Effect(1), false), 1);
    sfx->Play(1, true);
    NPAudioChannel* channel = SfxChannel(0);
    ASSERT_EQ(channel->GetState(), V3O_SOUND_PLAYING);
    int64_t started = channel->GetPlayTime();
    unsigned int buffer = channel->GetPlatformChannel()->buffers[0];

    EXPECT_FALSE(sfx->Resume(1)); // not paused
    NPAudioManager::sInstance->PauseAllSFX();
    EXPECT_EQ(channel->GetState(), V3O_SOUND_PAUSED);
    std::this_thread::sleep_for(2ms);
    sfx->Play(1, false);
    EXPECT_EQ(channel->GetState(), V3O_SOUND_PLAYING);
    EXPECT_EQ(channel->GetPlayTime(), started); // resumed, not started again
    EXPECT_TRUE(channel->GetPlatformChannel()->loop);

    sfx->PauseAll();
    EXPECT_TRUE(sfx->Resume(1));
    EXPECT_EQ(channel->GetState(), V3O_SOUND_PLAYING);

    sfx->Stop(1);
    EXPECT_EQ(channel->GetState(), V3O_SOUND_STOPPED);
    sfx->Play(1, false);
    EXPECT_EQ(SfxChannel(1), nullptr); // the same channel replays it
    EXPECT_EQ(channel->GetState(), V3O_SOUND_PLAYING);
    EXPECT_EQ(channel->GetPlatformChannel()->buffers[0], buffer); // not prepared again
    EXPECT_GT(channel->GetPlayTime(), started);
}

TEST_F(AudioManager, IdsSurviveReleaseAndReacquireOfTheDevice)
{
    dir.WriteFile("music.wav", Wav(1, 8000, 8, Ramp(40000)));
    int music = bgm->AddBGM(dir.File("music.wav"), true);
    int effect = sfx->AddSFX(Effect(1), false);
    bgm->Play(music, true);
    sfx->Play(effect, false);
    ASSERT_EQ(bgm->GetPlayingBGMId(), std::vector<int>{music});

    NPAudioManager::sInstance->ReleaseAudioResource();
    EXPECT_FALSE(v3oSoundIsInitialized());
    EXPECT_FALSE(bgm->IsAcquired()); // the sound thread has been joined
    EXPECT_EQ(bgm->GetCache(), nullptr);
    EXPECT_EQ(sfx->GetCache(), nullptr);
    bgm->Play(music, true); // nothing to play on: no effect, no crash
    sfx->Play(effect, false);
    NPAudioManager::sInstance->ReleaseAudioResource();

    NPAudioManager::sInstance->AcquireAudioResource();
    EXPECT_TRUE(v3oSoundIsInitialized());
    EXPECT_TRUE(bgm->IsAcquired());
    bgm->Play(music, true);
    sfx->Play(effect, false);
    EXPECT_EQ(bgm->GetPlayingBGMId(), std::vector<int>{music});
    EXPECT_EQ(SfxChannel(0)->GetState(), V3O_SOUND_PLAYING);
    EXPECT_EQ(HeldId(SfxChannel(0)), static_cast<unsigned int>(effect));
}

TEST_F(AudioManager, SwitchingEffectsOffStopsThemAndBlocksPauseAll)
{
    for (int i = 1; i <= 3; ++i) {
        ASSERT_EQ(sfx->AddSFX(Effect(i), false), i);
        sfx->Play(i, true);
    }
    NPAudioManager::sInstance->SetSFXSwitch(false);
    for (unsigned int c = 0; c < 3; ++c)
        EXPECT_EQ(SfxChannel(c)->GetState(), V3O_SOUND_STOPPED);

    sfx->Play(1, true);
    NPAudioManager::sInstance->PauseAllSFX();
    EXPECT_EQ(SfxChannel(0)->GetState(), V3O_SOUND_PLAYING);

    NPAudioManager::sInstance->SetSFXSwitch(true);
    EXPECT_EQ(SfxChannel(0)->GetState(), V3O_SOUND_PLAYING); // on only stores the flag
    NPAudioManager::sInstance->PauseAllSFX();
    EXPECT_EQ(SfxChannel(0)->GetState(), V3O_SOUND_PAUSED);
    NPAudioManager::sInstance->ResumeAllSFX();
    EXPECT_EQ(SfxChannel(0)->GetState(), V3O_SOUND_PLAYING);
    NPAudioManager::sInstance->StopAllSFX();
    EXPECT_EQ(SfxChannel(0)->GetState(), V3O_SOUND_STOPPED);
}

TEST_F(AudioManager, NewMusicReplacesThePlayingOneAndPausedMusicResumes)
{
    dir.WriteFile("a.wav", Wav(1, 8000, 8, Ramp(40000)));
    dir.WriteFile("b.wav", Wav(1, 8000, 8, Ramp(40001)));
    int a = bgm->AddBGM(dir.File("a.wav"), true);
    int b = bgm->AddBGM(dir.File("b.wav"), true);
    bgm->Play(a, true);
    bgm->Play(b, true);
    EXPECT_EQ(bgm->GetPlayingBGMId(), std::vector<int>{b});

    bgm->PauseAll();
    EXPECT_TRUE(bgm->GetPlayingBGMId().empty());
    bgm->Play(b, true);
    EXPECT_EQ(bgm->GetPlayingBGMId(), std::vector<int>{b});

    // The preserved places are never filled.
    bgm->PlayPreserved(a, true);
    EXPECT_FALSE(bgm->ResumePreserved(b));
    EXPECT_TRUE(bgm->GetPlayingBGMIdPreserved().empty());

    NPAudioManager::sInstance->SetBGMSwitch(false);
    EXPECT_TRUE(bgm->GetPlayingBGMId().empty());
}

TEST_F(AudioManager, SoundThreadRefillsTheMusicWhileItPlays)
{
    dir.WriteFile("music.wav", Wav(1, 8000, 8, Ramp(40000))); // five seconds
    int music = bgm->AddBGM(dir.File("music.wav"), true);
    bgm->Play(music, false);
    v3oSoundChannel* channel = bgm->GetCache()->GetChannel(0)->GetPlatformChannel();

    // The play position counts from the head of the queue. Once the first
    // one-second buffer is used up, the thread takes it off (the position
    // drops by a second) and queues it again at the end; nothing else here
    // refills.
    auto sourceInt = [&](ALenum what) {
        ALint value = -1;
        alGetSourcei(channel->source, what, &value);
        return value;
    };
    float last = 0;
    bool dropped = false;
    auto end = std::chrono::steady_clock::now() + 5s;
    while (!dropped && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(10ms);
        float position = 0;
        alGetSourcef(channel->source, AL_SEC_OFFSET, &position);
        dropped = position < last - 0.5f;
        last = position;
    }
    EXPECT_TRUE(dropped);
    // Not the drop of a source that ran out and stopped. The thread unqueues
    // the used buffer before it queues it again, so on a busy machine the
    // count can be caught in between: wait for it to settle.
    EXPECT_EQ(sourceInt(AL_SOURCE_STATE), AL_PLAYING);
    auto settle = std::chrono::steady_clock::now() + 2s;
    while (sourceInt(AL_BUFFERS_QUEUED) != 3 && std::chrono::steady_clock::now() < settle)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(sourceInt(AL_BUFFERS_QUEUED), 3);
    EXPECT_EQ(bgm->GetPlayingBGMId(), std::vector<int>{music});
}

// A folder that a death test's child process shares with its parent: the
// parent makes it and names it in `variable`; the child, started afresh
// with the parent's environment, finds it there instead of making its own.
std::string FolderForChild(const char* variable, ScopedEnv& env, std::unique_ptr<TempDir>& holder)
{
    if (const char* inherited = std::getenv(variable))
        return inherited;
    holder = std::make_unique<TempDir>();
    env.Set(variable, holder->Path());
    return holder->Path();
}

// Without any output device the game plays on in silence.
TEST(AudioWithoutDevice, EverythingWorksSilently)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe"; // a fresh process
    ScopedEnv env;
    std::unique_ptr<TempDir> holder;
    std::string folder = FolderForChild("LUMORA_TEST_AUDIO_DIR", env, holder);
    std::string effect = folder + "/fx.wav";
    if (holder) {
        holder->WriteFile("fx.wav", Wav(1, 8000, 8, Ramp(800)));
        env.Set("ALSOFT_DRIVERS", "no-such-driver");
    }
    EXPECT_EXIT(
        {
            NPAudio::Init();
            bool silent = !v3oSoundIsInitialized();
            NPAudioManager* audio = NPAudioManager::sInstance;
            int id = audio->GetSFXManager()->AddSFX(effect, false);
            int music = audio->GetBGMManager()->AddBGM(effect, true);
            audio->GetSFXManager()->Play(id, true);
            audio->GetBGMManager()->Play(music, true);
            audio->GetSFXManager()->Update(0.033f);
            audio->PauseAllSFX();
            audio->ReleaseAudioResource();
            audio->AcquireAudioResource();
            audio->GetSFXManager()->Play(id, false);
            NPAudio::ShutDown();
            std::exit(silent && id == 1 && music == 1 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Seconds of sound in a wave-writer recording: float samples, any channel
// count, counted while any channel is above a small level.
double AudibleSeconds(const std::string& file)
{
    size_t fmt = file.find("fmt ");
    size_t data = file.find("data");
    if (fmt == std::string::npos || data == std::string::npos || data + 8 > file.size())
        return -1;
    uint16_t channels = 0, bits = 0;
    uint32_t rate = 0;
    std::memcpy(&channels, file.data() + fmt + 10, 2);
    std::memcpy(&rate, file.data() + fmt + 12, 4);
    std::memcpy(&bits, file.data() + fmt + 22, 2);
    if (bits != 32 || channels == 0 || rate == 0)
        return -1;
    size_t frames = (file.size() - data - 8) / (4u * channels);
    size_t audible = 0;
    for (size_t f = 0; f < frames; ++f) {
        for (uint16_t c = 0; c < channels; ++c) {
            float sample = 0;
            std::memcpy(&sample, file.data() + data + 8 + (f * channels + c) * 4, 4);
            if (sample > 0.01f || sample < -0.01f) {
                ++audible;
                break;
            }
        }
    }
    return static_cast<double>(audible) / rate;
}

// What OpenAL's wave writer recorded: a stream that does not loop plays to
// its last sample, the half-full last buffer included.
TEST(AudioRecording, MusicThatDoesNotLoopIsHeardToItsEnd)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe"; // a fresh process
    ScopedEnv env;
    std::unique_ptr<TempDir> holder;
    std::string folder = FolderForChild("LUMORA_TEST_AUDIO_DIR", env, holder);
    std::string musicFile = folder + "/music.wav";
    if (holder) {
        // 3.5 s of a steady level: 16-bit mono at 8,000 Hz.
        std::string pcm;
        for (int i = 0; i < 28000; ++i)
            pcm += std::string("\x40\x1F", 2);
        holder->WriteFile("music.wav", Wav(1, 8000, 16, pcm));
        holder->WriteFile("alsoft.conf", "[general]\ndrivers = wave\n[wave]\nfile = " + folder + "/heard.wav\n");
        env.Set("ALSOFT_CONF", folder + "/alsoft.conf");
        env.Set("ALSOFT_DRIVERS", "wave");
    }

    EXPECT_EXIT(
        {
            NPAudio::Init();
            NPBGMManagerNew* music = NPAudioManager::sInstance->GetBGMManager();
            int id = music->AddBGM(musicFile, true);
            music->Play(id, false);
            for (int i = 0; i < 160 && !music->GetPlayingBGMId().empty(); ++i)
                std::this_thread::sleep_for(50ms);
            std::this_thread::sleep_for(200ms);
            NPAudio::ShutDown(); // closes the device, which ends the recording
            std::exit(id == 1 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");

    std::ifstream in(folder + "/heard.wav", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    double heard = AudibleSeconds(bytes.str());
    EXPECT_GT(heard, 3.3);
    EXPECT_LT(heard, 3.7);
}

} // namespace
