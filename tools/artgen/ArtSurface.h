#pragma once

// A picture being drawn by the art generator: a cairo ARGB32 image surface
// (premultiplied alpha) that SVG sources are rasterised into by librsvg and
// other pictures are composed onto, written out as an RGBA PNG.

#include <cairo.h>

#include <cstdint>
#include <string>

class ArtSurface
{
public:
    ArtSurface(int width, int height);
    ~ArtSurface();
    ArtSurface(const ArtSurface&) = delete;
    ArtSurface& operator=(const ArtSurface&) = delete;

    bool Ok() const { return m_cairo != nullptr; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    cairo_surface_t* Surface() const { return m_surface; }
    cairo_t* Cairo() const { return m_cairo; }

    // Rasterises the SVG file into the box (x, y, w, h), its view box
    // scaled to fill the box and nothing drawn outside it. False with `error` set when the file cannot
    // be read or drawn.
    bool DrawSvg(const std::string& file, double x, double y, double w, double h, std::string& error);

    // Paints `other` with its top-left corner at (x, y), scaled by
    // (sx, sy), at `alpha`. Pictures scaled down are filtered well.
    void DrawSurface(cairo_surface_t* other, double x, double y, double sx = 1, double sy = 1, double alpha = 1);

    // Paints the solid `argb` colour through `other`'s alpha (a silhouette,
    // for shadows) with its top-left corner at (x, y), scaled by (sx, sy).
    void DrawSilhouette(cairo_surface_t* other, double x, double y, double sx, double sy, uint32_t argb);

    // Straight (not premultiplied) channels of one pixel, each 0..255.
    uint8_t Alpha(int x, int y) const;

    // Writes the picture as an 8-bit RGBA PNG through a temporary file
    // renamed into place; the same picture always gives the same bytes.
    bool WritePng(const std::string& path, std::string& error) const;

private:
    int m_width;
    int m_height;
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cairo = nullptr;
};
