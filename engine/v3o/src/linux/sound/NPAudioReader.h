#pragma once

#include <cstdint>
#include <string>

#include "NPBase.h"

struct v3oFile;

// What a reader learns about a sound file. `data` receives the whole decoded
// PCM (an array owned by the caller) only when the load flag is set.
struct NPAudioReadResult
{
    uint32_t dataOffset = 0;
    uint32_t dataSize = 0;
    uint32_t frequency = 0;
    uint32_t format = 0;
    uint32_t byteRate = 0;
    uint32_t channels = 0;
    uint32_t decoder = 0;
    uint32_t bitsPerSample = 0;
    unsigned char* data = nullptr;
};

// A sound-file reader chosen by file extension. Read takes ownership of the
// open file and closes it in every case.
class NPAudioReader : public NPBase
{
public:
    virtual ~NPAudioReader() = default;
    // `extension` is the text from the path's last "." (".wav").
    virtual bool ReadFileSupport(const std::string& extension) = 0;
    virtual bool Read(v3oFile* file, NPAudioReadResult& result, bool load) = 0;
};

// Bounds on what a file may ask of memory: one streaming buffer holds a
// second of sound, and a sound decoded into memory at once is an effect,
// not an album.
const uint32_t NP_AUDIO_MAX_BYTE_RATE = 192000 * 2 * 2;
const uint32_t NP_AUDIO_MAX_LOADED_BYTES = 64u * 1024u * 1024u;
