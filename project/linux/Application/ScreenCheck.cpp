#include "ScreenCheck.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <png.h>
#include <utility>

#include "GLView.h"
#include "LinuxPaths.h"
#include "Log.h"
#include "NP2DSCanvas.h"

// Xlib last: its macros (None, Bool, Status) would rename what the headers
// above declare.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// How many frames' shown rectangles the evidence of a difference lists.
constexpr size_t kShownKept = 64;

// An X error met while reading the window (it went away, or is not all on
// the screen): the read is then left out.
bool g_xError = false;

int NoteXError(Display*, XErrorEvent*)
{
    g_xError = true;
    return 0;
}

// The window's pixels on the screen as the X server holds them (0xRRGGBB,
// top row first); false when they cannot be read (not an X11 window, not
// viewable, not all on the screen).
bool ReadWindow(SDL_Window* sdlWindow, int& width, int& height, std::vector<uint32_t>& pixels)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!sdlWindow || !SDL_GetWindowWMInfo(sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    Display* display = info.info.x11.display;
    const Window window = info.info.x11.window;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    XSync(display, False);
    g_xError = false;
    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(NoteXError);
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    XSync(display, False);
    XSetErrorHandler(previous);
    if (!image || g_xError) {
        if (image)
            XDestroyImage(image);
        return false;
    }
    width = attributes.width;
    height = attributes.height;
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    const bool plain = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xFF0000 &&
                       image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint8_t*>(image->data) + static_cast<size_t>(y) * image->bytes_per_line;
        for (int x = 0; x < width; ++x) {
            uint32_t pixel = 0;
            if (plain)
                pixel = uint32_t{row[4 * x]} | (uint32_t{row[4 * x + 1]} << 8) | (uint32_t{row[4 * x + 2]} << 16);
            else
                pixel = static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFFul);
            pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = pixel;
        }
    }
    XDestroyImage(image);
    return true;
}

// Whether the window system has told of a part of the window it lost (or
// of the window shown) that the shell has not yet shown again: what the
// screen holds there is then not the frame's. The X server sends such an
// event before the reply to a read that follows it, so after the read it
// is in the queue.
bool ExposurePending()
{
    SDL_PumpEvents();
    SDL_Event events[32];
    const int count = SDL_PeepEvents(events, 32, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int i = 0; i < count; ++i) {
        const Uint8 what = events[i].window.event;
        if (what == SDL_WINDOWEVENT_EXPOSED || what == SDL_WINDOWEVENT_SHOWN || what == SDL_WINDOWEVENT_RESTORED ||
            what == SDL_WINDOWEVENT_SIZE_CHANGED)
            return true;
    }
    return false;
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels)
{
    std::vector<uint8_t> rgb(pixels.size() * 3);
    for (size_t i = 0; i < pixels.size(); ++i) {
        rgb[3 * i] = static_cast<uint8_t>(pixels[i] >> 16);
        rgb[3 * i + 1] = static_cast<uint8_t>(pixels[i] >> 8);
        rgb[3 * i + 2] = static_cast<uint8_t>(pixels[i]);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    const bool written = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), width * 3, nullptr) != 0;
    png_image_free(&image);
    return written;
}

std::string Describe(const NPRect& r)
{
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
           std::to_string(r.bottom);
}

} // namespace

long ScreenCheck::EveryFromEnvironment()
{
    const char* setting = std::getenv("LUMORA_SCREEN_CHECK");
    if (!setting || !*setting)
        return 0;
    char* end = nullptr;
    errno = 0;
    const long every = std::strtol(setting, &end, 10);
    if (*end != '\0' || errno != 0 || every <= 0) {
        Log::Warning("LUMORA_SCREEN_CHECK=%s is not a count of frames: the screen is not checked", setting);
        return 0;
    }
    return every;
}

ScreenCheck::ScreenCheck(long every, std::string folder) : m_every(every), m_folder(std::move(folder)) {}

void ScreenCheck::BeforeFrame(NP2DSCanvas* canvas)
{
    if (!On() || !canvas)
        return;
    if (++m_frame % m_every == 0)
        m_wanted = true;
    if (m_wanted)
        canvas->WantWholePicture();
}

bool ScreenCheck::Alike(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift <= 16; shift += 8) {
        const int apart = static_cast<int>((a >> shift) & 0xFFu) - static_cast<int>((b >> shift) & 0xFFu);
        if (apart > kLevelsAlike || apart < -kLevelsAlike)
            return false;
    }
    return true;
}

NPRect ScreenCheck::Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width,
                              const std::function<bool(int x, int y)>& tied)
{
    NPRect box = NPRect::Empty;
    if (width <= 0)
        return box;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (!Alike(a[i], b[i])) {
            const int x = static_cast<int>(i % static_cast<size_t>(width));
            const int y = static_cast<int>(i / static_cast<size_t>(width));
            if (!tied || !tied(x, y))
                box = box.Union(NPRect(x, y, x + 1, y + 1));
        }
    return box;
}

NPRect ScreenCheck::Differing(const std::vector<uint32_t>& window, const NP2DSCanvas& canvas,
                              const NP2DSCanvas::Picture& whole)
{
    return Differing(window, whole.pixels, whole.width, [&canvas](int x, int y) { return canvas.TiedAt(x, y); });
}

bool ScreenCheck::AfterShown(const GLView& view, NP2DSCanvas* canvas, const std::vector<NPRect>& shown)
{
    if (!On() || !canvas)
        return true;
    m_shownSince.push_back(shown);
    if (m_shownSince.size() > kShownKept)
        m_shownSince.erase(m_shownSince.begin());
    const NP2DSCanvas::Picture* whole = canvas->GetWholePicture();
    if (!whole)
        return true;
    m_wanted = false;
    int width = 0, height = 0;
    std::vector<uint32_t> window;
    if (!ReadWindow(view.Window(), width, height, window) || ExposurePending())
        return true;
    if (width != whole->width || height != whole->height)
        return true; // a window of another size than the frame's: nothing to compare
    ++m_compared;
    const NPRect differing = Differing(window, *canvas, *whole);
    if (differing.IsEmpty()) {
        m_shownSince.clear();
        return true;
    }
    std::string written;
    if (!WriteEvidence(width, height, window, whole->pixels, differing, written))
        written = "(not written: " + written + ")";
    m_error = "frame " + std::to_string(m_frame) + ": the window shows pixels the frame drawn whole does not, in " +
              Describe(differing) + " (left top right bottom); " + written;
    return false;
}

bool ScreenCheck::WriteEvidence(int width, int height, const std::vector<uint32_t>& window,
                                const std::vector<uint32_t>& whole, const NPRect& differing, std::string& written)
{
    if (!LinuxPaths::MakeDirs(m_folder)) {
        written = m_folder + " cannot be made";
        return false;
    }
    const std::string stem = LinuxPaths::Join(m_folder, "frame-" + std::to_string(m_frame));
    if (!WritePng(stem + "-window.png", width, height, window) || !WritePng(stem + "-whole.png", width, height, whole)) {
        written = stem + "-*.png cannot be written";
        return false;
    }
    FILE* file = std::fopen((stem + "-rects.txt").c_str(), "w");
    if (!file) {
        written = stem + "-rects.txt cannot be written";
        return false;
    }
    std::fprintf(file, "differing %s\n", Describe(differing).c_str());
    // The rectangles each frame showed since the last frame found right,
    // oldest first: left top right bottom, rows from the top.
    const long first = m_frame - static_cast<long>(m_shownSince.size()) + 1;
    for (size_t i = 0; i < m_shownSince.size(); ++i) {
        std::fprintf(file, "frame %ld shown", first + static_cast<long>(i));
        for (const NPRect& r : m_shownSince[i])
            std::fprintf(file, " [%s]", Describe(r).c_str());
        std::fprintf(file, "\n");
    }
    std::fclose(file);
    written = "pictures " + stem + "-window.png and -whole.png, rectangles " + stem + "-rects.txt";
    return true;
}
