// soundgen: makes the game's sounds, short Ogg Vorbis tones, one per entry of
// the sound table (game/Utility/SoundFileTable.h), into "Sound/" of the
// bundle.
//
//   soundgen <bundle folder>
//
// Music (the first SOUND_MUSIC_COUNT ids) is a chord whose every partial
// completes whole cycles over the clip, so it loops without a click; effects
// are a decaying tone whose pitch follows the id. The files it writes are the
// ones tools/soundgen/CMakeLists.txt lists (the bundle keeps nothing else).
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "SoundFileTable.h"

namespace {

constexpr long kRate = 22050;          // samples per second
constexpr double kMusicSeconds = 2.0;  // a whole number of 1 Hz cycles
constexpr double kEffectSeconds = 0.2; // long enough to hear, short to load
constexpr double kPi = 3.14159265358979;

std::vector<float> MusicSamples(int id)
{
    // Partials in whole hertz complete whole cycles over whole seconds.
    const double root = 220.0 + 55.0 * id;
    const double partials[] = {root, root * 5 / 4, root * 3 / 2};
    const long count = static_cast<long>(kMusicSeconds * kRate);
    std::vector<float> samples(static_cast<size_t>(count));
    for (long i = 0; i < count; ++i) {
        double value = 0.0;
        for (double hz : partials)
            value += std::sin(2.0 * kPi * std::round(hz) * i / kRate);
        samples[static_cast<size_t>(i)] = static_cast<float>(0.2 * value);
    }
    return samples;
}

std::vector<float> EffectSamples(int id)
{
    const double hz = 330.0 * std::pow(2.0, (id % 24) / 12.0);
    const long count = static_cast<long>(kEffectSeconds * kRate);
    std::vector<float> samples(static_cast<size_t>(count));
    for (long i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        samples[static_cast<size_t>(i)] = static_cast<float>(0.5 * std::sin(2.0 * kPi * hz * t) * std::exp(-t * 12.0));
    }
    return samples;
}

// Mono Ogg Vorbis of the samples, written to a temporary file and renamed.
bool WriteOgg(const std::string& path, const std::vector<float>& samples)
{
    const std::string temp = path + ".tmp";
    FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file)
        return false;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, kRate, 0.2f) != 0) {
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

    bool ok = true;
    auto writePage = [&](const ogg_page& page) {
        ok = ok && std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), file) ==
                       static_cast<size_t>(page.header_len);
        ok = ok &&
             std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), file) == static_cast<size_t>(page.body_len);
    };
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0)
        writePage(page);

    constexpr long kStep = 4096;
    size_t done = 0;
    bool ended = false;
    while (!ended) {
        const long count = static_cast<long>(std::min<size_t>(kStep, samples.size() - done));
        if (count > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (long i = 0; i < count; ++i)
                buffer[0][i] = samples[done + static_cast<size_t>(i)];
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            done += static_cast<size_t>(count);
        } else {
            vorbis_analysis_wrote(&dsp, 0);
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    writePage(page);
                    if (ogg_page_eos(&page))
                        ended = true;
                }
            }
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    ok = std::fclose(file) == 0 && ok;
    std::error_code error;
    if (ok)
        std::filesystem::rename(temp, path, error);
    return ok && !error;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: soundgen <bundle folder>\n";
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "Sound";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (int id = 0; id < Lumora::SOUND_FILE_COUNT; ++id) {
        const std::string path = (folder / Lumora::SOUND_FILE_TABLE[id]).string();
        const std::vector<float> samples = id < Lumora::SOUND_MUSIC_COUNT ? MusicSamples(id) : EffectSamples(id);
        if (!WriteOgg(path, samples)) {
            std::cerr << "soundgen: cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
