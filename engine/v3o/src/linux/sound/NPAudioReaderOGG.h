#pragma once

#include "NPAudioReader.h"

// Ogg Vorbis files, mono or stereo, decoded to 16-bit little-endian PCM.
class NPAudioReaderOGG : public NPAudioReader
{
public:
    bool ReadFileSupport(const std::string& extension) override;
    bool Read(v3oFile* file, NPAudioReadResult& result, bool load) override;
};
