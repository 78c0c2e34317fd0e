#include "v3oSound.h"

#include <AL/al.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "NPAudioLoader.h"
#include "TempDir.h"
#include "TestAudioFiles.h"

namespace {

using namespace TestAudio;
using namespace std::chrono_literals;

// A sound as the managers describe it, read through the loader.
struct Sound
{
    _v3oSoundInfo info{};
    std::string name;

    Sound(const std::string& path, bool streamed) : name(path)
    {
        NPAudioReadResult r;
        loaded = NPAudioLoader::sInstance->Read(path, r, !streamed);
        info.data = r.data;
        info.dataSize = r.dataSize;
        info.frequency = r.frequency;
        info.format = r.format;
        info.bitsPerSample = r.bitsPerSample;
        info.dataOffset = r.dataOffset;
        info.channels = r.channels;
        info.byteRate = r.byteRate;
        info.decoder = r.decoder;
        info.streamed = streamed ? 1 : 0;
        info.fileName = &name[0];
        info.soundId = 7;
    }
    ~Sound() { delete[] info.data; }
    bool loaded = false;
};

ALint SourceInt(const v3oSoundChannel* channel, ALenum what)
{
    ALint value = -1;
    alGetSourcei(channel->source, what, &value);
    return value;
}

ALint BufferSize(unsigned int buffer)
{
    ALint size = -1;
    alGetBufferi(buffer, AL_SIZE, &size);
    return size;
}

class SoundLayer : public testing::Test
{
protected:
    void SetUp() override
    {
        UseNullAudioDriver();
        ASSERT_EQ(v3oSoundInitialize(), 0);
        EXPECT_EQ(v3oSoundInitialize(), 0); // once only
        NPAudioLoader::Init();
        channel = v3oSoundCreateChannel();
    }
    void TearDown() override
    {
        v3oSoundUnPrepareChannel(channel);
        v3oSoundReleaseChannel(channel);
        NPAudioLoader::ShutDown();
        v3oSoundTerminate();
        EXPECT_FALSE(v3oSoundIsInitialized());
    }

    // Refills every 50 ms until `done` or the limit; returns the time taken.
    template <class Done>
    std::chrono::milliseconds PumpUntil(Done done, std::chrono::milliseconds limit)
    {
        auto start = std::chrono::steady_clock::now();
        while (!done() && std::chrono::steady_clock::now() - start < limit) {
            std::this_thread::sleep_for(50ms);
            v3oSoundUpdateBuffer(channel);
        }
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    }

    TempDir dir;
    v3oSoundChannel* channel = nullptr;
};

TEST_F(SoundLayer, StreamedOggOf44100StereoQueuesThreeOneSecondBuffers)
{
    ASSERT_TRUE(WriteOgg(dir.File("music.ogg"), 44100, 2, 4.0));
    Sound music(dir.File("music.ogg"), true);
    ASSERT_TRUE(music.loaded);

    EXPECT_EQ(channel->state, V3O_SOUND_UNPREPARED);
    ASSERT_EQ(v3oSoundPrepareChannel(channel, &music.info), 0);
    EXPECT_EQ(channel->bufferSize, 176400u);
    EXPECT_EQ(SourceInt(channel, AL_BUFFERS_QUEUED), 3);
    for (unsigned int buffer : channel->buffers)
        EXPECT_EQ(BufferSize(buffer), 176400);
    EXPECT_EQ(v3oSoundGetState(channel), V3O_SOUND_PREPARED);
    EXPECT_EQ(v3oSoundGetCurrentInfo(channel), &music.info);
    EXPECT_NE(channel->infoCopy.fileName, music.info.fileName); // its own copy
    EXPECT_STREQ(channel->infoCopy.fileName, music.info.fileName);

    EXPECT_EQ(v3oSoundChannelPlay(channel, true), 0);
    EXPECT_EQ(SourceInt(channel, AL_LOOPING), AL_FALSE); // a stream loops by rewinding
    EXPECT_TRUE(v3oSoundGetLoop(channel));
    EXPECT_EQ(v3oSoundGetState(channel), V3O_SOUND_PLAYING);

    EXPECT_EQ(v3oSoundUnPrepareChannel(channel), 0);
    EXPECT_EQ(channel->state, V3O_SOUND_UNPREPARED);
    EXPECT_EQ(channel->source, 0u);
    EXPECT_EQ(v3oSoundGetCurrentInfo(channel), nullptr);
    EXPECT_FALSE(channel->vorbisOpen);
}

// Releasing a record that still holds a sound ends its source, buffers and
// stream instead of leaving them behind.
TEST_F(SoundLayer, ReleasingAPreparedChannelFreesItsSourceAndBuffers)
{
    ASSERT_TRUE(WriteOgg(dir.File("music.ogg"), 22050, 1, 4.0));
    Sound music(dir.File("music.ogg"), true);
    ASSERT_TRUE(music.loaded);
    for (bool playing : {false, true}) {
        v3oSoundChannel* other = v3oSoundCreateChannel();
        ASSERT_EQ(v3oSoundPrepareChannel(other, &music.info), 0);
        if (playing) {
            EXPECT_EQ(v3oSoundChannelPlay(other, true), 0);
        }
        const ALuint source = other->source;
        std::vector<ALuint> buffers(std::begin(other->buffers), std::end(other->buffers));
        v3oSoundReleaseChannel(other);
        EXPECT_EQ(alIsSource(source), AL_FALSE) << playing;
        for (ALuint buffer : buffers)
            EXPECT_EQ(alIsBuffer(buffer), AL_FALSE) << playing;
    }
}

TEST_F(SoundLayer, SoundInMemoryPlaysPausesStopsFromOneBuffer)
{
    dir.WriteFile("hit.wav", Wav(1, 8000, 16, Ramp(8000)));
    Sound hit(dir.File("hit.wav"), false);
    ASSERT_TRUE(hit.loaded);
    ASSERT_EQ(v3oSoundPrepareChannel(channel, &hit.info), 0);
    EXPECT_EQ(BufferSize(channel->buffers[0]), 8000);
    EXPECT_EQ(channel->buffers[1], 0u);

    const struct
    {
        int (*op)(v3oSoundChannel*);
        int state;
    } steps[] = {
        {[](v3oSoundChannel* c) { return v3oSoundChannelPlay(c, true); }, V3O_SOUND_PLAYING},
        {v3oSoundChannelPause, V3O_SOUND_PAUSED},
        {[](v3oSoundChannel* c) { return v3oSoundChannelPlay(c, false); }, V3O_SOUND_PLAYING},
        {v3oSoundChannelStop, V3O_SOUND_STOPPED},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(step.op(channel), 0);
        EXPECT_EQ(channel->state, step.state);
        EXPECT_EQ(v3oSoundGetState(channel), step.state);
    }
    v3oSoundChannelPlay(channel, true);
    EXPECT_EQ(SourceInt(channel, AL_LOOPING), AL_TRUE);

    v3oSetSoundChannelVolume(channel, 40);
    ALfloat gain = 0;
    alGetSourcef(channel->source, AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.4f);
}

// The device mixes on its own thread even when every source is silent: it
// is paused while none plays and runs again as soon as one plays.
TEST_F(SoundLayer, DeviceRunsOnlyWhileASourcePlays)
{
    dir.WriteFile("hit.wav", Wav(1, 8000, 16, Ramp(8000)));
    Sound hit(dir.File("hit.wav"), false);
    ASSERT_TRUE(hit.loaded);
    v3oSoundChannel* other = v3oSoundCreateChannel();
    v3oSoundChannel* const a = channel;
    const struct
    {
        const char* what;
        std::function<int()> op;
        bool paused;
    } steps[] = {
        {"nothing prepared", [] { return 0; }, true},
        {"a prepared", [&] { return v3oSoundPrepareChannel(a, &hit.info); }, true},
        {"a plays", [&] { return v3oSoundChannelPlay(a, true); }, false},
        {"b prepared", [&] { return v3oSoundPrepareChannel(other, &hit.info); }, false},
        {"b plays too", [&] { return v3oSoundChannelPlay(other, true); }, false},
        {"a stops, b plays", [&] { return v3oSoundChannelStop(a); }, false},
        {"b paused", [&] { return v3oSoundChannelPause(other); }, true},
        {"b resumes", [&] { return v3oSoundChannelPlay(other, true); }, false},
        {"b unprepared", [&] { return v3oSoundUnPrepareChannel(other); }, true},
        {"a plays again", [&] { return v3oSoundChannelPlay(a, true); }, false},
        {"a prepared anew", [&] { return v3oSoundPrepareChannel(a, &hit.info); }, true},
        {"a plays once more", [&] { return v3oSoundChannelPlay(a, false); }, false},
        {"a released while playing",
         [&] {
             v3oSoundReleaseChannel(a);
             channel = v3oSoundCreateChannel();
             return 0;
         },
         true},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(step.op(), 0) << step.what;
        EXPECT_EQ(v3oSoundIsDevicePaused(), step.paused) << step.what;
    }
    v3oSoundReleaseChannel(other);
}

// A sound that ends by itself pauses the device once its channel's update
// sees it end; it played to its end, so the device had run for it.
TEST_F(SoundLayer, SoundThatEndsByItselfPausesTheDevice)
{
    // 0.1 s of 8-bit mono at 8,000 Hz.
    dir.WriteFile("tick.wav", Wav(1, 8000, 8, Ramp(800)));
    for (bool streamed : {false, true}) {
        SCOPED_TRACE(streamed ? "streamed" : "in memory");
        Sound tick(dir.File("tick.wav"), streamed);
        ASSERT_TRUE(tick.loaded);
        ASSERT_EQ(v3oSoundPrepareChannel(channel, &tick.info), 0);
        ASSERT_TRUE(v3oSoundIsDevicePaused());
        ASSERT_EQ(v3oSoundChannelPlay(channel, false), 0);
        EXPECT_FALSE(v3oSoundIsDevicePaused());
        PumpUntil([&] { return channel->state == V3O_SOUND_STOPPED; }, 5000ms);
        EXPECT_EQ(channel->state, V3O_SOUND_STOPPED);
        EXPECT_TRUE(v3oSoundIsDevicePaused());
    }
}

// Without the device's pause (or without a device) everything else works
// as before: nothing reports the device paused.
TEST(SoundLayerWithoutDevice, NoDeviceIsNeverPausedAndRefusesChannels)
{
    ASSERT_FALSE(v3oSoundIsInitialized());
    EXPECT_FALSE(v3oSoundIsDevicePaused());
    v3oSoundChannel* channel = v3oSoundCreateChannel();
    _v3oSoundInfo info{};
    EXPECT_EQ(v3oSoundPrepareChannel(channel, &info), 1);
    EXPECT_EQ(v3oSoundChannelPlay(channel, false), 1);
    EXPECT_FALSE(v3oSoundIsDevicePaused());
    v3oSoundReleaseChannel(channel);
}

// The sound layer's start in a process of its own (OpenAL reads its
// drivers once a process), run by the test below.
constexpr char kSilentChild[] = "LUMORA_SOUND_SILENT_CHILD";

TEST(SoundLayerWithoutDevice, SilentChild)
{
    if (std::getenv(kSilentChild) == nullptr)
        GTEST_SKIP() << "run by NoSoundCardIsToldInOneLine";
    EXPECT_NE(v3oSoundInitialize(), 0);
    EXPECT_FALSE(v3oSoundIsInitialized());
}

// Without a sound card (OpenAL over ALSA whose configuration names no
// device, on any machine) the start says in one line of the game's own
// that it plays silent: none of ALSA's lines for each step of its search,
// nor OpenAL's own.
TEST(SoundLayerWithoutDevice, NoSoundCardIsToldInOneLine)
{
    TempDir dir;
    dir.WriteFile("asound.conf", "");
    ChildProcess::Options options;
    options.env = {{kSilentChild, "1"},
                   {"ALSOFT_DRIVERS", "alsa"},
                   {"ALSA_CONFIG_PATH", dir.Path() + "/asound.conf"}};
    options.captureOutput = true;
    options.captureErrors = true;
    options.leakCheck = false; // ALSA's configuration cache lives to the exit
    ChildProcess child;
    ASSERT_TRUE(child.Start("/proc/self/exe",
                            {"/proc/self/exe", "--gtest_filter=SoundLayerWithoutDevice.SilentChild"}, options));
    std::string output;
    while (child.Read(output, 10000)) {
    }
    ASSERT_EQ(child.Wait(), 0) << output;
    int silent = 0;
    size_t start = 0;
    while (start < output.size()) {
        const size_t end = std::min(output.find('\n', start), output.size());
        const std::string line = output.substr(start, end - start);
        start = end + 1;
        EXPECT_NE(line.rfind("ALSA lib", 0), 0u) << line;
        EXPECT_NE(line.rfind("AL lib", 0), 0u) << line;
        if (line.find("the game plays silent") != std::string::npos)
            ++silent;
    }
    EXPECT_EQ(silent, 1) << output;
}

TEST_F(SoundLayer, ChannelWithoutSourceRefusesEverything)
{
    EXPECT_EQ(v3oSoundChannelPlay(channel, true), 1);
    EXPECT_EQ(v3oSoundChannelPause(channel), 1);
    EXPECT_EQ(v3oSoundChannelStop(channel), 1);
    EXPECT_EQ(v3oSoundGetState(channel), 0);
    EXPECT_FALSE(v3oSoundGetLoop(channel));
    EXPECT_EQ(v3oSoundGetCurrentInfo(channel), nullptr);
    v3oSoundUpdateBuffer(channel);
    v3oSetSoundChannelVolume(channel, 50);
    EXPECT_EQ(v3oSoundGetState(nullptr), 0);
    EXPECT_EQ(v3oSoundChannelPlay(nullptr, false), 1);
    EXPECT_EQ(v3oSoundPrepareChannel(nullptr, nullptr), 1);
}

TEST_F(SoundLayer, StreamThatCannotBeReopenedFailsThePrepare)
{
    dir.WriteFile("gone.wav", Wav(2, 44100, 16, Ramp(4000)));
    ASSERT_TRUE(WriteOgg(dir.File("gone.ogg"), 22050, 1, 0.2));
    for (const char* name : {"gone.wav", "gone.ogg"}) {
        SCOPED_TRACE(name);
        Sound sound(dir.File(name), true);
        ASSERT_TRUE(sound.loaded);
        std::remove(dir.File(name).c_str());
        EXPECT_EQ(v3oSoundPrepareChannel(channel, &sound.info), 1);
        EXPECT_EQ(channel->source, 0u);
        EXPECT_EQ(channel->pcm, nullptr);
        EXPECT_EQ(channel->state, V3O_SOUND_UNPREPARED);
        EXPECT_EQ(v3oSoundChannelPlay(channel, false), 1);
    }
}

TEST_F(SoundLayer, StreamThatDoesNotLoopPlaysItsLastPartialBufferBeforeStopping)
{
    // 8-bit mono at 8,000 Hz: one-second buffers of 8,000 bytes; 3.5 s in all.
    dir.WriteFile("short.wav", Wav(1, 8000, 8, Ramp(28000)));
    Sound sound(dir.File("short.wav"), true);
    ASSERT_EQ(v3oSoundPrepareChannel(channel, &sound.info), 0);
    ASSERT_EQ(v3oSoundChannelPlay(channel, false), 0);

    // The refill that reaches the end queues the half buffer it read.
    PumpUntil([&] { return channel->endOfData; }, 3000ms);
    ASSERT_TRUE(channel->endOfData);
    EXPECT_EQ(channel->state, V3O_SOUND_PLAYING);
    EXPECT_EQ(SourceInt(channel, AL_BUFFERS_QUEUED), 3);

    auto rest = PumpUntil([&] { return channel->state == V3O_SOUND_STOPPED; }, 5000ms);
    EXPECT_EQ(channel->state, V3O_SOUND_STOPPED);
    // What was queued at the end still had well over a second to play.
    EXPECT_GT(rest, 1000ms);
}

TEST_F(SoundLayer, LoopingStreamRewindsInsideTheBufferWithoutAGap)
{
    // 1.5 s: a refill that reaches the end continues from the start in the
    // same buffer.
    const std::string pcm = Ramp(12000);
    dir.WriteFile("loop.wav", Wav(1, 8000, 8, pcm));
    Sound sound(dir.File("loop.wav"), true);
    ASSERT_EQ(v3oSoundPrepareChannel(channel, &sound.info), 0);
    ASSERT_EQ(v3oSoundChannelPlay(channel, true), 0);

    std::vector<std::string> fills;
    std::string last(reinterpret_cast<char*>(channel->pcm), channel->bufferSize);
    PumpUntil(
        [&] {
            std::string now(reinterpret_cast<char*>(channel->pcm), channel->bufferSize);
            if (now != last)
                fills.push_back(now);
            last = now;
            return fills.size() >= 2;
        },
        4000ms);
    // Queued at the start: [0, 8000), [8000, 12000), and from the start
    // again [0, 8000). The refills go on from there.
    ASSERT_GE(fills.size(), 2u);
    EXPECT_TRUE(fills[0] == pcm.substr(8000) + pcm.substr(0, 4000));
    EXPECT_TRUE(fills[1] == pcm.substr(4000, 8000));
    EXPECT_EQ(channel->state, V3O_SOUND_PLAYING);
    EXPECT_FALSE(channel->endOfData);
}

TEST_F(SoundLayer, RawStreamPlaysOnlyItsDataChunk)
{
    // 1.5 s of 8-bit mono at 8,000 Hz followed by a metadata chunk, which is
    // not sound: the looping stream goes from the data's end to its start.
    const std::string pcm = Ramp(12000);
    dir.WriteFile("tagged.wav", RiffWave(Chunk("fmt ", FmtPayload(1, 1, 8000, 8)) + Chunk("data", pcm) +
                                         Chunk("LIST", "INFOISFT" + std::string(90, '\x7F'))));
    Sound sound(dir.File("tagged.wav"), true);
    ASSERT_TRUE(sound.loaded);

    // Not looping: the stream ends with the data, the second buffer half full.
    ASSERT_EQ(v3oSoundPrepareChannel(channel, &sound.info), 0);
    EXPECT_TRUE(channel->endOfData);
    EXPECT_EQ(SourceInt(channel, AL_BUFFERS_QUEUED), 2);
    EXPECT_EQ(BufferSize(channel->buffers[1]), 4000);

    // Looping, it goes from the data's end to its start.
    ASSERT_EQ(v3oSoundChannelPlay(channel, true), 0);
    EXPECT_EQ(SourceInt(channel, AL_BUFFERS_QUEUED), 3);
    EXPECT_TRUE(std::string(reinterpret_cast<char*>(channel->pcm), channel->bufferSize) == pcm.substr(0, 8000));
}

TEST_F(SoundLayer, ShortStreamIsFilledForTheWayItPlays)
{
    // 1.5 s of 8-bit mono at 8,000 Hz: shorter than the three buffers.
    dir.WriteFile("short.wav", Wav(1, 8000, 8, Ramp(12000)));
    Sound sound(dir.File("short.wav"), true);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round); // the second round follows a looping play
        ASSERT_EQ(v3oSoundPrepareChannel(channel, &sound.info), 0);
        EXPECT_EQ(SourceInt(channel, AL_BUFFERS_QUEUED), 2);
        EXPECT_TRUE(channel->endOfData);

        // Looping: the unused buffer starts again from the beginning.
        ASSERT_EQ(v3oSoundChannelPlay(channel, true), 0);
        EXPECT_EQ(SourceInt(channel, AL_BUFFERS_QUEUED), 3);
        EXPECT_FALSE(channel->endOfData);
        EXPECT_EQ(BufferSize(channel->buffers[2]), 8000);
    }
    // Not looping after a looping play: it is heard once.
    ASSERT_EQ(v3oSoundPrepareChannel(channel, &sound.info), 0);
    ASSERT_EQ(v3oSoundChannelPlay(channel, false), 0);
    EXPECT_EQ(SourceInt(channel, AL_BUFFERS_QUEUED), 2);
    EXPECT_TRUE(channel->endOfData);
}

} // namespace
