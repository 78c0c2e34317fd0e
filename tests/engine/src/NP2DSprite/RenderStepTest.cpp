#include "BatcherFixture.h"

#include <utility>
#include <vector>

#include "NPCommonTexture.h"
#include "NPGL.h"
#include "NPRenderState.h"
#include "NPShaderProgram.h"

namespace {

using Vertex = NP2DSRenderPool::Vertex;

// A primitive of a draw-order scene: unblended or blended, its filter
// (unblended primitives of different filters go to different packs), its box
// and colour; a line runs along the box's top edge.
struct OrderPrim
{
    bool blended;
    uint32_t filter;
    float x0, y0, x1, y1;
    uint8_t r, g, b, a;
    bool line;
};
struct OrderCase
{
    const char* what;
    std::vector<OrderPrim> prims;
    bool depth;
};
// Scenes whose unblended primitives may come out of order when the packs are
// drawn, and whether their flush needs the depth test for that.
const std::vector<OrderCase> kOrderCases = {
    {"packs interleaved, apart",
     {{false, 1, 0, 0, 20, 20, 255, 0, 0, 255, false},
      {false, 0, 30, 0, 50, 20, 0, 255, 0, 255, false},
      {false, 1, 0, 30, 20, 50, 0, 0, 255, 255, false}},
     false},
    {"packs interleaved, edges touching",
     {{false, 1, 0, 0, 32, 32, 255, 0, 0, 255, false},
      {false, 0, 32, 0, 64, 32, 0, 255, 0, 255, false},
      {false, 1, 0, 32, 32, 64, 0, 0, 255, 255, false}},
     false},
    {"a later pack's earlier quad under a first pack's later one",
     {{false, 1, 0, 0, 64, 64, 255, 0, 0, 255, false},
      {false, 0, 0, 0, 32, 64, 0, 255, 0, 255, false},
      {false, 1, 0, 0, 64, 32, 0, 0, 255, 255, false}},
     true},
    {"one pack: its own order is kept",
     {{false, 0, 0, 0, 40, 40, 255, 0, 0, 255, false},
      {false, 0, 20, 20, 60, 60, 0, 255, 0, 255, false}},
     false},
    // Blended primitives before every unblended one are drawn first:
    // nothing drawn after them is earlier.
    {"blended before every unblended one, under one",
     {{true, 0, 0, 0, 64, 32, 255, 255, 255, 200, false},
      {false, 0, 0, 0, 32, 64, 255, 0, 0, 255, false}},
     false},
    {"two blended packs before every unblended one, the later unblended over both",
     {{true, 0, 0, 0, 64, 32, 255, 255, 255, 200, false},
      {true, 1, 0, 16, 64, 48, 0, 255, 0, 120, false},
      {false, 0, 0, 0, 32, 64, 255, 0, 0, 255, false},
      {true, 0, 16, 16, 48, 48, 0, 0, 255, 90, false}},
     false},
    {"blended under a later unblended one, after an earlier unblended one",
     {{false, 1, 48, 48, 64, 64, 0, 0, 255, 255, false},
      {true, 0, 0, 0, 64, 32, 255, 255, 255, 200, false},
      {false, 0, 0, 0, 32, 64, 255, 0, 0, 255, false}},
     true},
    {"a blended pack that starts before every unblended one but goes on after one",
     {{true, 0, 0, 0, 64, 32, 255, 255, 255, 200, false},
      {false, 0, 40, 40, 64, 64, 0, 0, 255, 255, false},
      {true, 0, 0, 32, 64, 64, 0, 255, 0, 120, false},
      {false, 0, 0, 0, 32, 64, 255, 0, 0, 255, false}},
     true},
    {"blended beside an unblended one, blended over it",
     {{true, 0, 40, 40, 60, 60, 255, 255, 255, 200, false},
      {false, 0, 0, 0, 32, 32, 255, 0, 0, 255, false},
      {true, 0, 10, 10, 50, 50, 0, 255, 0, 100, false}},
     false},
    {"a background pack in no out-of-order pair under a blended and unblended pair",
     {{false, 2, 0, 0, 64, 64, 255, 0, 0, 255, false},
      {true, 0, 10, 10, 50, 30, 255, 255, 255, 200, false},
      {false, 0, 20, 0, 40, 64, 0, 255, 0, 255, false},
      {true, 0, 0, 20, 64, 40, 0, 0, 255, 120, false}},
     true},
    {"an unblended pack over a tested one, itself over a blended one drawn after it",
     {{false, 2, 0, 60, 4, 64, 255, 255, 0, 255, false},
      {true, 0, 0, 0, 40, 40, 255, 255, 255, 200, false},
      {false, 0, 20, 20, 60, 60, 0, 255, 0, 255, false},
      {false, 1, 30, 30, 64, 64, 255, 0, 0, 255, false},
      {true, 0, 44, 0, 64, 20, 0, 0, 255, 120, false}},
     true},
    {"a line under a quad of an earlier pack, half a pixel off (a line's box is widened)",
     {{false, 1, 0, 40, 10, 50, 0, 255, 0, 255, false},
      {false, 0, 4, 10, 60, 10, 255, 255, 0, 255, true},
      {false, 1, 4, 10.5f, 60, 30, 0, 0, 255, 255, false}},
     true},
    {"two packs taking turns, each quad over the one before: runs of one and of two",
     {{false, 0, 0, 0, 24, 24, 255, 0, 0, 255, false},
      {false, 1, 8, 8, 32, 32, 0, 255, 0, 255, false},
      {false, 0, 16, 16, 40, 40, 0, 0, 255, 255, false},
      {false, 0, 24, 24, 48, 48, 255, 255, 0, 255, false},
      {false, 1, 32, 32, 56, 56, 0, 255, 255, 255, false},
      {false, 1, 40, 40, 64, 64, 255, 0, 255, 255, false},
      {true, 0, 20, 0, 44, 64, 255, 255, 255, 120, false}},
     true},
};

class RenderStep : public BatcherFixture
{
protected:
    explicit RenderStep(bool depthBuffer = true) : BatcherFixture(64, 64, depthBuffer) {}

    // Draws the scene and reads the frame: as given, or every primitive
    // blended (blended primitives keep their submission order).
    std::vector<uint32_t> DrawOrderCase(const OrderCase& c, bool asGiven)
    {
        // Depth left at 0.0, where every tested fragment fails: a flush
        // that tests must clear it first.
        NPRender::Clear(NPRender::kClearColor | NPRender::kClearDepth, NPColor::Black, 0.0f, 0);
        for (const OrderPrim& p : c.prims) {
            Vertex v[4];
            Quad(v, p.x0, p.y0, p.x1, p.y1, p.r, p.g, p.b, p.a);
            if (p.line) {
                v[1] = v[3]; // the top edge: first corner to the top-right one
                if (p.blended || !asGiven)
                    Step().AddHALine(v);
                else
                    Step().AddNALine(v);
            } else if (p.blended || !asGiven) {
                Step().AddHARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, p.filter, 0, 0);
            } else {
                Step().AddNARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, p.filter);
            }
        }
        Step().RenderImmediate();
        return Frame();
    }
};

TEST_F(RenderStep, OnlyAFlushWithTestedPacksClearsDepth)
{
    // A flush that clears depth clears it to 1.0, which sets the clear
    // value; the others leave the 0.0 set here: an empty flush, and one
    // whose packs all go untested (an untested draw writes no depth).
    NPRender::Clear(NPRender::kClearDepth, NPColor::Black, 0.0f, 0);
    Step().RenderImmediate();
    GLfloat depth = -1;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
    EXPECT_EQ(depth, 0.0f);

    Vertex v[4];
    Quad(v, 0, 0, 1, 1, 1, 2, 3, 255);
    Step().AddNARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, 0);
    Step().RenderImmediate();
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
    EXPECT_EQ(depth, 0.0f);
    EXPECT_EQ(Step().GetVertexCount(), 0u); // reset by the flush

    // A later pack's earlier quad under a first pack's later one: tested.
    Quad(v, 0, 0, 8, 8, 1, 2, 3, 255);
    Step().AddNARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, 1);
    Step().AddNARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, 0);
    Step().AddNARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, 1);
    Step().RenderImmediate();
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
    EXPECT_EQ(depth, 1.0f);
}

TEST_F(RenderStep, RectsFillPacksOfNineHundredNinetyNine)
{
    Vertex v[4];
    Quad(v, 0, 0, 1, 1, 1, 2, 3, 255);
    for (int i = 0; i < 999; ++i)
        Step().AddNARect(v, 5, 0, 1);
    EXPECT_EQ(Step().GetNAPackCount(), 1u);
    EXPECT_EQ(Step().GetNAPack(0).elementCount, 999u);
    Step().AddNARect(v, 5, 0, 1);
    EXPECT_EQ(Step().GetNAPackCount(), 2u);
    EXPECT_EQ(Step().GetNAPack(1).elementCount, 1u);
    EXPECT_EQ(Step().GetVertexCount(), 4000u);
    EXPECT_EQ(Step().GetDrawSequence(), 1000u);
    Step().Clear();
    EXPECT_EQ(Step().GetVertexCount(), 0u);
    EXPECT_EQ(Step().GetNAPackCount(), 0u);
}

TEST_F(RenderStep, ARectJoinsTheFirstPackOfItsKeyWithRoomAlsoAfterADrop)
{
    // 999 small quads fill the first pack and one more, outside them, opens
    // a second; a large quad of the same key over the first ones drops
    // them, so the first pack has room again and takes it and what follows.
    Vertex v[4];
    Quad(v, 10, 10, 12, 12, 1, 2, 3, 255);
    for (int i = 0; i < 999; ++i)
        Step().AddNARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, 0);
    Quad(v, 50, 50, 52, 52, 1, 2, 3, 255);
    Step().AddNARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, 0);
    ASSERT_EQ(Step().GetNAPackCount(), 2u);
    Quad(v, 0, 0, 30, 30, 1, 2, 3, 255);
    Step().AddNARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, 0);
    Quad(v, 40, 0, 42, 2, 1, 2, 3, 255);
    Step().AddNARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, 0);
    ASSERT_EQ(Step().GetNAPackCount(), 2u);
    EXPECT_EQ(Step().GetNAPack(0).elementCount, 2u);
    EXPECT_EQ(Step().GetNAPack(1).elementCount, 1u);
    Step().Clear();
}

TEST_F(RenderStep, UnblendedKeysRegroupBlendedKeysKeepOrder)
{
    Vertex v[4];
    Quad(v, 0, 0, 1, 1, 1, 2, 3, 255);
    Step().AddNARect(v, 1, 0, 0); // A
    Step().AddNARect(v, 2, 0, 0); // B
    Step().AddNARect(v, 1, 0, 0); // A joins the first pack
    EXPECT_EQ(Step().GetNAPackCount(), 2u);
    EXPECT_EQ(Step().GetNAPack(0).elementCount, 2u);
    Step().AddHARect(v, 1, 0, 0, 0, 0);
    Step().AddHARect(v, 2, 0, 0, 0, 0);
    Step().AddHARect(v, 1, 0, 0, 0, 0);
    EXPECT_EQ(Step().GetHAPackCount(), 3u);
    // Blend modes are part of the blended key only.
    Step().AddHARect(v, 1, 0, 0, 1, 1);
    EXPECT_EQ(Step().GetHAPackCount(), 4u);
    Step().Clear();
}

TEST_F(RenderStep, LinesShareOneStateWhateverTheCaller)
{
    Vertex v[4];
    Quad(v, 0, 0, 1, 1, 1, 2, 3, 255);
    Step().AddNARect(v, 3, 1, 1);
    Step().AddNALine(v);
    Step().AddNALine(v);
    EXPECT_EQ(Step().GetNAPackCount(), 2u);
    const auto& line = Step().GetNAPack(1);
    EXPECT_EQ(line.kind, NP2DSRenderStep::kLine);
    EXPECT_EQ(line.program, 4u);
    EXPECT_EQ(line.texture, NP2DSRenderStep::kNoTexture);
    EXPECT_EQ(line.elementCount, 2u);
    Step().Clear();
}

TEST_F(RenderStep, ColourThatChangesNoTexelDrawsWithThePlainTextureProgram)
{
    constexpr uint32_t kTexture = 7;
    struct Case
    {
        const char* what;
        uint32_t program;
        uint32_t texture;
        uint8_t r, g, b, a;
        uint8_t cornerR; // the last corner's red
        uint32_t drawn;
    };
    const Case cases[] = {
        {"modulate by opaque white", NP2DSRenderStep::kModulate, kTexture, 255, 255, 255, 255, 255,
         NP2DSRenderStep::kTex},
        {"modulate by translucent white", NP2DSRenderStep::kModulate, kTexture, 255, 255, 255, 200, 255,
         NP2DSRenderStep::kModulate},
        {"modulate by a tint", NP2DSRenderStep::kModulate, kTexture, 255, 128, 255, 255, 255,
         NP2DSRenderStep::kModulate},
        {"modulate, one corner tinted", NP2DSRenderStep::kModulate, kTexture, 255, 255, 255, 255, 254,
         NP2DSRenderStep::kModulate},
        {"add black at full alpha", NP2DSRenderStep::kAdd, kTexture, 0, 0, 0, 255, 0, NP2DSRenderStep::kTex},
        {"add a colour", NP2DSRenderStep::kAdd, kTexture, 0, 0, 10, 255, 0, NP2DSRenderStep::kAdd},
        {"add black, translucent", NP2DSRenderStep::kAdd, kTexture, 0, 0, 0, 100, 0, NP2DSRenderStep::kAdd},
        {"colour program", NP2DSRenderStep::kColor, kTexture, 255, 255, 255, 255, 255, NP2DSRenderStep::kColor},
        {"modulate without a texture", NP2DSRenderStep::kModulate, NP2DSRenderStep::kNoTexture, 255, 255, 255,
         255, 255, NP2DSRenderStep::kModulate},
    };
    for (const Case& c : cases) {
        for (const bool blended : {false, true}) {
            Vertex v[4];
            Quad(v, 0, 0, 8, 8, c.r, c.g, c.b, c.a);
            v[3].r = c.cornerR;
            if (blended)
                Step().AddHARect(v, c.texture, c.program, 0, 0, 0);
            else
                Step().AddNARect(v, c.texture, c.program, 0);
            const auto& pack = blended ? Step().GetHAPack(0) : Step().GetNAPack(0);
            EXPECT_EQ(pack.program, c.drawn) << c.what << (blended ? ", blended" : "");
            Step().Clear();
        }
    }
    // A white-modulated quad joins the plain quads of its texture: one pack.
    Vertex v[4];
    Quad(v, 0, 0, 8, 8, 255, 255, 255, 255);
    Step().AddNARect(v, kTexture, NP2DSRenderStep::kTex, 0);
    Step().AddNARect(v, kTexture, NP2DSRenderStep::kModulate, 0);
    EXPECT_EQ(Step().GetNAPackCount(), 1u);
    Step().Clear();
}

TEST_F(RenderStep, VertexArrayLimits)
{
    Vertex v[4];
    Quad(v, 0, 0, 1, 1, 1, 2, 3, 255);
    // Fill to 32,756 vertices with rects (8,189 of them) in a few packs.
    for (int i = 0; i < 8189; ++i)
        Step().AddHARect(v, static_cast<uint32_t>(i / 999), 0, 0, 0, 0);
    ASSERT_EQ(Step().GetVertexCount(), 32756u);
    Step().AddHARect(v, 100, 0, 0, 0, 0); // refused
    EXPECT_EQ(Step().GetVertexCount(), 32756u);
    Step().AddHAPoly(v, 100, 0, 0, 0, 0); // accepted
    EXPECT_EQ(Step().GetVertexCount(), 32759u);
    Step().AddHALine(v); // 32,759 > 32,757: refused
    EXPECT_EQ(Step().GetVertexCount(), 32759u);
    Step().Clear();
    for (int i = 0; i < 16378; ++i)
        Step().AddNALine(v);
    ASSERT_EQ(Step().GetVertexCount(), 32756u);
    Step().AddNALine(v); // 32,756 <= 32,757: accepted
    EXPECT_EQ(Step().GetVertexCount(), 32758u);
    Step().Clear();
}

TEST_F(RenderStep, DepthFollowsSubmissionUnlessZTestIsOff)
{
    Vertex v[4];
    Quad(v, 0, 0, 1, 1, 1, 2, 3, 255);
    v[0].z = 7;
    Step().AddNARect(v, 1, 0, 0);
    Step().AddNARect(v, 1, 0, 0);
    const auto& pack = Step().GetNAPack(0);
    EXPECT_EQ(pack.elements[0][0].z, -200.0f);
    EXPECT_EQ(pack.elements[1][3].z, -199.99f);
    Step().SetZTest(false);
    Step().AddNARect(v, 1, 0, 0);
    EXPECT_EQ(pack.elements[2][0].z, 7.0f);
    EXPECT_EQ(pack.elements[2][1].z, 0.0f);
    Step().SetZTest(true);
    Step().Clear();
}

TEST_F(RenderStep, FullPackTablesFlushEarlyInDrawOrder)
{
    Vertex v[4];
    // 21 distinct unblended keys, each a quad of its own colour short of
    // the screen's last column (one over the whole screen would drop those
    // under it): the 21st forces a flush and is drawn last, on top.
    for (uint32_t key = 0; key < 21; ++key) {
        Quad(v, 0, 0, 63, 64, static_cast<uint8_t>(10 * key), 0, 0, 255);
        Step().AddNARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, key);
    }
    EXPECT_EQ(Step().GetEarlyFlushCount(), 1u);
    EXPECT_EQ(Step().GetNAPackCount(), 1u);
    Step().RenderImmediate();
    EXPECT_EQ(gl.PixelFromTop(5, 5), RGBA(200, 0, 0, 255));

    // 201 blended packs (alternating keys) flush early the same way.
    for (uint32_t i = 0; i < 201; ++i) {
        Quad(v, 0, 0, 64, 64, 0, static_cast<uint8_t>(i), 0, 255);
        Step().AddHARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, i % 2, 1, 2);
    }
    EXPECT_EQ(Step().GetEarlyFlushCount(), 2u);
    EXPECT_EQ(Step().GetHAPackCount(), 1u);
    Step().RenderImmediate();
    EXPECT_EQ(gl.PixelFromTop(5, 5), RGBA(0, 200, 0, 255));
}

TEST_F(RenderStep, LaterUnblendedHidesEarlierAndBlendedGoesOnTop)
{
    Vertex v[4];
    NPRender::Clear(1, NPColor::Black, 1.0f, 0);
    // Key B submitted first (red), then key A (green) over the left half,
    // then B again (blue) over the top half: packs draw A's after B's, and
    // depth keeps the submission order.
    Quad(v, 0, 0, 64, 64, 255, 0, 0, 255);
    Step().AddNARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, 1);
    Quad(v, 0, 0, 32, 64, 0, 255, 0, 255);
    Step().AddNARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, 0);
    Quad(v, 0, 0, 64, 32, 0, 0, 255, 255);
    Step().AddNARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, 1);
    // A half-transparent white quad over the bottom-right quarter.
    Quad(v, 32, 32, 64, 64, 255, 255, 255, 128);
    Step().AddHARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, 0, 0, 0);
    Step().RenderImmediate();
    EXPECT_EQ(gl.PixelFromTop(10, 10), RGBA(0, 0, 255, 255));
    EXPECT_EQ(gl.PixelFromTop(10, 50), RGBA(0, 255, 0, 255));
    EXPECT_EQ(gl.PixelFromTop(50, 10), RGBA(0, 0, 255, 255));
    const uint32_t blended = gl.PixelFromTop(50, 50);
    EXPECT_NEAR(static_cast<int>(blended & 0xFF), 255, 1);        // red stays
    EXPECT_NEAR(static_cast<int>((blended >> 8) & 0xFF), 128, 2); // half white
}

TEST_F(RenderStep, BlendedPrimitivesAreHiddenByLaterUnblendedOnes)
{
    Vertex v[4];
    NPRender::Clear(1, NPColor::Black, 1.0f, 0);
    // Blended white first, an opaque red quad over its left half after it,
    // then a blended green quad over everything last.
    Quad(v, 0, 0, 64, 32, 255, 255, 255, 255);
    Step().AddHARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, 0, 1, 2);
    Quad(v, 0, 0, 32, 64, 255, 0, 0, 255);
    Step().AddNARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, 0);
    Quad(v, 0, 48, 64, 64, 0, 255, 0, 255);
    Step().AddHARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, 0, 1, 2);
    Step().RenderImmediate();
    EXPECT_EQ(gl.PixelFromTop(10, 10), RGBA(255, 0, 0, 255));     // red hides white
    EXPECT_EQ(gl.PixelFromTop(50, 10), RGBA(255, 255, 255, 255)); // white alone
    EXPECT_EQ(gl.PixelFromTop(10, 56), RGBA(0, 255, 0, 255));     // green over red
    EXPECT_EQ(gl.PixelFromTop(50, 40), RGBA(0, 0, 0, 255));
}

TEST_F(RenderStep, TexturedQuadHasExactlyTheExpectedPixels)
{
    // A 2 x 2 texture drawn with nearest filtering onto a 16 x 16 area at
    // (8, 8): each texel covers an 8 x 8 block.
    const uint32_t slot = NP2DSTextureCache::sInstance->GetCommonTextureID(2, 2, NPPixelFormat::kRGBA8888);
    auto* texture = static_cast<NPCommonTexture*>(NP2DSTextureCache::sInstance->GetTexture(slot));
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    texture->Upload(NPRect(0, 0, 2, 2), texels);

    NPRender::Clear(1, NPColor::Black, 1.0f, 0);
    while (glGetError() != GL_NO_ERROR) {}
    Vertex v[4];
    Quad(v, 8, 8, 24, 24, 255, 255, 255, 255);
    Step().AddNARect(v, slot, NP2DSRenderStep::kTex, 0);
    // Modulate: the same quad tinted half red at (32, 8).
    Quad(v, 32, 8, 48, 24, 255, 0, 0, 255);
    Step().AddNARect(v, slot, NP2DSRenderStep::kModulate, 0);
    // Modulated by white at (8, 32): the texture as it is.
    Quad(v, 8, 32, 24, 48, 255, 255, 255, 255);
    Step().AddNARect(v, slot, NP2DSRenderStep::kModulate, 0);
    Step().RenderImmediate();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    const std::vector<uint8_t> px = gl.ReadPixels();
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            uint32_t expected = RGBA(0, 0, 0, 255);
            const bool inFirst = (x >= 8 && x < 24 && y >= 8 && y < 24) || (x >= 8 && x < 24 && y >= 32 && y < 48);
            const bool inSecond = x >= 32 && x < 48 && y >= 8 && y < 24;
            if (inFirst || inSecond) {
                const int tx = ((inFirst ? x - 8 : x - 32)) / 8, ty = ((y < 32 ? y - 8 : y - 32)) / 8;
                const uint8_t* t = texels + (ty * 2 + tx) * 4;
                expected = inFirst ? RGBA(t[0], t[1], t[2], t[3]) : RGBA(t[0], 0, 0, t[3]);
            }
            const size_t i = (static_cast<size_t>(63 - y) * 64 + x) * 4;
            ASSERT_EQ(RGBA(px[i], px[i + 1], px[i + 2], px[i + 3]), expected) << "pixel " << x << "," << y;
        }
    }
}

} // namespace

namespace {

class RenderStepCache : public BatcherFixture
{
protected:
    void TearDown() override
    {
        NPRenderState::Current().SetBypass(false);
        BatcherFixture::TearDown();
    }

    // Two textured blended quads of different textures, then an unblended
    // one: three packs, two blend modes.
    void Frame(uint32_t first, uint32_t second)
    {
        NPRender::ResetState();
        Draw(first, second);
    }

    // The frame without the reset at its start.
    void Draw(uint32_t first, uint32_t second)
    {
        NPRender::Clear(NPRender::kClearColor, NPColor::Black, 1.0f, 0);
        Vertex v[4];
        Quad(v, 4, 4, 36, 36, 255, 255, 255, 200);
        Step().AddHARect(v, first, NP2DSRenderStep::kModulate, 0, 0, 0);
        Quad(v, 20, 20, 52, 52, 255, 128, 255, 255);
        Step().AddHARect(v, second, NP2DSRenderStep::kModulate, 1, 1, 1);
        Quad(v, 40, 2, 60, 12, 0, 90, 200, 255);
        Step().AddNARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, 0);
        Step().RenderImmediate();
    }

    uint32_t Texture(uint8_t shade)
    {
        const uint32_t slot = NP2DSTextureCache::sInstance->GetCommonTextureID(2, 2, NPPixelFormat::kRGBA8888);
        auto* texture = static_cast<NPCommonTexture*>(NP2DSTextureCache::sInstance->GetTexture(slot));
        const uint8_t texels[16] = {shade, 0, 0, 255, 0, shade, 0, 255, 0, 0, shade, 128, shade, shade, shade, 255};
        texture->Upload(NPRect(0, 0, 2, 2), texels);
        return slot;
    }
};

TEST_F(RenderStepCache, BatcherProgramsAreReady)
{
    EXPECT_TRUE(Step().IsReady()) << Step().GetError();
    for (uint32_t i = 0; i < NP2DSRenderStep::kProgramCount; ++i)
        EXPECT_TRUE(Step().GetProgram(i)->IsLinked()) << i;
}

TEST_F(RenderStepCache, CachedAndBypassedFramesHaveTheSamePixels)
{
    const uint32_t a = Texture(255), b = Texture(90);
    NPRenderState& state = NPRenderState::Current();
    state.SetBypass(true);
    Frame(a, b);
    state.ClearCallCount();
    Frame(a, b);
    const uint64_t bypassedCalls = state.GetCallCount();
    const std::vector<uint8_t> bypassed = gl.ReadPixels();
    state.SetBypass(false);
    Frame(a, b);
    state.ClearCallCount();
    Frame(a, b);
    const uint64_t cachedCalls = state.GetCallCount();
    EXPECT_EQ(gl.ReadPixels(), bypassed);
    EXPECT_LT(cachedCalls * 2, bypassedCalls) << cachedCalls << " / " << bypassedCalls;
}

TEST_F(RenderStepCache, RepeatedPackStateIsNotSetAgain)
{
    const uint32_t a = Texture(255), b = Texture(90);
    NPRenderState& state = NPRenderState::Current();
    Frame(a, b);
    state.ClearCallCount();
    // Without the frame's reset, the same frame again finds every state in
    // place: what remains is the colour and depth clears and, per pack, the
    // draw, the three vertex pointers (each pack starts at its own vertex)
    // and at most four changes from the pack before it (program, texture,
    // blend switch and function), against some forty calls per pack set in
    // full.
    Draw(a, b);
    const uint64_t repeated = state.GetCallCount();
    EXPECT_LE(repeated, 2u + 3u * (1u + 3u + 4u)) << repeated;

    // A texture the cache has bound is deleted and a new one, which may
    // take its name, drawn in its place: the frame, still without a reset,
    // has the pixels of the bypassed path.
    NP2DSTextureCache::sInstance->DelTexture(b);
    const uint32_t c = Texture(40);
    Draw(a, c);
    const std::vector<uint8_t> cached = gl.ReadPixels();
    state.SetBypass(true);
    Draw(a, c);
    EXPECT_EQ(gl.ReadPixels(), cached);
}

// Blended and unblended primitives under a full-screen unblended quad, and
// blended ones over it: the quad drops the ones under it, and the frame is
// the one every primitive drawn blended in order gives.
TEST_F(RenderStep, FullScreenOpaqueQuadDropsWhatItHidesWithTheSamePixels)
{
    const int w = gl.Width(), h = gl.Height();
    auto scene = [&](bool coverUnblended) {
        NPRender::Clear(1, NPColor::Black, 1.0f, 0);
        Vertex v[4];
        Quad(v, 0, 0, 40, 40, 200, 0, 0, 255);
        Step().AddNARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, 0);
        Quad(v, 10, 10, 50, 50, 0, 0, 200, 128);
        Step().AddHARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, 0, 0, 0);
        Quad(v, 0, 0, static_cast<float>(w), static_cast<float>(h), 30, 90, 60, 255);
        if (coverUnblended)
            Step().AddNARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, 0);
        else
            Step().AddHARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, 0, 0, 0);
        Quad(v, 20, 20, 30, 60, 250, 250, 0, 100);
        Step().AddHARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, 0, 0, 0);
        Quad(v, 40, 5, 60, 25, 0, 250, 250, 255);
        Step().AddNARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, 0);
        const uint32_t held = Step().GetDrawSequence();
        Step().RenderImmediate();
        return std::make_pair(held, Frame());
    };
    const auto blended = scene(false);
    const uint32_t dropped = Step().GetHiddenDropCount();
    const auto cover = scene(true);
    EXPECT_EQ(blended.first, 5u);
    EXPECT_EQ(cover.first, 3u); // the cover and the two over it
    EXPECT_EQ(Step().GetHiddenDropCount() - dropped, 2u);
    EXPECT_TRUE(cover.second == blended.second);

    // A quad short of the screen, or with the depth test off (where the
    // painter's order is not kept), drops nothing.
    Vertex v[4];
    Quad(v, 0, 0, 8, 8, 1, 1, 1, 255);
    Step().AddHARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, 0, 0, 0);
    Quad(v, 1, 0, static_cast<float>(w), static_cast<float>(h), 1, 1, 1, 255);
    Step().AddNARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, 0);
    EXPECT_EQ(Step().GetDrawSequence(), 2u);
    Step().SetZTest(false);
    Quad(v, 0, 0, static_cast<float>(w), static_cast<float>(h), 1, 1, 1, 255);
    Step().AddNARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, 0);
    Step().SetZTest(true);
    EXPECT_EQ(Step().GetDrawSequence(), 3u);
    Step().Clear();
}

} // namespace

namespace {

// The frame's clear held back until its first draw: where that draw is a
// large unblended quad, the colour clear is narrowed to the pixels around
// it (none under a quad over the whole screen); the frame is always the one
// an immediate clear gives, from a framebuffer that held something else
// (red).
struct HeldClearCase
{
    const char* what;
    std::vector<OrderPrim> prims;
    bool zTest;
    int viewportWidth; // 0: the whole framebuffer
    bool flushFirst;   // the first primitive flushed on its own
    uint64_t narrowed;
};

TEST_F(RenderStep, ClearHeldToTheFirstDrawIsNarrowedToWhatALargeOpaqueQuadLeaves)
{
    const float w = static_cast<float>(gl.Width()), h = static_cast<float>(gl.Height());
    const std::vector<HeldClearCase> cases = {
        {"an opaque full-screen quad first", {{false, 0, 0, 0, w, h, 30, 90, 60, 255, false}}, true, 0, false, 1},
        {"blended quads over the opaque full-screen one",
         {{false, 0, 0, 0, w, h, 30, 90, 60, 255, false},
          {true, 0, 10, 10, 50, 50, 0, 0, 200, 128, false},
          {false, 1, 40, 5, 60, 25, 0, 250, 250, 255, false}},
         true, 0, false, 1},
        {"a blended full-screen quad", {{true, 0, 0, 0, w, h, 30, 90, 60, 128, false}}, true, 0, false, 0},
        {"an opaque quad a pixel short of the screen", {{false, 0, 0, 0, w, h - 1, 30, 90, 60, 255, false}}, true,
         0, false, 1},
        {"an opaque quad seven pixels inside each edge, blended rims over the border",
         {{false, 0, 7, 7, w - 7, h - 7, 30, 90, 60, 255, false},
          {true, 0, 0, 0, w, 7, 200, 200, 0, 128, false},
          {true, 0, 0, h - 7, w, h, 200, 200, 0, 128, false},
          {true, 0, 0, 7, 7, h - 7, 200, 200, 0, 128, false},
          {true, 0, w - 7, 7, w, h - 7, 200, 200, 0, 128, false}},
         true, 0, false, 1},
        {"an opaque quad with edges between pixels",
         {{false, 0, 7.5f, 6.25f, w - 7.5f, h - 5.75f, 30, 90, 60, 255, false}}, true, 0, false, 1},
        {"a blended quad drawn first, under a large opaque quad of the same flush",
         {{true, 0, 0, 0, 40, 40, 200, 0, 0, 128, false}, {false, 0, 7, 7, w - 7, h - 7, 30, 90, 60, 255, false}},
         true, 0, false, 1},
        {"a blended pack with quads under and over the opaque quad",
         {{true, 0, 0, 0, 40, 40, 200, 0, 0, 128, false},
          {false, 0, 7, 7, w - 7, h - 7, 30, 90, 60, 255, false},
          {true, 0, 20, 20, 60, 60, 200, 0, 0, 128, false}},
         true, 0, false, 1},
        {"an opaque quad too small to look at", {{false, 0, 4, 4, 20, 20, 30, 90, 60, 255, false}}, true, 0, false,
         0},
        {"a small quad drawn before the opaque full-screen one",
         {{true, 0, 0, 0, 8, 8, 200, 0, 0, 128, false}, {false, 0, 0, 0, w, h, 30, 90, 60, 255, false}}, true, 0,
         true, 0},
        {"an opaque full-screen quad without the depth test",
         {{false, 0, 0, 0, w, h, 30, 90, 60, 255, false}}, false, 0, false, 0},
        {"an opaque full-screen quad in a viewport short of the framebuffer",
         {{false, 0, 0, 0, w, h, 30, 90, 60, 255, false}}, true, gl.Width() / 2, false, 0},
        {"nothing drawn", {}, true, 0, false, 0},
    };
    NPRenderState& state = NPRenderState::Current();
    for (const HeldClearCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto frame = [&](bool held) {
            glViewport(0, 0, gl.Width(), gl.Height());
            glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            NPRender::ResetState();
            if (c.viewportWidth > 0)
                glViewport(0, 0, c.viewportWidth, gl.Height());
            state.ClearCallCount();
            if (held)
                NPRender::ClearBeforeFirstDraw(NPRender::kClearColor, NPColor::Black, 1.0f, 0);
            else
                NPRender::Clear(NPRender::kClearColor, NPColor::Black, 1.0f, 0);
            Step().SetZTest(c.zTest);
            for (const OrderPrim& p : c.prims) {
                Vertex v[4];
                Quad(v, p.x0, p.y0, p.x1, p.y1, p.r, p.g, p.b, p.a);
                if (p.blended)
                    Step().AddHARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, p.filter, 0, 0);
                else
                    Step().AddNARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, p.filter);
                if (c.flushFirst && &p == &c.prims.front())
                    Step().RenderImmediate();
            }
            Step().RenderImmediate();
            NPRender::FinishClear();
            Step().SetZTest(true);
            EXPECT_EQ(state.GetDeferredClear(), 0u);
            glViewport(0, 0, gl.Width(), gl.Height());
            return std::make_pair(state.GetNarrowedClears(), Frame());
        };
        const auto immediate = frame(false);
        const auto held = frame(true);
        EXPECT_EQ(immediate.first, 0u);
        EXPECT_EQ(held.first, c.narrowed);
        EXPECT_TRUE(held.second == immediate.second);
        EXPECT_EQ(held.second[0], immediate.second[0]);
    }
}

// A large unblended quad drops the held triangles and quads that lie inside
// it, nothing else, and the frame is the one every primitive drawn blended
// in order gives.
TEST_F(RenderStep, LargeOpaqueQuadDropsWhatLiesInsideItWithTheSamePixels)
{
    auto scene = [&](bool coverUnblended) {
        NPRender::Clear(1, NPColor::Black, 1.0f, 0);
        Vertex v[4];
        Quad(v, 10, 10, 30, 30, 200, 0, 0, 255); // inside: dropped
        Step().AddNARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, 0);
        Quad(v, 4, 40, 60, 60, 0, 0, 200, 128); // inside, edges on the cover's: dropped
        Step().AddHARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, 0, 0, 0);
        Vertex tri[4]; // the first three corners make the triangle
        Quad(tri, 20, 20, 50, 50, 0, 200, 0, 128); // a triangle inside: dropped
        Step().AddHAPoly(tri, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, 0, 0, 0);
        Quad(v, 0, 0, 20, 20, 0, 120, 200, 255); // across the cover's corner: kept
        Step().AddNARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, 0);
        Vertex line[4]; // the first two corners make the line
        Quad(line, 10, 12, 50, 12, 250, 250, 250, 255); // a line inside: kept
        Step().AddNALine(line);
        Quad(v, 4, 4, 60, 60, 30, 90, 60, 255); // the cover
        if (coverUnblended)
            Step().AddNARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, 0);
        else
            Step().AddHARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, 0, 0, 0);
        Quad(v, 20, 20, 30, 30, 250, 250, 0, 100); // over it: kept
        Step().AddHARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, 0, 0, 0);
        uint32_t held = 0;
        for (int i = 0; i < Step().GetNAPackCount(); ++i)
            held += Step().GetNAPack(i).elementCount;
        for (int i = 0; i < Step().GetHAPackCount(); ++i)
            held += Step().GetHAPack(i).elementCount;
        Step().RenderImmediate();
        return std::make_pair(held, Frame());
    };
    const auto blended = scene(false);
    const uint32_t dropped = Step().GetHiddenDropCount();
    const auto cover = scene(true);
    EXPECT_EQ(blended.first, 7u);
    EXPECT_EQ(cover.first, 4u);
    EXPECT_EQ(Step().GetHiddenDropCount() - dropped, 3u);
    EXPECT_TRUE(cover.second == blended.second);

    // A small unblended quad (under an eighth of the screen) does not look.
    Vertex v[4];
    Quad(v, 2, 2, 6, 6, 1, 1, 1, 255);
    Step().AddNARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, 0);
    Quad(v, 0, 0, 20, 20, 1, 1, 1, 255);
    Step().AddNARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, 0);
    ASSERT_EQ(Step().GetNAPackCount(), 1u);
    EXPECT_EQ(Step().GetNAPack(0).elementCount, 2u);
    Step().Clear();
}

} // namespace

namespace {

// A flush draws without the depth test when the packs' order already keeps
// every overlap in submission order, and with it when some overlap would
// come out of order; either way the frame is the one every primitive drawn
// blended in order gives.
TEST_F(RenderStep, LinearPacksShowingOneTexelPerPixelDrawWithNearestFiltering)
{
    // An 8 x 8 texture of distinct texels; a pack of linearly filtered quads
    // goes nearest only when each of its quads shows one texel per pixel,
    // unmirrored, on whole pixels and texels: then each pixel is its texel.
    const uint32_t slot = NP2DSTextureCache::sInstance->GetCommonTextureID(8, 8, NPPixelFormat::kRGBA8888);
    auto* texture = static_cast<NPCommonTexture*>(NP2DSTextureCache::sInstance->GetTexture(slot));
    uint8_t texels[8 * 8 * 4];
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            uint8_t* t = texels + (y * 8 + x) * 4;
            t[0] = static_cast<uint8_t>(x * 32);
            t[1] = static_cast<uint8_t>(y * 32);
            t[2] = static_cast<uint8_t>((x ^ y) * 32);
            t[3] = 255;
        }
    texture->Upload(NPRect(0, 0, 8, 8), texels);

    // A quad: screen box, texel box (u0 > u1 mirrors).
    struct Q
    {
        float x0, y0, x1, y1, u0, v0, u1, v1;
    };
    struct Case
    {
        const char* what;
        bool blended;
        std::vector<Q> quads;
        bool nearest;
    };
    const std::vector<Case> cases = {
        {"whole texture", false, {{8, 8, 16, 16, 0, 0, 8, 8}}, true},
        {"part of it, blended", true, {{30, 20, 34, 26, 2, 1, 6, 7}}, true},
        {"two quads", true, {{0, 0, 8, 8, 0, 0, 8, 8}, {40, 40, 44, 44, 4, 4, 8, 8}}, true},
        {"scaled twice", false, {{8, 8, 24, 24, 0, 0, 8, 8}}, false},
        {"half a pixel off", false, {{8.5f, 8, 16.5f, 16, 0, 0, 8, 8}}, false},
        {"half a texel off", false, {{8, 8, 15, 16, 0.5f, 0, 7.5f, 8}}, false},
        {"mirrored", false, {{8, 8, 16, 16, 8, 0, 0, 8}}, false},
        {"one exact quad, one scaled", true, {{0, 0, 8, 8, 0, 0, 8, 8}, {20, 20, 36, 36, 0, 0, 8, 8}}, false},
    };
    for (const Case& c : cases) {
        NPRender::Clear(NPRender::kClearColor, NPColor::Black, 1.0f, 0);
        for (const Q& q : c.quads) {
            Vertex v[4];
            Quad(v, q.x0, q.y0, q.x1, q.y1, 255, 255, 255, 255);
            const float us[4] = {q.u0, q.u1, q.u0, q.u1}, vs[4] = {q.v0, q.v1, q.v1, q.v0};
            for (int i = 0; i < 4; ++i) {
                v[i].u = us[i] / 8.0f;
                v[i].v = vs[i] / 8.0f;
            }
            if (c.blended)
                Step().AddHARect(v, slot, NP2DSRenderStep::kTex, 1, 1, 2);
            else
                Step().AddNARect(v, slot, NP2DSRenderStep::kTex, 1);
        }
        const uint32_t before = Step().GetNearestPackCount();
        Step().RenderImmediate();
        EXPECT_EQ(Step().GetNearestPackCount() - before, c.nearest ? 1u : 0u) << c.what;
        if (!c.nearest)
            continue;
        for (const Q& q : c.quads)
            for (int y = static_cast<int>(q.y0); y < static_cast<int>(q.y1); ++y)
                for (int x = static_cast<int>(q.x0); x < static_cast<int>(q.x1); ++x) {
                    const int tx = static_cast<int>(q.u0) + x - static_cast<int>(q.x0);
                    const int ty = static_cast<int>(q.v0) + y - static_cast<int>(q.y0);
                    const uint8_t* t = texels + (ty * 8 + tx) * 4;
                    ASSERT_EQ(gl.PixelFromTop(x, y), RGBA(t[0], t[1], t[2], t[3]))
                        << c.what << ": pixel " << x << "," << y;
                }
    }

    // Without the depth test (a rotated control, drawn through another
    // projection) the filter stays as asked.
    Step().SetZTest(false);
    Vertex v[4];
    Quad(v, 8, 8, 16, 16, 255, 255, 255, 255);
    Step().AddNARect(v, slot, NP2DSRenderStep::kTex, 1);
    const uint32_t before = Step().GetNearestPackCount();
    Step().RenderImmediate();
    EXPECT_EQ(Step().GetNearestPackCount(), before);
    Step().SetZTest(true);
}

TEST_F(RenderStep, DepthTestOnlyWhenPackOrderWouldBreakAnOverlap)
{
    for (const OrderCase& c : kOrderCases) {
        const std::vector<uint32_t> inOrder = DrawOrderCase(c, false);
        const uint32_t depthFree = Step().GetDepthFreeFlushCount();
        const std::vector<uint32_t> given = DrawOrderCase(c, true);
        EXPECT_EQ(Step().GetDepthFreeFlushCount() - depthFree, c.depth ? 0u : 1u) << c.what;
        EXPECT_TRUE(given == inOrder) << c.what;
    }
}

// A framebuffer without a depth buffer, as the game's window.
class RenderStepNoDepth : public RenderStep
{
protected:
    RenderStepNoDepth() : RenderStep(false) {}
};

TEST_F(RenderStepNoDepth, AFlushThatWouldTestDrawsInSubmissionOrder)
{
    GLint bits = -1;
    glGetIntegerv(GL_DEPTH_BITS, &bits);
    ASSERT_EQ(bits, 0);
    for (const OrderCase& c : kOrderCases) {
        const std::vector<uint32_t> inOrder = DrawOrderCase(c, false);
        const uint32_t inOrderFlushes = Step().GetInOrderFlushCount();
        const std::vector<uint32_t> given = DrawOrderCase(c, true);
        EXPECT_EQ(Step().GetInOrderFlushCount() - inOrderFlushes, c.depth ? 1u : 0u) << c.what;
        EXPECT_TRUE(given == inOrder) << c.what;
    }
}

} // namespace
