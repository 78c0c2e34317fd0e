#pragma once

#include <memory>
#include <string>
#include <vector>

#include "NPAudioReader.h"
#include "NPObjectRef.h"

// Reads sound files through the readers that accept their extension, in the
// order they were added (WAV, then Ogg Vorbis).
class NPAudioLoader : public NPObjectRef
{
    NP_DECLARE_RTTI

public:
    static NPAudioLoader* sInstance;
    // Creates the instance with its WAV and Ogg readers (once).
    static void Init();
    static void ShutDown();

    NPAudioLoader() = default;
    ~NPAudioLoader() override;

    // Takes ownership; a reader already listed is not added twice.
    void AddReader(NPAudioReader* reader);
    // True when a reader accepts the path's extension.
    bool ReadAudioFileSupport(const std::string& path) const;
    // Opens the path ("rb", update folder first) for each accepting reader
    // until one reads it. With `load`, result.data receives the whole PCM.
    bool Read(const std::string& path, NPAudioReadResult& result, bool load) const;

private:
    std::vector<std::unique_ptr<NPAudioReader>> m_readers;
};
