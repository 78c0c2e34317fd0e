#include "NPImageReaderPNG.h"

#include <csetjmp>
#include <vector>

#include <png.h>

#include "NPPixelBuffer.h"
#include "NPStream.h"

namespace {

// What one decode owns; kept outside the function that sets the recovery
// point so that a jump back leaves it intact.
struct PngDecodeState
{
    NPStream* stream = nullptr;
    NPOwned<NPPixelBuffer> buffer;
    std::vector<png_bytep> rows;
};

void PngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

void PngReadData(png_structp png, png_bytep data, png_size_t length)
{
    auto* state = static_cast<PngDecodeState*>(png_get_io_ptr(png));
    png_size_t done = 0;
    while (done < length) {
        const png_size_t left = length - done;
        const unsigned int piece = left > (1u << 30) ? (1u << 30) : static_cast<unsigned int>(left);
        const unsigned int got = state->stream->Read(data + done, piece);
        if (got == 0 || got > piece)
            png_error(png, "unexpected end of data");
        done += got;
    }
}

bool DecodeInto(png_structp png, png_infop info, PngDecodeState* state)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, state, PngReadData);
    // libpng refuses larger sides while reading the header, before any
    // allocation for the image.
    const uint32_t limit = NPImageReader::MaxSide();
    png_set_user_limits(png, limit, limit);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int depth = png_get_bit_depth(png, info);
    const int colorType = png_get_color_type(png, info);
    const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;

    if (depth == 1 || depth == 2 || depth == 4) {
        if (colorType == PNG_COLOR_TYPE_GRAY)
            png_set_expand_gray_1_2_4_to_8(png);
    } else if (depth != 8) {
        return false;
    }
    uint32_t format = NPPixelFormat::kNone;
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY: format = hasTrns ? NPPixelFormat::kLA88 : NPPixelFormat::kL8; break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: format = NPPixelFormat::kLA88; break;
    case PNG_COLOR_TYPE_RGB: format = hasTrns ? NPPixelFormat::kRGBA8888 : NPPixelFormat::kRGB888; break;
    case PNG_COLOR_TYPE_PALETTE:
        png_set_palette_to_rgb(png);
        format = hasTrns ? NPPixelFormat::kRGBA8888 : NPPixelFormat::kRGB888;
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA: format = NPPixelFormat::kRGBA8888; break;
    default: return false;
    }
    png_set_tRNS_to_alpha(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    state->buffer = NPImageReader::NewPixelBuffer(width, height, format, 1, 1);
    if (!state->buffer)
        return false;
    // The transformations must give exactly the rows the buffer holds.
    const png_size_t rowBytes = png_get_rowbytes(png, info);
    if (rowBytes != static_cast<png_size_t>(state->buffer->GetUnitSize()) * width)
        return false;
    state->rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        state->rows[y] = (*state->buffer)(0, y);
    png_read_image(png, state->rows.data());
    png_read_end(png, nullptr);
    return true;
}

} // namespace

bool NPImageReaderPNG::ReadFileSupport(const std::string& extension) const
{
    return MatchExtension(extension, ".png");
}

NPPixelBuffer* NPImageReaderPNG::ReadFile(NPStream* stream)
{
    return Decode(stream);
}

NPPixelBuffer* NPImageReaderPNG::Decode(NPStream* stream)
{
    if (!stream)
        return nullptr;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!png)
        return nullptr;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    PngDecodeState state;
    state.stream = stream;
    const bool ok = DecodeInto(png, info, &state);
    png_destroy_read_struct(&png, &info, nullptr);
    return ok ? state.buffer.release() : nullptr;
}
