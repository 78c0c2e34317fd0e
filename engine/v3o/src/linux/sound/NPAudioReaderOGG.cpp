/*
 * Reads an Ogg Vorbis file's properties through the vorbisfile decoder and, on load, decodes the
 * whole of it to 16-bit PCM in memory. The size and rate checks come before the result is filled
 * or memory is allocated, and a refused file leaves the result cleared.
 */
#include "NPAudioReaderOGG.h"

#include <memory>

#include "v3oFile.h"
#include "v3oSound.h"
#include "v3oVorbisFile.h"

bool NPAudioReaderOGG::ReadFileSupport(const std::string& extension)
{
    return extension == ".ogg" || extension == ".OGG";
}

bool NPAudioReaderOGG::Read(v3oFile* rawFile, NPAudioReadResult& result, bool load)
{
    v3oFileHandle file(rawFile);
    result = NPAudioReadResult();
    if (!file)
        return false;
    OggVorbis_File decoder;
    // If the open fails, the handle still holds the file and closes it on return.
    if (ov_open_v3o(file.get(), &decoder, nullptr, 0) != 0)
        return false;
    file.release(); // the decoder owns it now: ov_clear closes it

    bool ok = false;
    vorbis_info* info = ov_info(&decoder, -1);
    ogg_int64_t samples = ov_pcm_total(&decoder, -1);
    if (info && (info->channels == 1 || info->channels == 2) && info->rate > 0 && samples >= 0) {
        uint32_t channels = static_cast<uint32_t>(info->channels);
        uint32_t frequency = static_cast<uint32_t>(info->rate);
        // Worked out in 64 bits so the limits below see the true size. Ten seconds of 44100 Hz
        // stereo are 441000 * 2 * 2 = 1764000 bytes, at 176400 bytes per second.
        uint64_t bytes = static_cast<uint64_t>(samples) * 2u * channels;
        uint64_t byteRate = static_cast<uint64_t>(channels) * frequency * 2u;
        ok = bytes <= UINT32_MAX && byteRate <= NP_AUDIO_MAX_BYTE_RATE && (!load || bytes <= NP_AUDIO_MAX_LOADED_BYTES);
        if (ok) {
            result.decoder = V3O_SOUND_DECODER_OGG;
            result.frequency = frequency;
            result.channels = channels;
            result.bitsPerSample = 16;
            result.dataSize = static_cast<uint32_t>(bytes);
            result.format = channels == 1 ? V3O_SOUND_FORMAT_MONO16 : V3O_SOUND_FORMAT_STEREO16;
            result.byteRate = static_cast<uint32_t>(byteRate);
            result.dataOffset = 0;
        }
    }
    if (ok && load) {
        // Zero-filled, so a stream that decodes short leaves silence.
        std::unique_ptr<unsigned char[]> data(new unsigned char[result.dataSize]());
        uint32_t filled = 0;
        while (filled < result.dataSize) {
            int section = 0;
            // One call may return less than was asked for, hence the loop. The last numbers ask
            // for little-endian, 16-bit, signed samples.
            long got =
                ov_read(&decoder, reinterpret_cast<char*>(data.get() + filled),
                        static_cast<int>(std::min<uint32_t>(result.dataSize - filled, 1u << 20)), 0, 2, 1, &section);
            // Zero is the end of the stream and a negative value an error; both end the decoding.
            if (got <= 0)
                break;
            filled += static_cast<uint32_t>(got);
        }
        result.data = data.release(); // the caller's from here
    }
    ov_clear(&decoder); // closes the file
    if (!ok)
        result = NPAudioReadResult();
    return ok;
}
