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

// Pictures whose buffers (ours and libjpeg's) stay within this are decoded
// whatever their data holds, as libjpeg decodes them: a damaged or cut file
// gives what its data holds, the rest as libjpeg fills it. 1024 x 1024
// RGBA pixels.
constexpr uint64_t kSmallClaimBytes = uint64_t(4) << 20;

uint64_t Blocks(const jpeg_decompress_struct& d)
{
    uint64_t blocks = 0;
    for (int i = 0; i < d.num_components; ++i)
        blocks += uint64_t(d.comp_info[i].width_in_blocks) * uint64_t(d.comp_info[i].height_in_blocks);
    return blocks;
}

// What the stated size makes the decode allocate: the RGBA pixels, and for
// an image of several scans (progressive ones) libjpeg's coefficients of
// the whole image, 64 of 2 bytes a block, made before any scan is read.
uint64_t ClaimedBytes(jpeg_decompress_struct* d)
{
    uint64_t bytes = uint64_t(d->image_width) * uint64_t(d->image_height) * 4;
    if (jpeg_has_multiple_scans(d))
        bytes += Blocks(*d) * DCTSIZE2 * sizeof(JCOEF);
    return bytes;
}

// A larger picture is decoded only when the bytes left (those libjpeg holds
// and the stream's) could code its size at one bit per 8 x 8 block of each
// component: the fewest Huffman-coded data can take (a sequential scan codes
// its DC difference and its end of block, a progressive image's first DC
// scan its DC difference, each at least one bit long). Arithmetic-coded data
// can code a plain picture in less, and a scan that ends early decodes on
// with zeros, so its bytes prove no size: for it the same ratio is the
// budget, and a large plain picture coded below a bit per block is refused.
// Checked before jpeg_start_decompress allocates and before the pixel
// buffer is made.
bool DataCanFill(JpegDecodeState* state)
{
    if (ClaimedBytes(&state->decoder) <= kSmallClaimBytes)
        return true;
    uint64_t left = 0;
    return state->stream->BytesLeft(left) &&
           left + state->decoder.src->bytes_in_buffer >= (Blocks(state->decoder) + 7) / 8;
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
    if (!DataCanFill(state))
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
