#pragma once

#include <cstdint>
#include <string>

#include "../NP2DSprite/Asset/AssetTexts.h"
#include "NPConfig.h"
#include "NPGUIDesktop.h"
#include "NPVector2.h"
#include "SpriteFixture.h"

// A screen and a GUI desktop of one size on headless GL, drawing from one
// 32 x 32 texture of one colour (Image/tex.png): the test names the images
// cut from it (Image/img.xml, catalogue entry 7), the frames made of those
// (Sprite/a.xml, entry 11) and, if any, actors (Action/act.xml, entry 21).
class DesktopOnGL : public SpriteFixture
{
protected:
    DesktopOnGL(int width, int height) : SpriteFixture(width, height), m_size(float(width), float(height)) {}

    // Writes the files, then starts the sprite library and the desktop; the
    // colour is packed as SpriteFixture::WritePng takes it (red unless told).
    void StartDesktop(const std::string& images, const std::string& frames, const std::string& actors = "",
                      uint32_t colour = 0xFF0000FFu)
    {
        using namespace AssetTexts;
        NPConfig::mGUIDesktop = m_size;
        NPConfig::mOriDesktop = m_size;
        WritePng("Image/tex.png", 32, 32, [colour](int, int) { return colour; });
        Write("Image/img.xml", ImageFile(Root() + "Image/", "tex.png", images));
        Write("Sprite/a.xml", FrameFile(frames));
        if (!actors.empty())
            Write("Action/act.xml", ActorFile(actors));
        WriteCatalogue(Meta(7, "Image/", "img.xml"), Meta(11, "Sprite/", "a.xml"),
                       actors.empty() ? "" : Meta(21, "Action/", "act.xml"));
        Start();
        NPGUIDesktop::Init();
    }
    void TearDown() override
    {
        NPGUIDesktop::ShutDown();
        SpriteFixture::TearDown();
    }

private:
    NPVector2 m_size;
};
