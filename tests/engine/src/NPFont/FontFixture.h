#pragma once

#include <string>

#include "NP2DSLib.h"
#include "NP2DSRenderStep.h"
#include "NPConfig.h"
#include "NPFTDraw.h"
#include "NPFontImpl.h"
#include "SpriteFixture.h"

// The sprite library and text drawing over a temporary resource folder,
// with DejaVu Sans as system font 0 and two art fonts:
//   art 0: images 0..127, each 10 x 12 (so every glyph advances 10);
//   art 1: images 0..127, each 20 x 48 (for scaled art fonts).
class FontFixture : public SpriteFixture
{
protected:
    static constexpr const char* kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    explicit FontFixture(int width = 64, int height = 64) : SpriteFixture(width, height) {}

    void SetUp() override
    {
        SpriteFixture::SetUp();
        WritePng("Art/art.png", 64, 64, [](int, int) { return 0xFFFFFFFFu; });
        Write("Art/small.xml", ArtFile(10, 12));
        Write("Art/tall.xml", ArtFile(20, 48));
        WriteCatalogue("<Meta Guid=\"1\" Path=\"\" File=\"" + Root() +
                           "Art/small.xml\"/>"
                           "<Meta Guid=\"2\" Path=\"\" File=\"" +
                           Root() + "Art/tall.xml\"/>",
                       "", "");
        NPConfig::mSysFontVec = {kSystemFont};
        NPConfig::mArtFontVec = {Root() + "Art/small.xml", Root() + "Art/tall.xml"};
        Start();
        NPFTDraw::Init();
    }

    void TearDown() override
    {
        NPFTDraw::ShutDown();
        SpriteFixture::TearDown();
    }

    std::string ArtFile(int w, int h) const
    {
        std::string images;
        for (int id = 0; id < 128; ++id)
            images += "<Image ID=\"" + std::to_string(id) + "\" SrcX=\"0\" SrcY=\"0\" SrcW=\"" + std::to_string(w) +
                      "\" SrcH=\"" + std::to_string(h) + "\"/>";
        return "<SCTexList SCTexIndex=\"0\"><SCTex Path=\"" + Root() +
               "Art/\" File=\"art.png\"/></SCTexList>"
               "<ImageList>" +
               images + "</ImageList>";
    }

    NPFontImpl& Font() { return *NPFontImpl::sInstance; }
    NP2DSRenderStep& Step() { return *NP2DSRenderStep::sInstance; }

    // The 10-wide art font, 12 pixels high, not scaled.
    static NPFontInfo Art(int32_t size = 12) { return NPFontInfo(0, size, 0, 2); }
};
