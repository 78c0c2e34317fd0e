#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "NP2DSCanvas.h"
#include "NPRect.h"

class GLView;

// The screen's truth, checked (LUMORA_SCREEN_CHECK=N): every Nth frame the
// frame canvas also draws the frame whole off the window, as it would be
// drawn straight to the window (NP2DSCanvas::WantWholePicture), and once
// the window has shown the frame, what the window shows is read back from
// the X server (not from the game's own buffer) and compared with it. A
// difference writes both pictures and the rectangles shown since the last
// check into the folder given, and the run ends with kFailed.
//
// A frame whose picture the canvas could not draw whole (it flushed before
// its last flush) is checked at the next one that it can; a frame shown
// while the window system has an exposure to tell (a part of the window it
// lost, which the shell shows again when told) is left unchecked.
class ScreenCheck
{
public:
    // The exit code of a run whose window showed what a whole redraw would
    // not.
    static constexpr int kFailed = 3;

    // N from LUMORA_SCREEN_CHECK: 0 (off) when unset, 0 or not a count.
    static long EveryFromEnvironment();

    // Off when `every` is 0; pictures go into `folder`.
    ScreenCheck(long every, std::string folder);

    bool On() const { return m_every > 0; }
    // Before a frame is drawn: asks the canvas for the whole picture every
    // Nth frame (and until one is drawn).
    void BeforeFrame(NP2DSCanvas* canvas);
    // After the window showed the frame's `shown` rectangles: false when
    // the window shows something else than the whole picture (the pictures
    // and rectangles then written, and the reason in Error()).
    bool AfterShown(const GLView& view, NP2DSCanvas* canvas, const std::vector<NPRect>& shown);

    long Compared() const { return m_compared; }
    const std::string& Error() const { return m_error; }

    // How far apart a colour channel of one pixel may lie in the two
    // pictures and still count as the same. The software renderer draws a
    // primitive by one road or another (the buffer drawn to; the rest of
    // its draw call, a primitive crossing the window's edge among it), and
    // the roads round a blended edge differently, and break a tie between
    // a primitive's side and a pixel's centre differently: the walk has met
    // one pixel of a blended star's edge one level apart, and a star's side
    // 1/500 of a pixel past a pixel's centre lit that pixel column in the
    // window and not in the whole picture. Tied pixels (NP2DSCanvas::TiedAt)
    // are left out of the comparison; the canvas redraws a box with the
    // flush's own calls, so the rest is the whole picture's. A part of the
    // window the canvas failed to redraw shows another picture there,
    // further apart than a level and not only on a side's tie.
    static constexpr int kLevelsAlike = 1;
    // Whether two pixels (0xRRGGBB) count as the same.
    static bool Alike(uint32_t a, uint32_t b);
    // Where two pictures (0xRRGGBB, top row first, the same size) differ:
    // the box round every pixel that does not count as the same, but for
    // those `tied` tells (a side of the frame's primitives through the
    // pixel's centre, lit one way or the other by the renderer's road);
    // empty when none.
    static NPRect Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width,
                            const std::function<bool(int x, int y)>& tied = nullptr);
    // Where the window's pixels differ from the canvas's whole picture, the
    // pixels the canvas's last frame ties left out.
    static NPRect Differing(const std::vector<uint32_t>& window, const NP2DSCanvas& canvas,
                            const NP2DSCanvas::Picture& whole);

private:
    // Writes the two pictures and the rectangles; false with the reason.
    bool WriteEvidence(int width, int height, const std::vector<uint32_t>& window, const std::vector<uint32_t>& whole,
                       const NPRect& differing, std::string& written);

    long m_every = 0;
    std::string m_folder;
    long m_frame = 0;
    bool m_wanted = false;
    long m_compared = 0;
    // The rectangles shown since the last check, frame by frame.
    std::vector<std::vector<NPRect>> m_shownSince;
    std::string m_error;
};
