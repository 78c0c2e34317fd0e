/*
 * Builds small image files in memory, byte by byte for BMP, DDS, PVR and XZD and through libpng,
 * libjpeg and giflib for PNG, JPEG and GIF. The hand-written formats put their header fields out
 * through two little-endian helpers and append the pixel data as given, without checking it
 * against the stated size, so a header can claim more than the file holds. The library formats
 * collect the encoder's output in a buffer and return that. One function goes the other way and
 * decodes a JPEG with libjpeg, reporting failure instead of ending the process.
 */
#include "ImageFixtures.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

namespace ImageFixtures {

// Low byte first, and bits above 16 are dropped: 0x4D42 goes out as 0x42, 0x4D, the letters BM.
void PutU16(Bytes& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(Bytes& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

std::string AsString(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

Bytes Bmp(int32_t width, int32_t height, uint16_t bits, const std::vector<Bytes>& rows, const Bytes& palette)
{
    const uint32_t colours = static_cast<uint32_t>(palette.size() / 4);
    Bytes out;
    PutU16(out, 0x4D42);
    // The file size field stays 0, as does the image size further down, so a reader can't take
    // either from this header.
    PutU32(out, 0);
    PutU32(out, 0);
    // Pixels start after the 14-byte file header, the 40-byte info header and the palette: 54 with
    // no palette, 1078 with 256 entries.
    PutU32(out, 54 + 4 * colours);
    PutU32(out, 40);
    PutU32(out, static_cast<uint32_t>(width));
    // A negative height keeps its two's complement bits, which BMP reads as rows stored top down.
    PutU32(out, static_cast<uint32_t>(height));
    PutU16(out, 1);
    PutU16(out, bits);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, colours);
    PutU32(out, 0);
    out.insert(out.end(), palette.begin(), palette.end());
    for (const Bytes& row : rows) {
        out.insert(out.end(), row.begin(), row.end());
        // Pads each row to a multiple of 4 bytes: 6 bytes get 2 more, 8 get none. The filler isn't
        // zero, so padding taken for pixels shows in the result.
        for (size_t pad = row.size() % 4 ? 4 - row.size() % 4 : 0; pad > 0; --pad)
            out.push_back(0xEE);
    }
    return out;
}

namespace {

void PngWrite(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Has to exist though it does nothing: given no flush function, libpng uses its default, which
// treats the io pointer as a FILE.
void PngFlush(png_structp) {}

} // namespace

Bytes Png(uint32_t width, uint32_t height, int colorType, int bitDepth, const Bytes& pixels, const Bytes& trns,
          const Bytes& palette, bool interlaced)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // A libpng error in any later call jumps back here, and the caller gets an empty result.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_IHDR(png, info, width, height, bitDepth, colorType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty())
        png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(palette.data()),
                     static_cast<int>(palette.size() / 3));
    png_color_16 trnsColour{};
    // With a palette, trns holds one alpha per entry. Otherwise it names the single transparent
    // colour, as one grey value or as red, green and blue, with missing ones 0.
    if (!trns.empty()) {
        if (colorType == PNG_COLOR_TYPE_PALETTE) {
            png_set_tRNS(png, info, trns.data(), static_cast<int>(trns.size()), nullptr);
        } else {
            trnsColour.red = trns[0];
            trnsColour.green = trns.size() > 1 ? trns[1] : 0;
            trnsColour.blue = trns.size() > 2 ? trns[2] : 0;
            trnsColour.gray = trns[0];
            png_set_tRNS(png, info, nullptr, 0, &trnsColour);
        }
    }
    png_write_info(png, info);
    // Interlaced, libpng takes the whole image once a pass.
    const int passes = interlaced ? png_set_interlace_handling(png) : 1;
    // Row length comes from the buffer, so packed depths below 8 bits work too, but height must
    // not be 0 and pixels must hold whole rows.
    const size_t rowBytes = pixels.size() / height;
    for (int pass = 0; pass < passes; ++pass)
        for (uint32_t y = 0; y < height; ++y)
            png_write_row(png, pixels.data() + rowBytes * y);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes Jpeg(uint32_t width, uint32_t height, int components, const Bytes& pixels, JpegCoding coding)
{
    jpeg_compress_struct c;
    jpeg_error_mgr errors;
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates and grows its own; it belongs to this function, which
    // frees it after copying.
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = width;
    c.image_height = height;
    c.input_components = components;
    c.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 100, TRUE);
    // Progression and arithmetic coding are set after jpeg_set_defaults, which would reset them.
    if (coding == JpegCoding::Progressive || coding == JpegCoding::ArithmeticProgressive)
        jpeg_simple_progression(&c);
    c.arith_code = coding == JpegCoding::Arithmetic || coding == JpegCoding::ArithmeticProgressive;
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + c.next_scanline * width * components);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    Bytes out(buffer, buffer + size);
    free(buffer);
    return out;
}

namespace {

struct ReferenceErrors
{
    // Must stay the first member: libjpeg hands back a pointer to it, which the error handler
    // casts to the whole struct.
    jpeg_error_mgr base;
    jmp_buf recovery;
};

// Replaces libjpeg's default handler, which exits the process; an error handler must not return to
// libjpeg.
void ReferenceErrorExit(j_common_ptr info)
{
    longjmp(reinterpret_cast<ReferenceErrors*>(info->err)->recovery, 1);
}

void ReferenceMessage(j_common_ptr) {}

// Apart from LibjpegDecode, so that nothing with a destructor lives in the
// frame that sets the recovery point.
bool ReferenceDecode(jpeg_decompress_struct* d, ReferenceErrors* errors, const Bytes& file, uint32_t* width,
                     uint32_t* height, Bytes* rgb)
{
    if (setjmp(errors->recovery))
        return false;
    jpeg_create_decompress(d);
    jpeg_mem_src(d, file.data(), static_cast<unsigned long>(file.size()));
    if (jpeg_read_header(d, TRUE) != JPEG_HEADER_OK)
        return false;
    // Set after the header is read, since reading it picks the default output colour space.
    d->out_color_space = JCS_RGB;
    jpeg_start_decompress(d);
    *width = d->output_width;
    *height = d->output_height;
    rgb->assign(size_t(d->output_width) * d->output_height * 3, 0);
    while (d->output_scanline < d->output_height) {
        JSAMPROW row = rgb->data() + size_t(d->output_scanline) * d->output_width * 3;
        jpeg_read_scanlines(d, &row, 1);
    }
    jpeg_finish_decompress(d);
    return true;
}

} // namespace

bool LibjpegDecode(const Bytes& file, uint32_t* width, uint32_t* height, Bytes* rgb)
{
    // Zeroed so that the destroy call below works even if creation fails before libjpeg has set up
    // its memory manager.
    jpeg_decompress_struct d{};
    ReferenceErrors errors{};
    d.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = ReferenceErrorExit;
    errors.base.output_message = ReferenceMessage;
    const bool ok = ReferenceDecode(&d, &errors, file, width, height, rgb);
    // Runs on success and failure alike, as the decode function returns without releasing
    // anything.
    jpeg_destroy_decompress(&d);
    return ok;
}

namespace {

int GifWrite(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    // giflib takes a count other than length as a failed write.
    return length;
}

} // namespace

Bytes Gif(int screenW, int screenH, int left, int top, int width, int height, const Bytes& indices,
          const Bytes& colours, int background)
{
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, GifWrite, &error);
    const int count = static_cast<int>(colours.size() / 3);
    int mapSize = 2; // giflib wants a power of two
    // Three colours give a map of 4 and four also give 4; entries past count are not filled in
    // here.
    while (mapSize < count)
        mapSize *= 2;
    ColorMapObject* map = GifMakeMapObject(mapSize, nullptr);
    for (int i = 0; i < count; ++i) {
        map->Colors[i].Red = colours[3 * i];
        map->Colors[i].Green = colours[3 * i + 1];
        map->Colors[i].Blue = colours[3 * i + 2];
    }
    EGifPutScreenDesc(gif, screenW, screenH, 8, background, map);
    EGifPutImageDesc(gif, left, top, width, height, false, nullptr);
    for (int y = 0; y < height; ++y)
        EGifPutLine(gif, const_cast<GifPixelType*>(indices.data() + y * width), width);
    EGifCloseFile(gif, &error);
    // giflib keeps its own copy of the screen's map, so this one is still ours to free.
    GifFreeMapObject(map);
    return out;
}

Bytes Dds(uint32_t width, uint32_t height, uint32_t mipmaps, uint32_t pfFlags, uint32_t fourCC, uint32_t bitCount,
          uint32_t caps, uint32_t caps2, const Bytes& data)
{
    Bytes out;
    PutU32(out, 0x20534444);
    // The header size leaves out the 4-byte magic before it, so data starts at byte 128.
    PutU32(out, 124);
    PutU32(out, 0x1007);
    PutU32(out, height);
    PutU32(out, width);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, mipmaps);
    for (int i = 0; i < 11; ++i)
        PutU32(out, 0);
    PutU32(out, 32);
    PutU32(out, pfFlags);
    PutU32(out, fourCC);
    PutU32(out, bitCount);
    for (int i = 0; i < 4; ++i)
        PutU32(out, 0);
    PutU32(out, caps);
    PutU32(out, caps2);
    for (int i = 0; i < 3; ++i)
        PutU32(out, 0);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes Pvr(uint32_t width, uint32_t height, uint32_t mipmaps, uint32_t pixelType, uint32_t alphaMask, const Bytes& data)
{
    Bytes out;
    // Thirteen 4-byte fields make the 52 bytes stated in the first. Height comes before width, and
    // the data size is that of the bytes passed in, whatever the dimensions call for.
    const uint32_t fields[13] = {52, height, width,     mipmaps,    pixelType, static_cast<uint32_t>(data.size()), 0, 0,
                                 0,  0,      alphaMask, 0x21525650, 1};
    for (uint32_t f : fields)
        PutU32(out, f);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes Xzd(uint32_t pixelType, uint32_t width, uint32_t height, const Bytes& data)
{
    Bytes out;
    PutU32(out, 0x20534444);
    // The first word is the same as in a DDS file; this second one, where DDS has 124, tells them
    // apart. Width comes before height here, and data starts at byte 32.
    PutU32(out, 65537);
    PutU32(out, 0);
    PutU32(out, pixelType);
    PutU32(out, width);
    PutU32(out, height);
    PutU32(out, 0);
    PutU32(out, 0);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

} // namespace ImageFixtures
