#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <vorbis/vorbisfile.h>

#include "v3oFile.h"

// The description of one registered sound, made by the audio managers from
// the audio loader's results and handed to the channels.
struct _v3oSoundInfo
{
    unsigned char* data;    // decoded PCM of the whole sound; null when streamed
    uint32_t dataSize;      // PCM bytes of the whole sound
    uint32_t frequency;     // samples per second
    uint32_t format;        // V3O_SOUND_FORMAT_*
    uint32_t bitsPerSample; // 8 or 16
    uint32_t dataOffset;    // file position of the first PCM byte (WAV); 0 for Ogg
    uint32_t channels;      // 1 or 2 (0 for an extensible WAV)
    uint32_t byteRate;      // PCM bytes per second; also each streaming buffer's size
    uint32_t decoder;       // V3O_SOUND_DECODER_*
    uint32_t streamed;      // 1 when played from its file
    char* fileName;         // the sound's path, owned copy
    uint32_t soundId;       // the manager's id; 0 is never a sound
};

// OpenAL's buffer formats.
enum : uint32_t
{
    V3O_SOUND_FORMAT_MONO8 = 0x1100,
    V3O_SOUND_FORMAT_MONO16 = 0x1101,
    V3O_SOUND_FORMAT_STEREO8 = 0x1102,
    V3O_SOUND_FORMAT_STEREO16 = 0x1103,
};

enum : uint32_t
{
    V3O_SOUND_DECODER_RAW = 0, // PCM read from the file as it stands (WAV)
    V3O_SOUND_DECODER_OGG = 1,
};

// Channel states; 0 after release.
enum : int
{
    V3O_SOUND_UNPREPARED = 1,
    V3O_SOUND_PREPARED = 2,
    V3O_SOUND_PLAYING = 4,
    V3O_SOUND_PAUSED = 8,
    V3O_SOUND_STOPPED = 16,
};

// A streamed sound plays from three buffers, each refilled as it drains.
const int V3O_SOUND_STREAM_BUFFERS = 3;

// One engine channel's OpenAL source and, for a streamed sound, its open
// stream. `pcm` and `infoCopy.fileName` are views of the storage the
// channel owns, kept as plain pointers for the C-style fields.
struct v3oSoundChannel
{
    unsigned int source = 0; // OpenAL source name; 0 when none
    bool endOfData = false;  // the stream reached its end during the last fill
    bool loop = false;       // set by play, cleared by prepare
    v3oFileHandle file;      // the open file of a streamed raw PCM sound
    uint32_t rawLeft = 0;    // bytes of its data chunk not yet read
    OggVorbis_File vorbis{}; // the decoder of a streamed Ogg sound
    bool vorbisOpen = false;
    int state = V3O_SOUND_UNPREPARED; // V3O_SOUND_* state
    uint32_t bufferSize = 0;          // size of `pcm`, the streaming scratch buffer
    unsigned char* pcm = nullptr;     // pcmStore's bytes, or null
    std::vector<unsigned char> pcmStore;
    const _v3oSoundInfo* info = nullptr; // what the channel was prepared with (not owned)
    _v3oSoundInfo infoCopy{};            // private copy; its file name is fileNameStore's
    std::string fileNameStore;
    unsigned int buffers[V3O_SOUND_STREAM_BUFFERS] = {}; // only [0] for a sound in memory
    int streamBuffers = 0; // buffers a stream keeps in circulation (a short one fills fewer)
};

// All functions accept a null channel. Every operation on a channel runs
// under the layer's one recursive mutex, because the sound thread refills
// music channels while the main thread plays, pauses and queries them.
extern "C" {

// Opens the first output device once: 0 ok, 1 when there is no device or
// context. Without a device every channel operation is a harmless no-op.
int v3oSoundInitialize();
int v3oSoundTerminate();
// True between a successful v3oSoundInitialize and v3oSoundTerminate.
bool v3oSoundIsInitialized();
// True while the device is paused: it is whenever no source plays (and the
// device can pause), and resumes when a channel plays.
bool v3oSoundIsDevicePaused();

v3oSoundChannel* v3oSoundCreateChannel();
void v3oSoundReleaseChannel(v3oSoundChannel* channel);
// 0 when the channel holds the sound; 1 when there is no device, the sound
// is not playable, or its stream cannot be opened (nothing is left prepared).
int v3oSoundPrepareChannel(v3oSoundChannel* channel, const _v3oSoundInfo* info);
int v3oSoundUnPrepareChannel(v3oSoundChannel* channel);
int v3oSoundChannelPlay(v3oSoundChannel* channel, bool loop);
int v3oSoundChannelPause(v3oSoundChannel* channel);
int v3oSoundChannelStop(v3oSoundChannel* channel);
void v3oSoundUpdateBuffer(v3oSoundChannel* channel);
void v3oSetSoundChannelVolume(v3oSoundChannel* channel, int volume);
int v3oSoundGetState(v3oSoundChannel* channel);
bool v3oSoundGetLoop(v3oSoundChannel* channel);
const _v3oSoundInfo* v3oSoundGetCurrentInfo(v3oSoundChannel* channel);

} // extern "C"
