// Sound files: the WAV and Ogg Vorbis readers over a file, reading the
// header only and decoding the whole sound into memory.
//
// Input: one byte (bit 0: Ogg instead of WAV), then the file.
#include "FuzzSupport.h"
#include "NPAudioReaderOGG.h"
#include "NPAudioReaderWAV.h"
#include "v3oFile.h"

#include <memory>
#include <string>

namespace {

void ReadOnce(NPAudioReader& reader, const std::string& path, bool load)
{
    NPAudioReadResult result;
    // The reader takes the file and closes it in every case.
    reader.Read(v3oFileOpen(path.c_str(), "rb", nullptr), result, load);
    std::unique_ptr<unsigned char[]> pcm(result.data);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const bool ogg = in.Byte() & 1;
    const std::string path = fuzz::WriteTempFile(ogg ? "sound.ogg" : "sound.wav", in.Data(), in.Left());
    std::unique_ptr<NPAudioReader> reader;
    if (ogg)
        reader = std::make_unique<NPAudioReaderOGG>();
    else
        reader = std::make_unique<NPAudioReaderWAV>();
    ReadOnce(*reader, path, false);
    ReadOnce(*reader, path, true);
    return 0;
}
