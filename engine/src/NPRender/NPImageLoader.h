#pragma once

#include <memory>
#include <string>
#include <vector>

#include "NPImageReader.h"
#include "NPObjectRef.h"

class NPPixelBuffer;

// Turns an image file into a pixel buffer: chooses the reader by the file
// name's extension (exact case: ".png" and ".PNG" only) and opens the file
// through the engine's file layer, which prefers a downloaded copy in the
// update folder.
class NPImageLoader : public NPObjectRef
{
    NP_DECLARE_RTTI

public:
    static NPImageLoader* sInstance;
    // Creates the loader with the XZD, PZD, PNG, BMP, DDS, PVR, JPEG and GIF
    // readers, in that order.
    static void Init();
    static void ShutDown();

    // Whether a reader takes the path's extension.
    static bool ReadImageFileSupport(const std::string& path);
    // The decoded image, or null (no reader, no file, or a refused file).
    static NPPixelBuffer* ReadImageFile(const std::string& path);

    // Appends the reader (owned) unless that same object is listed.
    void AddReader(NPImageReader* reader);
    // The first reader for the extension, or null.
    NPImageReader* FindReader(const std::string& extension) const;
    size_t GetReaderCount() const { return m_readers.size(); }

private:
    std::vector<std::unique_ptr<NPImageReader>> m_readers;
};
