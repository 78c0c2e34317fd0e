/*
 * Supplies libjpeg with input through a fixed buffer refilled from the stream. Attach installs the
 * callbacks; libjpeg then calls them whenever it runs out of bytes or wants to skip some.
 */
#include "NPJpegDecoderSteam.h"

#include "NPStream.h"

namespace {

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

} // namespace

void NPJpegDecoderSteam::Attach(j_decompress_ptr decoder, NPStream* stream)
{
    m_pStream = stream;
    m_source.init_source = InitSource;
    m_source.fill_input_buffer = FillInputBuffer;
    m_source.skip_input_data = SkipInputData;
    m_source.resync_to_restart = jpeg_resync_to_restart;
    m_source.term_source = TermSource;
    m_source.next_input_byte = nullptr;
    // Starting with zero bytes makes libjpeg call FillInputBuffer on its first access.
    m_source.bytes_in_buffer = 0;
    decoder->src = &m_source;
}

void NPJpegDecoderSteam::InitSource(j_decompress_ptr) {}

void NPJpegDecoderSteam::TermSource(j_decompress_ptr) {}

boolean NPJpegDecoderSteam::FillInputBuffer(j_decompress_ptr decoder)
{
    auto* self = reinterpret_cast<NPJpegDecoderSteam*>(decoder->src);
    const unsigned int got = self->m_pStream->Read(self->m_buffer, kBufferSize);
    if (got == 0 || got > kBufferSize) {
        self->m_source.next_input_byte = kEndOfImage;
        self->m_source.bytes_in_buffer = sizeof kEndOfImage;
        // TRUE even at the end of the data: FALSE would tell libjpeg to suspend and wait for more
        // input.
        return TRUE;
    }
    self->m_source.next_input_byte = self->m_buffer;
    self->m_source.bytes_in_buffer = got;
    return TRUE;
}

void NPJpegDecoderSteam::SkipInputData(j_decompress_ptr decoder, long count)
{
    auto* self = reinterpret_cast<NPJpegDecoderSteam*>(decoder->src);
    if (count <= 0)
        return;
    size_t left = static_cast<size_t>(count);
    // Skipping 5000 with 1000 buffered drops those, refills, and steps over 4000 of the new bytes.
    while (left > self->m_source.bytes_in_buffer) {
        left -= self->m_source.bytes_in_buffer;
        FillInputBuffer(decoder);
        // Stops at the substitute marker, leaving it for the decoder; otherwise a huge count would
        // be worked off two bytes at a time.
        if (self->m_source.next_input_byte == kEndOfImage)
            return;
    }
    self->m_source.next_input_byte += left;
    self->m_source.bytes_in_buffer -= left;
}
