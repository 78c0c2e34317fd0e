/*
 * Parses RIFF/WAVE files by walking their chunks, noting the sample format from "fmt " and the
 * place and size of the PCM from "data". The chunks may come in either order, since the result is
 * judged only after the walk. Without load only the offset and size are reported; with it the PCM
 * is also copied into memory.
 */
#include "NPAudioReaderWAV.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "v3oFile.h"
#include "v3oSound.h"

namespace {

const uint16_t kFormatPCM = 1;
const uint16_t kFormatExtensible = 0xFFFE;
// A "fmt " chunk larger than this is not one we know; it is skipped.
const uint32_t kMaxFmtChunk = 40;
const uint32_t kPlainFmtBytes = 16;
const uint32_t kExtensibleFmtBytes = 24; // through the channel mask
const uint32_t kMaskFrontCentre = 4;
const uint32_t kMaskFrontLeftRight = 3;

uint16_t U16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t U32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

uint32_t FormatOf(uint32_t channels, uint32_t bits)
{
    if (channels == 1 && bits == 8)
        return V3O_SOUND_FORMAT_MONO8;
    if (channels == 1 && bits == 16)
        return V3O_SOUND_FORMAT_MONO16;
    if (channels == 2 && bits == 8)
        return V3O_SOUND_FORMAT_STEREO8;
    if (channels == 2 && bits == 16)
        return V3O_SOUND_FORMAT_STEREO16;
    // Zero marks an unsupported layout, such as 24-bit samples; Walk rejects it.
    return 0;
}

// Fills the result only from a "fmt " body it understands. Otherwise the fields keep their zeros,
// which Walk takes as a refusal.
void ReadFormat(const unsigned char* fmt, uint32_t size, NPAudioReadResult& result)
{
    if (size < kPlainFmtBytes)
        return;
    uint16_t tag = U16(fmt);
    uint32_t channels = U16(fmt + 2);
    uint32_t bits = U16(fmt + 14);
    if (tag == kFormatPCM) {
        result.channels = channels;
        result.frequency = U32(fmt + 4);
        result.byteRate = U32(fmt + 8);
        result.bitsPerSample = bits;
        result.format = FormatOf(channels, bits);
    } else if (tag == kFormatExtensible && size >= kExtensibleFmtBytes) {
        result.frequency = U32(fmt + 4);
        result.byteRate = U32(fmt + 8);
        result.bitsPerSample = bits;
        uint32_t mask = U32(fmt + 20);
        // Only the usual speaker layouts are accepted: one channel at front centre, or two at
        // front left and right. The channels field stays 0 for extensible files, so format is what
        // tells mono from stereo.
        if ((channels == 1 && mask == kMaskFrontCentre) || (channels == 2 && mask == kMaskFrontLeftRight))
            result.format = FormatOf(channels, bits);
    }
}

bool Walk(v3oFile* file, NPAudioReadResult& result, bool load)
{
    unsigned char riff[12];
    if (v3oFileRead(riff, 1, sizeof(riff), file) != sizeof(riff) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0)
        return false;

    long fileSize = v3oFileGetSize(file);
    long at = static_cast<long>(sizeof(riff));
    // Goes on while a whole 8-byte chunk header fits. With a 16-byte "fmt " chunk at 12, its body
    // starts at 20 and the next header is at 36; a 5-byte chunk there has its body at 44 and, with
    // the pad byte, leads on to 50.
    while (at + 8 <= fileSize) {
        unsigned char header[8];
        // Seeks to an absolute position, so it doesn't matter how much of the last chunk was read.
        v3oFileSeek(file, at, SEEK_SET);
        if (v3oFileRead(header, 1, sizeof(header), file) != sizeof(header))
            break;
        uint32_t size = U32(header + 4);
        long body = at + 8;
        long left = fileSize - body;
        if (std::memcmp(header, "fmt ", 4) == 0 && size <= kMaxFmtChunk) {
            unsigned char fmt[kMaxFmtChunk] = {};
            if (static_cast<long>(size) > left || v3oFileRead(fmt, 1, size, file) != size)
                return false;
            ReadFormat(fmt, size, result);
        } else if (std::memcmp(header, "data", 4) == 0) {
            // The data must be there: a truncated file is rejected, not padded.
            if (static_cast<long>(size) > left)
                return false;
            result.dataSize = size;
            result.dataOffset = static_cast<uint32_t>(body);
        }
        // Chunks of odd size are followed by one pad byte.
        at = body + static_cast<long>(size) + static_cast<long>(size & 1u);
    }

    // A zero means that a chunk was missing or not understood. Zero can't be a real data offset:
    // the earliest is 20, after the RIFF header and one chunk header.
    if (result.dataOffset == 0 || result.dataSize == 0 || result.frequency == 0 || result.format == 0)
        return false;
    // The byte rate comes straight from the file and later sets the size of each streaming buffer,
    // so it is bounded here.
    if (result.byteRate == 0 || result.byteRate > NP_AUDIO_MAX_BYTE_RATE)
        return false;
    if (load) {
        std::unique_ptr<unsigned char[]> data(new unsigned char[result.dataSize]);
        v3oFileSeek(file, static_cast<long>(result.dataOffset), SEEK_SET);
        if (v3oFileRead(data.get(), 1, result.dataSize, file) != result.dataSize)
            return false;
        result.data = data.release(); // the caller's from here
    }
    return true;
}

} // namespace

bool NPAudioReaderWAV::ReadFileSupport(const std::string& extension)
{
    return extension == ".wav" || extension == ".WAV";
}

bool NPAudioReaderWAV::Read(v3oFile* rawFile, NPAudioReadResult& result, bool load)
{
    const v3oFileHandle file(rawFile);
    result = NPAudioReadResult();
    result.decoder = V3O_SOUND_DECODER_RAW;
    const bool ok = file && Walk(file.get(), result, load);
    // A failed walk may leave some fields filled. Clearing them loses no memory, as Walk hands
    // over data only just before it succeeds.
    if (!ok)
        result = NPAudioReadResult();
    return ok;
}
