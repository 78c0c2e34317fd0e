#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "HeadlessGL.h"
#include "NP2DSRenderStep.h"
#include "NP2DSRenderUtil.h"
#include "NP2DSTextureCache.h"
#include "NPRender.h"

// A headless context with the renderer, texture cache, batcher and drawing
// utilities started at the given resolution.
class BatcherFixture : public ::testing::Test
{
protected:
    explicit BatcherFixture(int width = 64, int height = 64, bool depthBuffer = true)
        : gl(width, height, depthBuffer)
    {
    }

    void SetUp() override
    {
        ASSERT_TRUE(gl.Ok()) << gl.Error();
        NPRender::Init();
        NPRender::SetResolutionW(static_cast<uint32_t>(gl.Width()));
        NPRender::SetResolutionH(static_cast<uint32_t>(gl.Height()));
        NP2DSRenderUtil::Init();
        NP2DSRenderStep::Init();
        NP2DSTextureCache::Init();
    }
    void TearDown() override
    {
        NP2DSTextureCache::ShutDown();
        NP2DSRenderStep::ShutDown();
        NP2DSRenderUtil::ShutDown();
        NPRender::ShutDown();
    }

    NP2DSRenderStep& Step() { return *NP2DSRenderStep::sInstance; }

public:
    // A rect of four vertices covering (x0, y0)-(x1, y1), one colour, full
    // texture coordinates.
    static void Quad(NP2DSRenderPool::Vertex v[4], float x0, float y0, float x1, float y1, uint8_t r, uint8_t g,
                     uint8_t b, uint8_t a)
    {
        const float xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y1, y1, y0};
        const float us[4] = {0, 1, 0, 1}, vs[4] = {0, 1, 1, 0};
        for (int i = 0; i < 4; ++i) {
            v[i] = NP2DSRenderPool::Vertex();
            v[i].x = xs[i];
            v[i].y = ys[i];
            v[i].u = us[i];
            v[i].v = vs[i];
            v[i].r = r;
            v[i].g = g;
            v[i].b = b;
            v[i].a = a;
        }
    }

protected:
    // Every pixel of the framebuffer, rows from the top.
    std::vector<uint32_t> Frame() const
    {
        return gl.PixelsFromTop();
    }

    HeadlessGL gl;
};
