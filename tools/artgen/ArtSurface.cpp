/*
 * Wraps a cairo image surface and its context, and draws SVG files and other surfaces onto it. The
 * constructor either ends with a usable context or leaves it null, which Ok() reports and the
 * drawing and reading methods check before they touch cairo. Each drawing method saves and
 * restores the context, so clips, transforms and colours don't leak into the next call. Reading
 * pixels directly needs a flush first.
 */
#include "ArtSurface.h"

#include "RgbaPng.h"

#include <librsvg/rsvg.h>

#include <algorithm>
#include <vector>

namespace {

// Owns a GLib error.
struct GErrorText
{
    // Filled in by the library call through its address. The destructor frees it on early returns
    // too, and Text hands out a copy that outlives it.
    GError* error = nullptr;
    ~GErrorText()
    {
        if (error != nullptr)
            g_error_free(error);
    }
    std::string Text(const char* fallback) const { return error != nullptr ? error->message : fallback; }
};

} // namespace

ArtSurface::ArtSurface(int width, int height) : m_width(width), m_height(height)
{
    if (width <= 0 || height <= 0)
        return;
    m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // Cairo reports failure through an object in an error state, not a null pointer. That object
    // still has to be destroyed, and the member is then cleared so that the destructor doesn't
    // release it again.
    if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(m_surface);
        m_surface = nullptr;
        return;
    }
    m_cairo = cairo_create(m_surface);
    if (cairo_status(m_cairo) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(m_cairo);
        m_cairo = nullptr;
    }
}

ArtSurface::~ArtSurface()
{
    if (m_cairo != nullptr)
        cairo_destroy(m_cairo);
    if (m_surface != nullptr)
        cairo_surface_destroy(m_surface);
}

bool ArtSurface::DrawSvg(const std::string& file, double x, double y, double w, double h, std::string& error)
{
    if (!Ok()) {
        error = "no surface";
        return false;
    }
    GErrorText loadError;
    RsvgHandle* handle = rsvg_handle_new_from_file(file.c_str(), &loadError.error);
    if (handle == nullptr) {
        error = file + ": " + loadError.Text("cannot read");
        return false;
    }
    // Lengths in the sources are CSS pixels at the usual 96 per inch.
    rsvg_handle_set_dpi(handle, 96.0);
    const RsvgRectangle viewport{x, y, w, h};
    // A second holder, because GLib expects the error pointer to be null when a call begins.
    GErrorText drawError;
    cairo_save(m_cairo);
    // Strokes and glows at a picture's edge stay out of its neighbours.
    cairo_rectangle(m_cairo, x, y, w, h);
    cairo_clip(m_cairo);
    const bool drawn = rsvg_handle_render_document(handle, m_cairo, &viewport, &drawError.error);
    cairo_restore(m_cairo);
    g_object_unref(handle);
    if (!drawn)
        error = file + ": " + drawError.Text("cannot draw");
    return drawn;
}

void ArtSurface::DrawSurface(cairo_surface_t* other, double x, double y, double sx, double sy, double alpha)
{
    if (!Ok() || other == nullptr)
        return;
    cairo_save(m_cairo);
    // Translating before scaling keeps x and y in destination pixels: with x 10 and sx 2 the
    // picture starts at 10, not 20.
    cairo_translate(m_cairo, x, y);
    cairo_scale(m_cairo, sx, sy);
    cairo_set_source_surface(m_cairo, other, 0, 0);
    // The filter belongs to the source pattern, which the line above has just replaced, so it has
    // to be set after it.
    cairo_pattern_set_filter(cairo_get_source(m_cairo), CAIRO_FILTER_GOOD);
    cairo_paint_with_alpha(m_cairo, alpha);
    cairo_restore(m_cairo);
}

void ArtSurface::DrawSilhouette(cairo_surface_t* other, double x, double y, double sx, double sy, uint32_t argb)
{
    if (!Ok() || other == nullptr)
        return;
    cairo_save(m_cairo);
    // Takes the channels from 0xAARRGGBB as straight values: 0x80000000 is black at 128/255, about
    // half opacity. The mask's alpha multiplies this.
    cairo_set_source_rgba(m_cairo, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                          ((argb >> 24) & 0xFF) / 255.0);
    cairo_translate(m_cairo, x, y);
    cairo_scale(m_cairo, sx, sy);
    cairo_pattern_t* mask = cairo_pattern_create_for_surface(other);
    cairo_pattern_set_filter(mask, CAIRO_FILTER_GOOD);
    cairo_mask(m_cairo, mask);
    cairo_pattern_destroy(mask);
    cairo_restore(m_cairo);
}

uint8_t ArtSurface::Alpha(int x, int y) const
{
    // Points outside the picture read as fully transparent, so callers may probe past the edges.
    if (!Ok() || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    cairo_surface_flush(m_surface);
    // Rows are stepped by cairo's stride, which may be larger than four bytes per pixel times the
    // width.
    const unsigned char* row = cairo_image_surface_get_data(m_surface) + y * cairo_image_surface_get_stride(m_surface);
    const uint32_t pixel = reinterpret_cast<const uint32_t*>(row)[x];
    return static_cast<uint8_t>(pixel >> 24);
}

bool ArtSurface::WritePng(const std::string& path, std::string& error) const
{
    if (!Ok()) {
        error = path + ": no surface";
        return false;
    }
    cairo_surface_flush(m_surface);
    const unsigned char* data = cairo_image_surface_get_data(m_surface);
    const int stride = cairo_image_surface_get_stride(m_surface);
    std::vector<uint8_t> bytes;
    // Widening the first factor makes the whole product size_t, so a large picture doesn't
    // overflow int.
    bytes.reserve(size_t(m_width) * m_height * 4);
    for (int y = 0; y < m_height; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < m_width; ++x) {
            // Cairo keeps native-endian premultiplied ARGB; PNG wants
            // straight RGBA, rounded to the nearest value.
            const uint32_t p = row[x];
            const unsigned a = p >> 24;
            // Undoes the premultiplication; adding a / 2 rounds to nearest. With a = 128 and c =
            // 64 it is (16320 + 64) / 128 = 128. Zero alpha has no colour to recover and would
            // divide by zero, and the cap keeps the result within a byte.
            auto straight = [a](unsigned c) -> uint8_t {
                return a == 0 ? 0 : uint8_t(std::min(255u, (c * 255 + a / 2) / a));
            };
            bytes.push_back(straight((p >> 16) & 0xFF));
            bytes.push_back(straight((p >> 8) & 0xFF));
            bytes.push_back(straight(p & 0xFF));
            bytes.push_back(uint8_t(a));
        }
    }
    if (!WriteRgbaBytesPng(path, m_width, m_height, bytes, "artgen")) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}
