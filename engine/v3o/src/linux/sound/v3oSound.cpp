#include "v3oSound.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <alsa/asoundlib.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "v3oFile.h"
#include "v3oLog.h"
#include "v3oVorbisFile.h"

namespace {

bool g_initialized = false;
ALCdevice* g_device = nullptr;
ALCcontext* g_context = nullptr;
// Serialises every channel operation between the main thread and the sound
// thread; recursive because stop and unprepare run inside prepare.
std::recursive_mutex g_lock;
// Buffers taken off a source while refilling it.
ALuint g_scratch[V3O_SOUND_STREAM_BUFFERS];
// Every channel that holds a source, so that the device can be paused
// while none of them plays: a running device mixes silence on its own
// thread all the same.
std::vector<v3oSoundChannel*> g_sourced;
// The device's pause and resume (ALC_SOFT_pause_device); null where the
// device has no such extension, which then simply runs on.
LPALCDEVICEPAUSESOFT g_pauseDevice = nullptr;
LPALCDEVICERESUMESOFT g_resumeDevice = nullptr;
bool g_devicePaused = false;

void SoundLog(const char* text)
{
    v3oLog("%s", text);
}

// A machine without a sound card is told once, in the game's own words.
void PlaysSilent(const char* why)
{
    v3oLog("[v3oSound] %s: the game plays silent\n", why);
}

void QuietAlsaError(const char*, int, const char*, int, const char*, ...) {}

// While the device is looked for and opened: ALSA's library, which OpenAL
// drives, says nothing (without a card it writes a line for each step of
// its configuration that finds none), and neither does OpenAL's own log
// unless ALSOFT_LOGLEVEL asks for it (OpenAL reads it once, at its first
// call). What failed is then told in one line of ours.
class QuietWhileOpening
{
public:
    QuietWhileOpening()
    {
        setenv("ALSOFT_LOGLEVEL", "0", 0);
        snd_lib_error_set_handler(&QuietAlsaError);
    }
    ~QuietWhileOpening() { snd_lib_error_set_handler(nullptr); }
    QuietWhileOpening(const QuietWhileOpening&) = delete;
    QuietWhileOpening& operator=(const QuietWhileOpening&) = delete;
};

// Bytes of one sample frame, so that a buffer never ends inside a frame.
uint32_t FrameBytes(uint32_t format)
{
    switch (format) {
    case V3O_SOUND_FORMAT_MONO8: return 1;
    case V3O_SOUND_FORMAT_MONO16:
    case V3O_SOUND_FORMAT_STEREO8: return 2;
    case V3O_SOUND_FORMAT_STEREO16: return 4;
    default: return 0;
    }
}

bool IsStreamOpen(const v3oSoundChannel* channel)
{
    return channel->infoCopy.decoder == V3O_SOUND_DECODER_OGG ? channel->vorbisOpen : channel->file != nullptr;
}

bool OpenStream(v3oSoundChannel* channel)
{
    const _v3oSoundInfo& info = channel->infoCopy;
    if (info.decoder == V3O_SOUND_DECODER_OGG) {
        channel->vorbisOpen = ov_v3oFileOpen(info.fileName, &channel->vorbis) == 0;
        return channel->vorbisOpen;
    }
    channel->file.reset(v3oFileOpen(info.fileName, "rb", V3O_UPGRADE_DIR));
    if (!channel->file)
        return false;
    v3oFileSeek(channel->file.get(), static_cast<long>(info.dataOffset), SEEK_SET);
    channel->rawLeft = info.dataSize;
    return true;
}

void CloseStream(v3oSoundChannel* channel)
{
    if (channel->vorbisOpen) {
        ov_clear(&channel->vorbis); // closes the file through its callback
        channel->vorbisOpen = false;
    }
    if (channel->file) {
        channel->file.reset();
        channel->rawLeft = 0;
    }
}

void RewindStream(v3oSoundChannel* channel)
{
    if (channel->vorbisOpen)
        ov_pcm_seek(&channel->vorbis, 0);
    else if (channel->file) {
        v3oFileSeek(channel->file.get(), static_cast<long>(channel->infoCopy.dataOffset), SEEK_SET);
        channel->rawLeft = channel->infoCopy.dataSize;
    }
}

// Reads up to `size` bytes of PCM from the stream: 16-bit little-endian
// signed samples for Ogg, the data chunk's bytes for raw PCM (the chunks
// after it are not sound).
uint32_t ReadStream(v3oSoundChannel* channel, unsigned char* destination, uint32_t size)
{
    if (channel->vorbisOpen) {
        uint32_t filled = 0;
        while (filled < size) {
            int section = 0;
            long got = ov_read(&channel->vorbis, reinterpret_cast<char*>(destination + filled),
                               static_cast<int>(size - filled), 0, 2, 1, &section);
            if (got <= 0)
                break;
            filled += static_cast<uint32_t>(got);
        }
        return filled;
    }
    if (channel->file) {
        size_t got = v3oFileRead(destination, 1, std::min(size, channel->rawLeft), channel->file.get());
        channel->rawLeft -= static_cast<uint32_t>(got);
        return static_cast<uint32_t>(got);
    }
    return 0;
}

// Fills the scratch buffer from the stream. A looping sound rewinds at the
// end and goes on filling, so the queue has no gap; a sound that does not
// loop gets `endOfData`. Returns whole frames only.
uint32_t FillScratch(v3oSoundChannel* channel)
{
    uint32_t size = channel->bufferSize;
    uint32_t filled = ReadStream(channel, channel->pcm, size);
    while (filled < size) {
        channel->endOfData = true;
        if (!channel->loop)
            break;
        channel->endOfData = false;
        RewindStream(channel);
        uint32_t more = ReadStream(channel, channel->pcm + filled, size - filled);
        if (more == 0)
            break; // an empty stream: nothing to loop
        filled += more;
    }
    uint32_t frame = FrameBytes(channel->infoCopy.format);
    return frame ? filled - filled % frame : 0;
}

void BufferScratch(v3oSoundChannel* channel, ALuint buffer, uint32_t bytes)
{
    alBufferData(buffer, static_cast<ALenum>(channel->infoCopy.format), channel->pcm, static_cast<ALsizei>(bytes),
                 static_cast<ALsizei>(channel->infoCopy.frequency));
}

// Fills and queues the stream's buffers that are not in circulation yet,
// until they are all queued or a stream that does not loop has ended.
void QueueUnusedBuffers(v3oSoundChannel* channel)
{
    while (channel->streamBuffers < V3O_SOUND_STREAM_BUFFERS && !channel->endOfData) {
        uint32_t bytes = FillScratch(channel);
        if (bytes == 0)
            break;
        ALuint buffer = channel->buffers[channel->streamBuffers];
        BufferScratch(channel, buffer, bytes);
        alSourceQueueBuffers(channel->source, 1, &buffer);
        ++channel->streamBuffers;
    }
}

ALint SourceState(ALuint source)
{
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

void ResumeDevice()
{
    if (g_devicePaused) {
        g_resumeDevice(g_device);
        g_devicePaused = false;
    }
}

// Pauses the device when no source plays. Called wherever a source may
// have stopped playing; a source starts only through play, which resumes.
void PauseDeviceWhenSilent()
{
    if (!g_pauseDevice || g_devicePaused)
        return;
    for (const v3oSoundChannel* channel : g_sourced)
        if (SourceState(channel->source) == AL_PLAYING)
            return;
    g_pauseDevice(g_device);
    g_devicePaused = true;
}

// OpenAL Soft's wave file writer leaves its file at the header when it
// stops, so a resumed recording would write over the header: that device
// records what is heard and is never paused.
constexpr const char* kWaveWriterDevice = "Wave File Writer";

// The device's pause and resume, when it has them.
void FindDevicePause()
{
    g_pauseDevice = nullptr;
    g_resumeDevice = nullptr;
    g_devicePaused = false;
    if (!alcIsExtensionPresent(g_device, "ALC_SOFT_pause_device"))
        return;
    // The plain specifier names the library, the full one the device.
    const ALCchar* name = alcGetString(g_device, ALC_ALL_DEVICES_SPECIFIER);
    if (name && std::strcmp(name, kWaveWriterDevice) == 0)
        return;
    auto pause = reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(g_device, "alcDevicePauseSOFT"));
    auto resume = reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(g_device, "alcDeviceResumeSOFT"));
    if (pause && resume) {
        g_pauseDevice = pause;
        g_resumeDevice = resume;
    }
}

// Pause and stop: the OpenAL call, then the record's state; 1 without a source.
int SourceCommand(v3oSoundChannel* channel, void (*command)(ALuint), int state)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    if (!channel || !channel->source)
        return 1;
    command(channel->source);
    channel->state = state;
    PauseDeviceWhenSilent();
    return 0;
}

} // namespace

extern "C" {

int v3oSoundInitialize()
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    if (g_initialized)
        return 0;
    QuietWhileOpening quiet;
    // The specifier list names the devices, separated by NULs; take the first.
    const ALCchar* devices = alcGetString(nullptr, ALC_DEVICE_SPECIFIER);
    if (!devices || !devices[0]) {
        PlaysSilent("no sound device");
        return 1;
    }
    g_device = alcOpenDevice(devices);
    if (!g_device) {
        PlaysSilent("the sound device cannot be opened");
        return 1;
    }
    g_context = alcCreateContext(g_device, nullptr);
    if (!g_context || !alcMakeContextCurrent(g_context)) {
        PlaysSilent("the sound device gives no context");
        if (g_context)
            alcDestroyContext(g_context);
        alcCloseDevice(g_device);
        g_context = nullptr;
        g_device = nullptr;
        return 1;
    }
    g_initialized = true;
    FindDevicePause();
    PauseDeviceWhenSilent();
    return 0;
}

int v3oSoundTerminate()
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    if (g_initialized) {
        g_sourced.clear();
        g_pauseDevice = nullptr;
        g_resumeDevice = nullptr;
        g_devicePaused = false;
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(g_context);
        alcCloseDevice(g_device);
        g_context = nullptr;
        g_device = nullptr;
        g_initialized = false;
    }
    return 0;
}

bool v3oSoundIsInitialized()
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    return g_initialized;
}

bool v3oSoundIsDevicePaused()
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    return g_devicePaused;
}

v3oSoundChannel* v3oSoundCreateChannel()
{
    // The caller owns the record until it hands it to v3oSoundReleaseChannel.
    return std::make_unique<v3oSoundChannel>().release();
}

void v3oSoundReleaseChannel(v3oSoundChannel* channel)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    if (!channel)
        return;
    const std::unique_ptr<v3oSoundChannel> owned(channel);
    // A record released while prepared still holds a source, buffers and
    // a stream.
    v3oSoundUnPrepareChannel(channel);
    channel->state = 0;
}

int v3oSoundPrepareChannel(v3oSoundChannel* channel, const _v3oSoundInfo* info)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    if (!channel || !info || !g_initialized || !FrameBytes(info->format) || info->frequency == 0)
        return 1;
    if (channel->source)
        v3oSoundUnPrepareChannel(channel);

    channel->info = info;
    channel->infoCopy = *info;
    channel->fileNameStore = info->fileName ? info->fileName : "";
    channel->infoCopy.fileName = info->fileName ? &channel->fileNameStore[0] : nullptr;

    alGetError();
    alGenSources(1, &channel->source);
    if (alGetError() != AL_NO_ERROR) {
        channel->source = 0;
        v3oSoundUnPrepareChannel(channel);
        return 1;
    }
    g_sourced.push_back(channel);

    if (info->streamed) {
        // One second of sound per buffer.
        alGenBuffers(V3O_SOUND_STREAM_BUFFERS, channel->buffers);
        channel->bufferSize = info->byteRate;
        channel->pcmStore.assign(channel->bufferSize, 0);
        channel->pcm = channel->pcmStore.empty() ? nullptr : channel->pcmStore.data();
        channel->endOfData = false;
        // A stream that does not open would fill the buffers with nothing
        // worth playing: the prepare fails instead.
        if (channel->bufferSize < FrameBytes(info->format) || !OpenStream(channel)) {
            v3oSoundUnPrepareChannel(channel);
            return 1;
        }
        // Filled as a sound that does not loop: the loop flag of an earlier
        // play must not repeat a short stream. Play tops a looping one up.
        channel->loop = false;
        channel->streamBuffers = 0;
        QueueUnusedBuffers(channel);
        if (channel->streamBuffers == 0) {
            v3oSoundUnPrepareChannel(channel);
            return 1;
        }
    } else {
        if (!info->data || info->dataSize < FrameBytes(info->format)) {
            v3oSoundUnPrepareChannel(channel);
            return 1;
        }
        alGenBuffers(1, channel->buffers);
        uint32_t size = info->dataSize - info->dataSize % FrameBytes(info->format);
        alBufferData(channel->buffers[0], static_cast<ALenum>(info->format), info->data, static_cast<ALsizei>(size),
                     static_cast<ALsizei>(info->frequency));
        alSourcei(channel->source, AL_BUFFER, static_cast<ALint>(channel->buffers[0]));
    }
    alSourceRewind(channel->source);
    channel->state = V3O_SOUND_PREPARED;
    return 0;
}

int v3oSoundUnPrepareChannel(v3oSoundChannel* channel)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    if (!channel)
        return 0;
    if (channel->source) {
        alSourceStop(channel->source);
        alSourcei(channel->source, AL_BUFFER, 0);
    }
    int count = channel->infoCopy.streamed ? V3O_SOUND_STREAM_BUFFERS : 1;
    for (int i = 0; i < count; ++i) {
        if (channel->buffers[i])
            alDeleteBuffers(1, &channel->buffers[i]);
        channel->buffers[i] = 0;
    }
    channel->pcmStore = std::vector<unsigned char>();
    channel->pcm = nullptr;
    channel->bufferSize = 0;
    CloseStream(channel);
    channel->infoCopy = _v3oSoundInfo{};
    channel->fileNameStore = std::string();
    channel->info = nullptr;
    if (channel->source) {
        alSourceRewind(channel->source);
        alDeleteSources(1, &channel->source);
        channel->source = 0;
        g_sourced.erase(std::remove(g_sourced.begin(), g_sourced.end(), channel), g_sourced.end());
        PauseDeviceWhenSilent();
    }
    channel->endOfData = false;
    channel->streamBuffers = 0;
    channel->state = V3O_SOUND_UNPREPARED;
    return 0;
}

int v3oSoundChannelPlay(v3oSoundChannel* channel, bool loop)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    if (!channel || !channel->source)
        return 1;
    channel->loop = loop;
    // A stream shorter than its buffers ended while being prepared; looping,
    // it goes on from its start in the buffers still unused.
    if (loop && channel->infoCopy.streamed && channel->endOfData && SourceState(channel->source) == AL_INITIAL) {
        channel->endOfData = false;
        QueueUnusedBuffers(channel);
    }
    // A stream loops by rewinding its decoder, not through OpenAL.
    alSourcei(channel->source, AL_LOOPING, loop && !channel->infoCopy.streamed ? AL_TRUE : AL_FALSE);
    ResumeDevice();
    alSourcePlay(channel->source);
    channel->state = V3O_SOUND_PLAYING;
    return 0;
}

int v3oSoundChannelPause(v3oSoundChannel* channel)
{
    return SourceCommand(channel, alSourcePause, V3O_SOUND_PAUSED);
}

int v3oSoundChannelStop(v3oSoundChannel* channel)
{
    return SourceCommand(channel, alSourceStop, V3O_SOUND_STOPPED);
}

void v3oSoundUpdateBuffer(v3oSoundChannel* channel)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    if (!channel || !channel->source)
        return;
    // The sound has ended by itself (a stream ends once its source drains).
    if (SourceState(channel->source) == AL_STOPPED && channel->state != V3O_SOUND_STOPPED) {
        channel->state = V3O_SOUND_STOPPED;
        PauseDeviceWhenSilent();
    }
    if (!channel->infoCopy.streamed || SourceState(channel->source) != AL_PLAYING || !IsStreamOpen(channel))
        return;

    ALint processed = 0, queued = 0;
    alGetSourcei(channel->source, AL_BUFFERS_PROCESSED, &processed);
    if (processed < 0 || processed > V3O_SOUND_STREAM_BUFFERS)
        processed = 0;
    std::memset(g_scratch, 0, sizeof(g_scratch));
    alSourceUnqueueBuffers(channel->source, processed, g_scratch);
    alGetSourcei(channel->source, AL_BUFFERS_QUEUED, &queued);
    // Every buffer is either still queued or just taken off, except near the
    // end of a stream, whose last buffers drain without being replaced.
    bool draining = channel->endOfData && !channel->loop;
    if (processed != channel->streamBuffers - queued && !draining)
        SoundLog("***!!! OpenAL Queue Buffers Out of Sync\n");

    // Once a stream that does not loop has ended, its last buffers only
    // drain; the source stops by itself after the last one.
    if (draining)
        return;

    ALuint refilled[V3O_SOUND_STREAM_BUFFERS];
    int count = 0;
    for (int i = 0; i < processed && !(channel->endOfData && !channel->loop); ++i) {
        uint32_t bytes = FillScratch(channel);
        if (bytes == 0)
            break;
        if (g_scratch[i] == 0) {
            alGenBuffers(1, &g_scratch[i]);
            SoundLog("***!!! OpenAL queue off abnormal, buffer not reacquired, may cause AL buffer leak\n");
        }
        BufferScratch(channel, g_scratch[i], bytes);
        refilled[count++] = g_scratch[i];
    }
    if (count > 0)
        alSourceQueueBuffers(channel->source, count, refilled);
    // It ran dry before the refill: start it again.
    if (count > 0 && SourceState(channel->source) == AL_STOPPED && channel->state == V3O_SOUND_PLAYING) {
        ResumeDevice();
        alSourcePlay(channel->source);
    }
}

void v3oSetSoundChannelVolume(v3oSoundChannel* channel, int volume)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    if (!channel || !channel->source)
        return;
    alSourcef(channel->source, AL_GAIN, static_cast<ALfloat>(volume) / 100.0f);
}

int v3oSoundGetState(v3oSoundChannel* channel)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    if (!channel || !channel->source)
        return 0;
    switch (SourceState(channel->source)) {
    case AL_INITIAL: {
        ALint queued = 0, buffer = 0;
        alGetSourcei(channel->source, AL_BUFFERS_QUEUED, &queued);
        alGetSourcei(channel->source, AL_BUFFER, &buffer);
        return queued > 0 || buffer != 0 ? V3O_SOUND_PREPARED : V3O_SOUND_UNPREPARED;
    }
    case AL_PLAYING: return V3O_SOUND_PLAYING;
    case AL_PAUSED: return V3O_SOUND_PAUSED;
    case AL_STOPPED: return V3O_SOUND_STOPPED;
    default: return 0;
    }
}

bool v3oSoundGetLoop(v3oSoundChannel* channel)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    return channel && channel->source && channel->loop;
}

const _v3oSoundInfo* v3oSoundGetCurrentInfo(v3oSoundChannel* channel)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    if (!channel || channel->infoCopy.soundId == 0)
        return nullptr;
    return channel->info;
}

} // extern "C"
