#pragma once

#include "NPAudioReader.h"

// RIFF/WAVE files of 8- or 16-bit PCM, mono or stereo (plain or extensible
// "fmt " chunks). The PCM is played from the file as it stands.
class NPAudioReaderWAV : public NPAudioReader
{
public:
    bool ReadFileSupport(const std::string& extension) override;
    bool Read(v3oFile* file, NPAudioReadResult& result, bool load) override;
};
