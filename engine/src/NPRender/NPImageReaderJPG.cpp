#include "NPImageReaderJPG.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <memory>

#include <jpeglib.h>

#include "NPJpegDecoderSteam.h"
#include "NPPixelBuffer.h"
#include "NPStream.h"

namespace {

// libjpeg's error manager first, then the recovery point its fatal errors
// jump to.
struct JpegErrorManager
{
    jpeg_error_mgr base;
    jmp_buf recovery;
};

void JpegErrorExit(j_common_ptr info)
{
    auto* errors = reinterpret_cast<JpegErrorManager*>(info->err);
    longjmp(errors->recovery, 1);
}

void JpegOutputMessage(j_common_ptr) {}

// What one decode owns; it lives outside the function that sets the
// recovery point.
struct JpegDecodeState
{
    jpeg_decompress_struct decoder;
    JpegErrorManager errors;
    NPJpegDecoderSteam source;
    NPStream* stream = nullptr;
    NPOwned<NPPixelBuffer> buffer;
};

// The fewest bytes Huffman-coded data of the whole image can take: every
// 8 x 8 block of every component costs at least one bit (a sequential scan
// codes its DC difference and its end of block, a progressive image's first
// DC scan its DC difference, each at least one bit long).
uint64_t LeastHuffmanBytes(const jpeg_decompress_struct& d)
{
    uint64_t blocks = 0;
    for (int i = 0; i < d.num_components; ++i)
        blocks += uint64_t(d.comp_info[i].width_in_blocks) * uint64_t(d.comp_info[i].height_in_blocks);
    return (blocks + 7) / 8;
}

// Huffman-coded images: the size is allowed only when the bytes left (those
// libjpeg holds and the stream's) could code it, checked before
// jpeg_start_decompress allocates (a progressive image's coefficients for the
// whole image) and before the pixel buffer is.
bool HuffmanDataCanFill(JpegDecodeState* state)
{
    uint64_t left = 0;
    return state->stream->BytesLeft(left) &&
           left + state->decoder.src->bytes_in_buffer >= LeastHuffmanBytes(state->decoder);
}

bool DecodeInto(JpegDecodeState* state)
{
    if (setjmp(state->errors.recovery))
        return false;
    jpeg_decompress_struct* d = &state->decoder;
    jpeg_create_decompress(d);
    state->source.Attach(d, state->stream);
    if (jpeg_read_header(d, TRUE) != JPEG_HEADER_OK)
        return false;
    if (d->num_components != 1 && d->num_components != 3)
        return false;
    // Checked before jpeg_start_decompress, which allocates libjpeg's own
    // buffers for the stated size.
    if (!NPImageReader::SizeAllowed(d->image_width, d->image_height))
        return false;
    // Arithmetic-coded data proves no size: it can code a whole image in a
    // few bytes, and a scan may end early and decode on with zeros. Only the
    // Huffman-coded processes (baseline, extended and progressive) are read.
    if (d->arith_code || !HuffmanDataCanFill(state))
        return false;
    d->out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(d);
    if (d->output_components != 4)
        return false;
    state->buffer = NPImageReader::NewPixelBuffer(d->output_width, d->output_height, NPPixelFormat::kRGBA8888, 1, 1);
    if (!state->buffer)
        return false;
    while (d->output_scanline < d->output_height) {
        JSAMPROW row = (*state->buffer)(0, d->output_scanline);
        if (jpeg_read_scanlines(d, &row, 1) != 1)
            return false;
    }
    jpeg_finish_decompress(d);
    return true;
}

} // namespace

bool NPImageReaderJPG::ReadFileSupport(const std::string& extension) const
{
    return MatchExtension(extension, ".jpg");
}

NPPixelBuffer* NPImageReaderJPG::ReadFile(NPStream* stream)
{
    if (!stream)
        return nullptr;
    // Value-initialised: a decoder that was never created is all zeros,
    // which jpeg_destroy_decompress accepts.
    auto state = std::make_unique<JpegDecodeState>();
    state->decoder.err = jpeg_std_error(&state->errors.base);
    state->errors.base.error_exit = JpegErrorExit;
    state->errors.base.output_message = JpegOutputMessage;
    state->stream = stream;
    const bool ok = DecodeInto(state.get());
    jpeg_destroy_decompress(&state->decoder);
    return ok ? state->buffer.release() : nullptr;
}
