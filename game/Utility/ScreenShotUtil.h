#pragma once

#include <cstdint>
#include <vector>

#include "NPRect.h"
#include "ScrnImageData.h"

namespace Lumora {

// The size to capture a screen rectangle at: its own size, scaled down on
// screens whose long side is above 1280 pixels so that the picture matches
// a 960 x 640 screen's. out is the rectangle moved to the origin.
void GetScreenShotRect(const NPRect& rect, NPRect& out);

// Captures a registered screen rectangle at the end of the next rendered
// frame, scales it and keeps it as a JPEG for the share buttons. Main thread
// only, inside the render of a frame (it reads the framebuffer back).
class ScreenShotUtil
{
public:
    static constexpr int JPEG_QUALITY = 50;
    static constexpr int IMAGE_GROWTH_STEP = 10240; // bytes

    // The one instance, made on first use.
    static ScreenShotUtil* GetIns();
    // Deletes the instance (tests, or a process tearing its game down).
    static void DestroyIns();

    ScreenShotUtil();

    // rect in screen pixels from the top-left corner; the capture happens in
    // the next TryShotScreen2Jpg. A later registration replaces it.
    void RegisterShot(const NPRect& rect, int width, int height);
    // Every frame before it is presented: captures a pending registration.
    void TryShotScreen2Jpg();
    const ScrnImageData& GetLastScrnData() const { return m_LastImage; }
    bool IsPending() const { return m_bPending; }

    // Scales a W x H image of 4-byte pixels down to w x h: each target pixel
    // is (4 P + 2 P' + Q + Q') / 8 of the source pixel P at its 16.16 fixed
    // point position, its right neighbour P', the one below Q and Q' right
    // of Q. Neighbours beyond the last row or column are clamped to it; a
    // target of one row or column steps by 0.
    static void FilterPixels(int W, int H, const uint8_t* source, int w, int h, uint8_t* target);

    // Encodes w x h RGBA pixels whose rows run bottom-up (as OpenGL reads
    // them) into the last image; false (and an empty image) on failure.
    bool StructJpg(int w, int h, const uint8_t* pixels, int channels);

private:
    // The rectangle's pixels in the framebuffer as RGBA rows, bottom-up.
    std::vector<uint8_t> ShotScreenPixels() const;

    NPRect m_Rect;
    int m_iWidth = 0;
    int m_iHeight = 0;
    bool m_bPending = false;
    ScrnImageData m_LastImage;
};

} // namespace Lumora
