#pragma once

#include <string>

#include <gtest/gtest.h>

#include "NP2DSFrame.h"
#include "NP2DSImageRef.h"
#include "NP2DSLib.h"
#include "NPConfig.h"
#include "NPFontImpl.h"
#include "NPGUIControl.h"
#include "NPGUIFrameRef.h"
#include "NPGUILib.h"
#include "NPRect.h"
#include "NPRender.h"
#include "NPStringUtil.h"
#include "SystemFont.h"

// The GUI toolkit as the game starts it, for the sweeps over the shipped
// layouts: the bundle's engine configuration at the game's 960 x 640, its
// system fonts installed from the platform's, the renderer (a headless GL
// context must be current), sprites, fonts and the GUI with its templates and
// language table, in `language`, reading XML (false) or the binary twins.
inline void StartShippedGui(int language, bool binary)
{
    NPConfig::Reset();
    NPConfig::LoadConfig("VOZodeve.npConfig");
    ASSERT_FALSE(NPConfig::mSysFontVec.empty()) << "the engine configuration names no system font";
    // The game installs each named face from the platform's fonts.
    for (std::string& name : NPConfig::mSysFontVec) {
        const std::string file = SystemFont::FindPlatformFont(name);
        ASSERT_FALSE(file.empty()) << "no installed font " << name;
        name = file;
    }
    NPConfig::mGUIDesktop = NPVector2(960.0f, 640.0f);
    NPConfig::mBinaryLoad = binary;
    NPConfig::mGlobalLang = language;
    // The renderer, so that a page can be drawn and its texts measured.
    NPRender::Init();
    NPRender::SetResolutionW(960);
    NPRender::SetResolutionH(640);
    NP2DSLib::Init();
    NPFontImpl::Init();
    NPGUILib::Init();
}

inline void StopShippedGui()
{
    NPGUILib::ShutDown();
    NPGUIControl::ClearControlFactories();
    NPFontImpl::ShutDown();
    NP2DSLib::ShutDown();
    NPRender::ShutDown();
    NPConfig::Reset();
}

inline std::string Utf8(const std::wstring& text)
{
    return NPStringUtil::UnicodeToUTF8(text);
}

inline bool Meet(const NPRect& a, const NPRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

inline bool Holds(const NPRect& outer, const NPRect& inner)
{
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

// The borders a nine-slice frame keeps at their size (its rim and rounded
// corners): the widths of its left and right sides and the heights of its
// top and bottom; zeros for a frame that is stretched whole.
inline NPRect SliceBorders(const NPGUIFrameRef& ref)
{
    NP2DSFrame* frame = ref.GetFrame();
    if (frame == nullptr || !frame->AcceptScale || frame->GetImageRefs().size() < NP2DSFrame::kSliceCount)
        return NPRect();
    const NPRect topLeft = frame->GetImageRefs()[0]->GetOrignBounding();
    const NPRect bottomRight = frame->GetImageRefs()[8]->GetOrignBounding();
    return NPRect(topLeft.right - topLeft.left, topLeft.bottom - topLeft.top, bottomRight.right - bottomRight.left,
                  bottomRight.bottom - bottomRight.top);
}
