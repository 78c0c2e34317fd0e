#include "BatcherFixture.h"

#include "NPMatrix4x4.h"
#include "NPVector2.h"

namespace {

using Vertex = NP2DSRenderPool::Vertex;

constexpr int kSide = 128; // 16,384 one-pixel sprites: two full vertex tables and a bit

class FullFrame : public BatcherFixture
{
protected:
    FullFrame() : BatcherFixture(kSide, kSide) {}

    static uint8_t Red(int x, int y) { return static_cast<uint8_t>(2 * x + y); }
    static uint8_t Green(int x, int y) { return static_cast<uint8_t>(x + 2 * y); }
    static uint8_t Blue(int x, int y) { return static_cast<uint8_t>(x * y); }
};

enum class Path
{
    kUtilUnblended, // NP2DSRenderUtil::DrawRect with opaque colours
    kPoolUnblended, // a render pool of NA rects replayed into the batcher
    kPoolBlended,   // the same with HA rects blending ONE, ZERO
};

TEST_F(FullFrame, MoreSpritesThanTheVertexTableHoldsAreAllDrawnInOrder)
{
    const Path paths[] = {Path::kUtilUnblended, Path::kPoolUnblended, Path::kPoolBlended};
    for (Path path : paths) {
        SCOPED_TRACE(static_cast<int>(path));
        const uint32_t flushesBefore = Step().GetEarlyFlushCount();
        NP2DSRenderPool pool;
        Vertex v[4];
        // One sprite per pixel, then a white cover over the left half that
        // must lie above every one of them.
        for (int i = 0; i <= kSide * kSide; ++i) {
            const bool cover = i == kSide * kSide;
            const int x = i % kSide, y = i / kSide;
            const float x0 = cover ? 0.0f : static_cast<float>(x), y0 = cover ? 0.0f : static_cast<float>(y);
            const float x1 = cover ? kSide / 2.0f : x0 + 1.0f, y1 = cover ? static_cast<float>(kSide) : y0 + 1.0f;
            const uint8_t r = cover ? 255 : Red(x, y), g = cover ? 255 : Green(x, y), b = cover ? 255 : Blue(x, y);
            if (path == Path::kUtilUnblended) {
                // +0.5 so that PackColor's truncation gives the byte back.
                const NPColor colour((r + 0.5f) / 255.0f, (g + 0.5f) / 255.0f, (b + 0.5f) / 255.0f, 1.0f);
                NP2DSRenderUtil::DrawRect(NPVector2(x0, y0), NPVector2(x1, y1), NPMatrix4x4::Identity, colour);
                continue;
            }
            Quad(v, x0, y0, x1, y1, r, g, b, 255);
            const bool blended = path == Path::kPoolBlended;
            pool.AddElement(blended ? NP2DSRenderPool::kHARect : NP2DSRenderPool::kNARect, v, 4,
                            NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, 0, 1, 2);
        }
        pool.AddElementToMgr();
        Step().RenderImmediate();

        EXPECT_EQ(Step().GetEarlyFlushCount() - flushesBefore, 2u);
        int wrong = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const uint32_t want =
                    x < kSide / 2 ? RGBA(255, 255, 255, 255) : RGBA(Red(x, y), Green(x, y), Blue(x, y), 255);
                if (gl.PixelFromTop(x, y) != want && ++wrong <= 5)
                    ADD_FAILURE() << "pixel " << x << ", " << y;
            }
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace
