#include "NPImageReaderPNG.h"

#include <csetjmp>
#include <cstring>
#include <utility>
#include <vector>

#include <png.h>

#include "NPPixelBuffer.h"
#include "NPPixelFormat.h"
#include "NPStream.h"

namespace {

// What one decode owns; kept outside the function that sets the recovery
// point so that a jump back leaves it intact.
struct PngDecodeState
{
    NPStream* stream = nullptr;
    NPOwned<NPPixelBuffer> buffer;
    std::vector<uint8_t> pixels; // the rows decoded so far, pass after pass
    std::vector<uint8_t> passRow; // libpng writes a whole row's width even for a pass
};

// Spreads the seven passes of an interlaced image, stored one after the
// other as libpng gives them, to their places in `out`.
void SpreadPasses(const std::vector<uint8_t>& passes, size_t unit, NPPixelBuffer& out)
{
    const uint32_t width = out.GetWidth();
    const uint32_t height = out.GetHeight();
    const uint8_t* from = passes.data();
    for (int pass = 0; pass < 7; ++pass) {
        const uint32_t cols = PNG_PASS_COLS(width, pass);
        const uint32_t rows = cols == 0 ? 0 : PNG_PASS_ROWS(height, pass);
        for (uint32_t y = 0; y < rows; ++y)
            for (uint32_t x = 0; x < cols; ++x, from += unit)
                std::memcpy(out(PNG_COL_FROM_PASS_COL(x, pass), PNG_ROW_FROM_PASS_ROW(y, pass)), from, unit);
    }
}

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
    png_read_update_info(png, info);

    // The transformations must give exactly the rows the buffer will hold.
    const size_t unit = NPPixelFormat::GetUnitSize(format);
    const png_size_t rowBytes = png_get_rowbytes(png, info);
    if (rowBytes != unit * width)
        return false;
    // Rows are stored as they are decoded, so the header cannot make the
    // reader allocate for rows the data does not hold: a stream that ends
    // early stops the decode at the row it cannot give. An interlaced image
    // comes as seven small images, one a pass (libpng leaves them to us).
    const bool interlaced = png_get_interlace_type(png, info) == PNG_INTERLACE_ADAM7;
    const size_t whole = rowBytes * height;
    if (!interlaced) {
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, NPImageReader::GrowRows(state->pixels, rowBytes, whole), nullptr);
    } else {
        state->passRow.resize(rowBytes);
        for (int pass = 0; pass < 7; ++pass) {
            const png_uint_32 cols = PNG_PASS_COLS(width, pass);
            const png_uint_32 rows = cols == 0 ? 0 : PNG_PASS_ROWS(height, pass);
            for (png_uint_32 y = 0; y < rows; ++y) {
                png_read_row(png, state->passRow.data(), nullptr);
                std::memcpy(NPImageReader::GrowRows(state->pixels, unit * cols, whole), state->passRow.data(),
                            unit * cols);
            }
        }
    }
    png_read_end(png, nullptr);

    if (!interlaced) {
        state->buffer = NPImageReader::NewPixelBuffer(width, height, format, std::move(state->pixels));
        return state->buffer != nullptr;
    }
    state->buffer = NPImageReader::NewPixelBuffer(width, height, format, 1, 1);
    if (!state->buffer)
        return false;
    SpreadPasses(state->pixels, unit, *state->buffer);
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
