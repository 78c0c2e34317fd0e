/*
 * Builds small audio inputs for tests: WAV data assembled in memory and Ogg Vorbis files encoded
 * to disk. The WAV helpers nest, with FmtPayload filling a Chunk, chunks joined by RiffWave, and
 * Wav combining them for plain PCM. WriteOgg runs a sine tone through the Vorbis encoder, passing
 * blocks to packets, packets to pages and pages to the file.
 */
#include "TestAudioFiles.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vorbis/vorbisenc.h>

namespace TestAudio {

namespace {

// Low byte first whatever the host's order: 0x12345678 becomes 78 56 34 12.
std::string Le32(uint32_t v)
{
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}

std::string Le16(uint16_t v)
{
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

} // namespace

void UseNullAudioDriver()
{
    // The final 0 keeps a driver the caller has already chosen.
    setenv("ALSOFT_DRIVERS", "null", 0);
}

std::string Chunk(const std::string& id, const std::string& payload, bool pad)
{
    std::string out = id + Le32(static_cast<uint32_t>(payload.size())) + payload;
    // RIFF chunks start on even offsets. The pad byte is left out of the size field: a 3-byte
    // payload states 3 but takes 12 bytes with its header.
    if (pad && payload.size() % 2 == 1)
        out.push_back('\0');
    return out;
}

std::string FmtPayload(uint16_t tag, uint16_t channels, uint32_t frequency, uint16_t bits, uint32_t channelMask,
                       uint32_t size)
{
    // Bytes per sample frame: 2 channels of 16 bits give 4, and at 44100 Hz a byte rate of 176400.
    uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    std::string out = Le16(tag) + Le16(channels) + Le32(frequency) + Le32(frequency * align) + Le16(align) + Le16(bits);
    out += Le16(22) + Le16(bits) + Le32(channelMask); // extensible part
    out += std::string(16, '\x01');                   // sub-format GUID (unused)
    // The full layout is 40 bytes; a size of 16 cuts it to the basic PCM fields, and a larger size
    // adds zeros.
    out.resize(size, '\0');
    return out;
}

std::string RiffWave(const std::string& chunks)
{
    // The extra 4 counts the "WAVE" tag, which the RIFF size includes.
    return "RIFF" + Le32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

std::string Wav(uint16_t channels, uint32_t frequency, uint16_t bits, const std::string& pcm)
{
    return RiffWave(Chunk("fmt ", FmtPayload(1, channels, frequency, bits)) + Chunk("data", pcm));
}

std::string Ramp(size_t bytes)
{
    std::string out(bytes, '\0');
    // A period of 251 does not line up with power-of-two buffers: byte 256 holds 5, not 0, so a
    // misplaced block shows.
    for (size_t i = 0; i < bytes; ++i)
        out[i] = static_cast<char>(i % 251);
    return out;
}

bool WriteOgg(const std::string& path, uint32_t frequency, int channels, double seconds)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, static_cast<long>(frequency), 0.1f) != 0) {
        vorbis_info_clear(&info);
        std::fclose(file);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);

    auto writePage = [&](const ogg_page& page) {
        std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), file);
        std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), file);
    };
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // Flushing ends the page after the three headers, since Vorbis audio must begin on a fresh
    // page.
    while (ogg_stream_flush(&stream, &page) != 0)
        writePage(page);

    const long total = static_cast<long>(seconds * frequency);
    const long step = 4096;
    long done = 0;
    bool ended = false;
    while (!ended) {
        // Half a second at 44100 Hz is 22050 frames: five steps of 4096, then 1570, then a pass
        // with 0 that ends the input.
        long count = std::min(step, total - done);
        if (count > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (long i = 0; i < count; ++i) {
                // Counting from done keeps the 440 Hz wave continuous across steps.
                float value = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * (done + i) / frequency));
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = value;
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            done += count;
        } else {
            // Writing zero frames tells the encoder that the input is over, so it marks the last
            // packet as end of stream.
            vorbis_analysis_wrote(&dsp, 0);
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                // Hands out a page only once enough data has gathered; the rest waits in the
                // stream.
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    writePage(page);
                    if (ogg_page_eos(&page))
                        ended = true;
                }
            }
        }
        // Writes out what is left and stops the loop if the final pass produced no end-of-stream
        // page.
        if (count <= 0 && !ended) {
            while (ogg_stream_flush(&stream, &page) != 0)
                writePage(page);
            ended = true;
        }
    }
    ogg_stream_clear(&stream);
    // The block and the encoder state refer to info, so info is cleared last.
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return std::fclose(file) == 0;
}

} // namespace TestAudio
