/*
 * Checks the WAV and Ogg readers, and the loader that picks one by file extension, with sound
 * files generated into a temporary directory. A read fills an NPAudioReadResult with the format,
 * sizes and position of the samples. With the load flag set it also allocates the sample bytes,
 * which the test then owns and frees with delete[]. A failed read must leave the data pointer
 * null. The loader tests reach the loader through sInstance, which is usable only between Init and
 * ShutDown.
 */
#include "NPAudioLoader.h"
#include "NPAudioReaderOGG.h"
#include "NPAudioReaderWAV.h"

#include <cstring>
#include <gtest/gtest.h>

#include "TempDir.h"
#include "TestAudioFiles.h"
#include "v3oFile.h"
#include "v3oSound.h"

namespace {

using namespace TestAudio;

// Each call overwrites the same file, so a loop can share one directory. The opened handle goes
// straight to the reader and is not closed here. When load is true, the caller must free
// result.data.
bool ReadWav(const TempDir& dir, const std::string& bytes, NPAudioReadResult& result, bool load)
{
    dir.WriteFile("sound.wav", bytes);
    NPAudioReaderWAV reader;
    return reader.Read(v3oFileOpen(dir.File("sound.wav").c_str(), "rb", nullptr), result, load);
}

TEST(AudioReaderWAV, FormatFollowsChannelsAndBits)
{
    // The format code goes up by one for 16-bit samples and by two for stereo: 0x1100 is 8-bit
    // mono, so 16-bit stereo is 0x1103.
    const struct
    {
        uint16_t channels;
        uint16_t bits;
        uint32_t format;
    } cases[] = {
        {2, 16, 0x1103},
        {1, 8, 0x1100},
        {1, 16, 0x1101},
        {2, 8, 0x1102},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        NPAudioReadResult r;
        ASSERT_TRUE(ReadWav(dir, Wav(c.channels, 22050, c.bits, Ramp(400)), r, false));
        EXPECT_EQ(r.format, c.format);
        EXPECT_EQ(r.channels, c.channels);
        EXPECT_EQ(r.bitsPerSample, c.bits);
        EXPECT_EQ(r.frequency, 22050u);
        // For 16-bit stereo this is 22050 * 2 * 16 / 8 = 88200 bytes a second.
        EXPECT_EQ(r.byteRate, 22050u * c.channels * c.bits / 8);
        // The samples start after the 12-byte RIFF header, the 24-byte fmt chunk and the 8-byte
        // data chunk header.
        EXPECT_EQ(r.dataOffset, 44u);
        EXPECT_EQ(r.dataSize, 400u);
        EXPECT_EQ(r.decoder, static_cast<uint32_t>(V3O_SOUND_DECODER_RAW));
        // Without the load flag the reader describes the samples but allocates nothing.
        EXPECT_EQ(r.data, nullptr);
    }
}

TEST(AudioReaderWAV, LoadFlagReadsTheWholePcm)
{
    TempDir dir;
    NPAudioReadResult r;
    // An odd length shows that the reported size is the exact sample count and is not rounded up
    // to an even one.
    std::string pcm = Ramp(1001);
    ASSERT_TRUE(ReadWav(dir, Wav(1, 8000, 8, pcm), r, true));
    ASSERT_NE(r.data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(r.data), r.dataSize), pcm);
    delete[] r.data;
}

TEST(AudioReaderWAV, ChunkWalkAndFormatRules)
{
    const std::string pcm = Ramp(64);
    const std::string fmt = Chunk("fmt ", FmtPayload(1, 2, 44100, 16));
    // Offsets grow with the chunks before the data: a 40-byte fmt payload gives 12 + 48 + 8 = 68.
    // Without its pad byte an odd chunk shifts the walk by one, so the fmt chunk is not found.
    // Extensible files pass only with the speaker mask that fits their channels, 4 for mono and 3
    // for stereo, and report 0 channels, leaving the layout to the format code. Rejected files
    // report zeros throughout.
    const struct
    {
        const char* name;
        std::string file;
        bool ok;
        uint32_t format;
        uint32_t channels;
        uint32_t dataOffset;
    } cases[] = {
        // 12 + (8 + 3 + pad) + 24 + 8 = 56
        {"odd chunk then pad byte", RiffWave(Chunk("odd ", "abc") + fmt + Chunk("data", pcm)), true, 0x1103, 2, 56},
        {"odd chunk without pad byte", RiffWave(Chunk("odd ", "abc", false) + fmt + Chunk("data", pcm)), false, 0, 0,
         0},
        {"odd data chunk last", RiffWave(fmt + Chunk("data", Ramp(63))), true, 0x1103, 2, 44},
        {"50-byte fmt chunk", RiffWave(Chunk("fmt ", FmtPayload(1, 2, 44100, 16, 0, 50)) + Chunk("data", pcm)), false,
         0, 0, 0},
        {"40-byte fmt chunk", RiffWave(Chunk("fmt ", FmtPayload(1, 2, 44100, 16, 0, 40)) + Chunk("data", pcm)), true,
         0x1103, 2, 68},
        {"extensible mono front centre",
         RiffWave(Chunk("fmt ", FmtPayload(0xFFFE, 1, 44100, 16, 4, 40)) + Chunk("data", pcm)), true, 0x1101, 0, 68},
        {"extensible stereo front left right",
         RiffWave(Chunk("fmt ", FmtPayload(0xFFFE, 2, 44100, 8, 3, 40)) + Chunk("data", pcm)), true, 0x1102, 0, 68},
        {"extensible stereo other mask",
         RiffWave(Chunk("fmt ", FmtPayload(0xFFFE, 2, 44100, 16, 0x33, 40)) + Chunk("data", pcm)), false, 0, 0, 0},
        {"24-bit samples", RiffWave(Chunk("fmt ", FmtPayload(1, 2, 44100, 24)) + Chunk("data", pcm)), false, 0, 0, 0},
        {"compressed format tag", RiffWave(Chunk("fmt ", FmtPayload(2, 2, 44100, 16)) + Chunk("data", pcm)), false, 0,
         0, 0},
        {"no fmt chunk", RiffWave(Chunk("data", pcm)), false, 0, 0, 0},
        {"no data chunk", RiffWave(fmt), false, 0, 0, 0},
        {"empty data chunk", RiffWave(fmt + Chunk("data", "")), false, 0, 0, 0},
        {"short fmt chunk", RiffWave(Chunk("fmt ", FmtPayload(1, 2, 44100, 16, 0, 10)) + Chunk("data", pcm)), false, 0,
         0, 0},
        {"not RIFF", "RIFX" + RiffWave(fmt + Chunk("data", pcm)).substr(4), false, 0, 0, 0},
        {"not WAVE", RiffWave(fmt + Chunk("data", pcm)).replace(8, 4, "AVI "), false, 0, 0, 0},
        {"shorter than a header", "RIFF\x04", false, 0, 0, 0},
        {"empty file", "", false, 0, 0, 0},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NPAudioReadResult r;
        EXPECT_EQ(ReadWav(dir, c.file, r, true), c.ok);
        EXPECT_EQ(r.format, c.format);
        EXPECT_EQ(r.channels, c.channels);
        EXPECT_EQ(r.dataOffset, c.dataOffset);
        // Comparing with the file's own bytes at the expected offset checks the position and the
        // content together.
        if (c.ok)
            EXPECT_EQ(std::memcmp(r.data, c.file.data() + c.dataOffset, r.dataSize), 0);
        else
            EXPECT_EQ(r.data, nullptr);
        // Rejected files leave a null pointer here, which delete[] accepts.
        delete[] r.data;
    }
}

TEST(AudioReaderWAV, DamagedSizesAreRejectedWithoutLargeAllocations)
{
    const std::string fmt = Chunk("fmt ", FmtPayload(1, 2, 44100, 16));
    std::string hugeData = RiffWave(fmt + Chunk("data", Ramp(16)));
    // The data chunk starts at 12 + 24 = 36, and its size follows the four-letter name at 40.
    hugeData.replace(40, 4, "\xF0\xFF\xFF\xFF"); // data size 0xFFFFFFF0
    std::string hugeChunk = RiffWave(Chunk("junk", "12") + fmt + Chunk("data", Ramp(16)));
    hugeChunk.replace(16, 4, "\xFF\xFF\xFF\x7F"); // the first chunk runs past the end
    std::string hugeRate = RiffWave(fmt + Chunk("data", Ramp(16)));
    // The byte rate lies 8 bytes into the fmt payload, which starts at 20. The other fields give
    // 44100 * 2 * 2 = 176400, and neither this value nor the zero below agrees with that.
    hugeRate.replace(28, 4, "\xFF\xFF\xFF\xFF"); // byte rate
    std::string zeroRate = RiffWave(fmt + Chunk("data", Ramp(16)));
    // The string is built by count because a literal of zero bytes would convert to an empty
    // string.
    zeroRate.replace(28, 4, std::string(4, '\0'));
    // The header promises 1000 bytes of samples, but only 500 - 44 = 456 are left in the file.
    std::string truncated = RiffWave(fmt + Chunk("data", Ramp(1000))).substr(0, 500);

    TempDir dir;
    for (const std::string* file : {&hugeData, &hugeChunk, &hugeRate, &zeroRate, &truncated}) {
        NPAudioReadResult r;
        EXPECT_FALSE(ReadWav(dir, *file, r, true));
        EXPECT_EQ(r.data, nullptr);
    }
}

class AudioReaderOGG : public testing::Test
{
protected:
    TempDir dir;
};

TEST_F(AudioReaderOGG, StereoAndMonoStreamInformation)
{
    const struct
    {
        uint32_t frequency;
        int channels;
        uint32_t format;
    } cases[] = {{44100, 2, 0x1103}, {22050, 1, 0x1101}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channels);
        std::string path = dir.File("tone.ogg");
        ASSERT_TRUE(WriteOgg(path, c.frequency, c.channels, 0.5));
        NPAudioReaderOGG reader;
        NPAudioReadResult r;
        ASSERT_TRUE(reader.Read(v3oFileOpen(path.c_str(), "rb", nullptr), r, true));
        EXPECT_EQ(r.decoder, static_cast<uint32_t>(V3O_SOUND_DECODER_OGG));
        EXPECT_EQ(r.frequency, c.frequency);
        EXPECT_EQ(r.channels, static_cast<uint32_t>(c.channels));
        // Rate, size and offset describe the decoded 16-bit samples, not the compressed file. Half
        // a second of 44100 Hz stereo is 22050 * 2 * 2 = 88200 bytes, and the offset is 0 because
        // the samples do not lie in the file as they are.
        EXPECT_EQ(r.bitsPerSample, 16u);
        EXPECT_EQ(r.format, c.format);
        EXPECT_EQ(r.byteRate, c.frequency * c.channels * 2);
        EXPECT_EQ(r.dataOffset, 0u);
        // Half a second of samples, two bytes each per channel.
        EXPECT_EQ(r.dataSize, c.frequency / 2 * c.channels * 2);
        ASSERT_NE(r.data, nullptr);
        // The tone is not silence.
        bool sound = false;
        for (uint32_t i = 0; i < r.dataSize && !sound; ++i)
            sound = r.data[i] != 0;
        EXPECT_TRUE(sound);
        delete[] r.data;
    }
}

TEST_F(AudioReaderOGG, DamagedFilesAreRejected)
{
    ASSERT_TRUE(WriteOgg(dir.File("good.ogg"), 22050, 1, 0.2));
    FILE* f = std::fopen(dir.File("good.ogg").c_str(), "rb");
    // The buffer is only an upper bound; the next line shrinks it to the number of bytes fread
    // returned.
    std::string good(200000, '\0');
    good.resize(std::fread(&good[0], 1, good.size(), f));
    std::fclose(f);

    // The cases are an empty file, the Ogg page marker alone, bytes with no marker, a good file
    // cut off within its headers, and a valid sound of the other kind.
    const std::string damaged[] = {"", "OggS", std::string(4000, 'x'), good.substr(0, 60), Wav(1, 8000, 8, Ramp(100))};
    for (const std::string& bytes : damaged) {
        dir.WriteFile("bad.ogg", bytes);
        NPAudioReaderOGG reader;
        NPAudioReadResult r;
        EXPECT_FALSE(reader.Read(v3oFileOpen(dir.File("bad.ogg").c_str(), "rb", nullptr), r, true));
        EXPECT_EQ(r.data, nullptr);
    }
}

class AudioLoader : public testing::Test
{
protected:
    void SetUp() override { NPAudioLoader::Init(); }
    void TearDown() override
    {
        NPAudioLoader::ShutDown();
        // The pointer must be null again, so that the next test's Init starts from nothing.
        EXPECT_EQ(NPAudioLoader::sInstance, nullptr);
    }
    TempDir dir;
};

TEST_F(AudioLoader, ExtensionDecidesSupport)
{
    // Only what follows the last dot counts, so a dot in a directory name does no harm and
    // "a.wav.txt" is refused. The extension must be all lower or all upper case: "a.Wav" is not
    // supported.
    const struct
    {
        const char* path;
        bool supported;
    } cases[] = {
        {"a.wav", true},  {"a.WAV", true}, {"dir.x/a.ogg", true}, {"a.OGG", true}, {"a.Wav", false},
        {"a.mp3", false}, {"wav", false},  {"a.wav.txt", false},  {"", false},     {"a.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(NPAudioLoader::sInstance->ReadAudioFileSupport(c.path), c.supported);
    }
}

TEST_F(AudioLoader, ReadsByExtensionAndFailsOnMismatchOrMissingFile)
{
    dir.WriteFile("s.wav", Wav(2, 44100, 16, Ramp(400)));
    ASSERT_TRUE(WriteOgg(dir.File("m.ogg"), 44100, 2, 0.3));
    dir.WriteFile("wav-inside.ogg", Wav(2, 44100, 16, Ramp(400)));

    // One result serves all the reads below without a delete[], because none of them asks for the
    // samples.
    NPAudioReadResult r;
    EXPECT_TRUE(NPAudioLoader::sInstance->Read(dir.File("s.wav"), r, false));
    EXPECT_EQ(r.decoder, static_cast<uint32_t>(V3O_SOUND_DECODER_RAW));
    EXPECT_TRUE(NPAudioLoader::sInstance->Read(dir.File("m.ogg"), r, false));
    EXPECT_EQ(r.decoder, static_cast<uint32_t>(V3O_SOUND_DECODER_OGG));
    // The extension alone chooses the reader. The Ogg reader fails on WAV content, and the WAV
    // reader is not tried in its place.
    EXPECT_FALSE(NPAudioLoader::sInstance->Read(dir.File("wav-inside.ogg"), r, false));
    EXPECT_FALSE(NPAudioLoader::sInstance->Read(dir.File("absent.wav"), r, false));
    // The earlier reads had set a format, so 0 shows that a failed read clears what the result
    // held before.
    EXPECT_EQ(r.format, 0u);
}

TEST_F(AudioLoader, ReaderIsAddedOnce)
{
    // The test does not delete this reader, which belongs to the loader once it is added.
    NPAudioReaderWAV* extra = new NPAudioReaderWAV();
    NPAudioLoader::sInstance->AddReader(extra);
    NPAudioLoader::sInstance->AddReader(extra); // listed already: not twice
    dir.WriteFile("s.wav", "not a wav");
    NPAudioReadResult r;
    // A further WAV reader in the list does not change the outcome for a file that is not a WAV.
    EXPECT_FALSE(NPAudioLoader::sInstance->Read(dir.File("s.wav"), r, false));
}

} // namespace
