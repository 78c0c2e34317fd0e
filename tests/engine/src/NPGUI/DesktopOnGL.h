#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "../NP2DSprite/Asset/AssetTexts.h"
#include "NP2DSRenderPool.h"
#include "NPConfig.h"
#include "NPGUIDesktop.h"
#include "NPRect.h"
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

    // The smallest rectangle holding an element's vertices (of every
    // element of a pool), each taken to the nearest pixel.
    static NPRect ElementBounds(const NP2DSRenderPool::RenderElem& e)
    {
        NPRect r(1 << 20, 1 << 20, -(1 << 20), -(1 << 20));
        for (const NP2DSRenderPool::Vertex& v : e.vertices) {
            r.left = std::min(r.left, static_cast<int>(std::lround(v.x)));
            r.top = std::min(r.top, static_cast<int>(std::lround(v.y)));
            r.right = std::max(r.right, static_cast<int>(std::lround(v.x)));
            r.bottom = std::max(r.bottom, static_cast<int>(std::lround(v.y)));
        }
        return r;
    }
    static NPRect PoolBounds(const NP2DSRenderPool& pool)
    {
        NPRect r(1 << 20, 1 << 20, -(1 << 20), -(1 << 20));
        for (const NP2DSRenderPool::RenderElem* e : pool.GetElements()) {
            const NPRect b = ElementBounds(*e);
            r = NPRect(std::min(r.left, b.left), std::min(r.top, b.top), std::max(r.right, b.right),
                       std::max(r.bottom, b.bottom));
        }
        return r;
    }

private:
    NPVector2 m_size;
};
