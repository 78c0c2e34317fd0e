#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A headless OpenGL ES 2.0 context for tests: an EGL pbuffer of the given
// size on Mesa's surfaceless platform (software rendering), made current on
// the calling thread for the object's lifetime. Tests that draw create one,
// draw, and read the pixels back.
class HeadlessGL
{
public:
    // Without `depthBuffer` the pbuffer has neither depth nor stencil, as
    // the game's window.
    HeadlessGL(int width = 64, int height = 64, bool depthBuffer = true);
    ~HeadlessGL();
    HeadlessGL(const HeadlessGL&) = delete;
    HeadlessGL& operator=(const HeadlessGL&) = delete;

    // False when no context could be made (no EGL/Mesa); the reason is in Error().
    bool Ok() const { return m_ok; }
    const char* Error() const { return m_error; }

    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // Reads the whole framebuffer as RGBA bytes, rows bottom-up as OpenGL
    // returns them.
    std::vector<uint8_t> ReadPixels() const;

    // One pixel in window coordinates with y measured from the top row,
    // packed as red | green << 8 | blue << 16 | alpha << 24.
    uint32_t PixelFromTop(int x, int y) const;

    // The whole framebuffer packed as PixelFromTop packs a pixel, rows from
    // the top: one read instead of a GL call per pixel.
    std::vector<uint32_t> PixelsFromTop() const;

private:
    void* m_display = nullptr;
    void* m_surface = nullptr;
    void* m_context = nullptr;
    int m_width;
    int m_height;
    bool m_ok = false;
    const char* m_error = "";
};

// Packs bytes the way PixelFromTop reports them.
constexpr uint32_t RGBA(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return r | (g << 8) | (b << 16) | (a << 24);
}
