#include "NPImageReaderJPG.h"

#include <csetjmp>
#include <memory>
#include <cstdio>

#include <jpeglib.h>

#include "NPJpegDecoderSteam.h"
#include "NPPixelBuffer.h"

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
