#pragma once

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

class NPStream;

// Feeds libjpeg from an engine stream. When a read returns no bytes it
// reports the end of the data by handing the decoder an end-of-image
// marker, so a truncated file ends the decode instead of stalling it.
class NPJpegDecoderSteam
{
public:
    static constexpr size_t kBufferSize = 4096;

    NPJpegDecoderSteam() = default;
    NPJpegDecoderSteam(const NPJpegDecoderSteam&) = delete;
    NPJpegDecoderSteam& operator=(const NPJpegDecoderSteam&) = delete;

    // Makes this object the decoder's data source, reading `stream`.
    void Attach(j_decompress_ptr decoder, NPStream* stream);

private:
    static void InitSource(j_decompress_ptr decoder);
    static boolean FillInputBuffer(j_decompress_ptr decoder);
    static void SkipInputData(j_decompress_ptr decoder, long count);
    static void TermSource(j_decompress_ptr decoder);

    jpeg_source_mgr m_source{}; // first member: libjpeg hands this back
    NPStream* m_pStream = nullptr;
    JOCTET m_buffer[kBufferSize] = {};
};
