#include "BatcherFixture.h"

#include <string>
#include <vector>

#include "NPCamera.h"
#include "NPCommonTexture.h"
#include "NPConfig.h"
#include "NPGL.h"
#include "NPImageLoader.h"
#include "NPMathWrap.h"
#include "TempDir.h"

namespace {

using Vertex = NP2DSRenderPool::Vertex;

class RenderUtil : public BatcherFixture
{
protected:
    void TearDown() override
    {
        NPConfig::mGlobalCoef = 0;
        NP2DSRenderUtil::SetCliped(false);
        NP2DSRenderUtil::SetRenderPool(nullptr);
        BatcherFixture::TearDown();
    }

    // A 64 x 32 blank texture in the cache; images address it in pixels.
    uint32_t CommonTexture()
    {
        return NP2DSTextureCache::sInstance->GetCommonTextureID(64, 32, NPPixelFormat::kRGBA8888);
    }

    static NPMatrix4x4 Translate(float x, float y)
    {
        NPMatrix4x4 m = NPMatrix4x4::Identity;
        m.m[12] = x;
        m.m[13] = y;
        return m;
    }

    const Vertex* OnlyQuad()
    {
        const uint16_t packs = Step().GetNAPackCount() + Step().GetHAPackCount();
        EXPECT_EQ(packs, 1);
        const auto& pack = Step().GetNAPackCount() ? Step().GetNAPack(0) : Step().GetHAPack(0);
        EXPECT_EQ(pack.elementCount, 1u);
        return pack.elements[0];
    }
};

TEST_F(RenderUtil, ImageQuadCornersAndTextureCoordinates)
{
    NP2DSRenderUtil::ImageArea image;
    image.srcX = 16;
    image.srcY = 8;
    image.srcW = 32;
    image.srcH = 16;
    image.textureId = CommonTexture();
    image.alphaBlend = false;
    NP2DSRenderUtil::DrawImage(image, Translate(5, 6), NPColor(1, 0.5f, 0, 1), 1, 1, 0, 0);
    const Vertex* v = OnlyQuad();
    EXPECT_EQ(Step().GetNAPackCount(), 1u);
    EXPECT_EQ(Step().GetNAPack(0).texture, image.textureId);
    // Corners: top-left, bottom-right, bottom-left, top-right.
    EXPECT_EQ(v[0].x, 5.0f);
    EXPECT_EQ(v[1].x, 37.0f);
    EXPECT_EQ(v[1].y, 22.0f);
    EXPECT_EQ(v[2].y, 22.0f);
    EXPECT_EQ(v[3].x, 37.0f);
    EXPECT_EQ(v[0].u, 0.25f);
    EXPECT_EQ(v[0].v, 0.25f);
    EXPECT_EQ(v[1].u, 0.75f);
    EXPECT_EQ(v[1].v, 0.75f);
    EXPECT_EQ(v[2].u, 0.25f);
    EXPECT_EQ(v[3].v, 0.25f);
    EXPECT_EQ(v[0].g, 127); // 0.5 x 255 truncated
    EXPECT_EQ(v[0].a, 255);
    Step().Clear();

    image.alphaBlend = true;
    NP2DSRenderUtil::DrawImage(image, Translate(5, 6), NPColor::White, 1, 1, 4, 5);
    EXPECT_EQ(Step().GetHAPackCount(), 1u);
    EXPECT_EQ(Step().GetHAPack(0).srcABM, 4u);
    Step().Clear();

    image.textureId = NP2DSRenderUtil::kNoTexture; // own slot -1: not drawn
    NP2DSRenderUtil::DrawImage(image, Translate(5, 6), NPColor::White, 1, 1, 0, 0);
    EXPECT_EQ(Step().GetVertexCount(), 0u);
}

TEST_F(RenderUtil, OffScreenQuadsAreSkippedByTheirFirstThreeCorners)
{
    NP2DSRenderUtil::ImageArea image;
    image.srcW = 10;
    image.srcH = 10;
    image.textureId = CommonTexture();
    NP2DSRenderUtil::DrawImage(image, Translate(-11, 0), NPColor::White, 0, 0, 0, 0);
    EXPECT_EQ(Step().GetVertexCount(), 0u);
    // Only the fourth corner (top-right) reaches in: a rotation of -90
    // degrees puts the quad to the left with corner 3 at x >= 0.
    NPMatrix4x4 m = NPMatrix4x4::Identity;
    m.m[0] = 0;
    m.m[1] = 1;
    m.m[4] = -1;
    m.m[5] = 0;
    m.m[12] = -0.5f;
    m.m[13] = 20;
    // (0,0)->(-0.5,20); (10,10)->(-10.5,30); (0,10)->(-10.5,20); (10,0)->(-0.5,30)
    NP2DSRenderUtil::DrawImage(image, m, NPColor::White, 0, 0, 0, 0);
    EXPECT_EQ(Step().GetVertexCount(), 0u);
    // Moving the camera brings the first quad into view.
    NPRender::GetCamera()->GetLocalTransform().translation = NPVector3(-20, 0, 0);
    NPRender::GetCamera()->GetLocalTransform().dirty = true;
    NPRender::GetCamera()->Update(0.0f);
    NP2DSRenderUtil::DrawImage(image, Translate(-11, 0), NPColor::White, 0, 0, 0, 0);
    EXPECT_EQ(Step().GetVertexCount(), 4u);
    NPRender::GetCamera()->GetLocalTransform().translation = NPVector3(0, 0, 0);
    NPRender::GetCamera()->GetLocalTransform().dirty = true;
    NPRender::GetCamera()->Update(0.0f);
    Step().Clear();
}

TEST_F(RenderUtil, ClippingCutsTheQuadAndItsSourceRectangle)
{
    NP2DSRenderUtil::ImageArea image;
    image.srcX = 0;
    image.srcY = 0;
    image.srcW = 32;
    image.srcH = 16;
    image.textureId = CommonTexture();
    image.alphaBlend = false;
    NP2DSRenderUtil::SetCliped(true);
    NP2DSRenderUtil::SetClipRT(NPRect(0, 0, 26, 64)); // cuts the right half at x 26
    NPMatrix4x4 m = Translate(10, 0);
    m.m[0] = 1; // unrotated, unscaled
    NP2DSRenderUtil::DrawImage(image, m, NPColor::White, 0, 0, 0, 0);
    const Vertex* v = OnlyQuad();
    EXPECT_EQ(v[1].x, 26.0f);
    EXPECT_EQ(v[3].x, 26.0f);
    EXPECT_EQ(v[0].u, 0.0f);
    EXPECT_EQ(v[1].u, 16.0f / 64.0f); // the left half of the source
    EXPECT_EQ(v[3].u, 16.0f / 64.0f);
    Step().Clear();

    // A clip that leaves no width drops the quad.
    NP2DSRenderUtil::SetClipRT(NPRect(0, 0, 10, 64));
    NP2DSRenderUtil::DrawImage(image, m, NPColor::White, 0, 0, 0, 0);
    EXPECT_EQ(Step().GetVertexCount(), 0u);
    NP2DSRenderUtil::DrawRect(NPVector2(12, 0), NPVector2(20, 5), NPMatrix4x4::Identity, NPColor::White);
    EXPECT_EQ(Step().GetVertexCount(), 0u);
}

TEST_F(RenderUtil, GlobalCoefficientHalvesFileTexturesOnly)
{
    TempDir dir;
    dir.WriteFile("t.xzd", [] {
        std::string f;
        const uint32_t header[8] = {0x20534444, 65537, 0, 4, 4, 4, 0, 0};
        f.assign(reinterpret_cast<const char*>(header), sizeof header);
        f.append(64, '\x7F');
        return f;
    }());
    NPConfig::mGlobalCoef = 2;
    const uint32_t fileSlot = NP2DSTextureCache::sInstance->GetTextureID(dir.Path() + "/", "t.xzd", true, false);
    NPTexture* texture = NP2DSTextureCache::sInstance->GetTexture(fileSlot);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetWidth(), 2u);
    NP2DSRenderUtil::ImageArea image;
    image.srcW = 4;
    image.srcH = 4;
    image.textureId = fileSlot;
    image.alphaBlend = false;
    NP2DSRenderUtil::DrawImage(image, Translate(0, 0), NPColor::White, 0, 0, 0, 0);
    EXPECT_EQ(OnlyQuad()[1].u, 1.0f); // 4 / 2 x 1/2
    Step().Clear();

    image.textureId = CommonTexture(); // 64 wide, dynamic: not halved
    NP2DSRenderUtil::DrawImage(image, Translate(0, 0), NPColor::White, 0, 0, 0, 0);
    EXPECT_EQ(OnlyQuad()[1].u, 4.0f / 64.0f);
    Step().Clear();

    const NPVector2 corners[4] = {{0, 0}, {4, 4}, {0, 4}, {4, 0}};
    image.textureId = fileSlot;
    NP2DSRenderUtil::DrawMorph(image, corners, Translate(0, 0), NPColor::White, 0, 0, 0, 0);
    EXPECT_EQ(OnlyQuad()[1].u, 2.0f); // morphs are never halved
    Step().Clear();
}

TEST_F(RenderUtil, UnloadedTextureMarksThePoolInvalid)
{
    TempDir dir;
    dir.WriteFile("a.bmp", "BM not really");
    const uint32_t slot = NP2DSTextureCache::sInstance->GetTextureID(dir.Path() + "/", "a.bmp", true, false);
    NP2DSRenderPool pool;
    NP2DSRenderUtil::SetRenderPool(&pool);
    NP2DSRenderUtil::ImageArea image;
    image.srcW = 4;
    image.srcH = 4;
    image.textureId = slot;
    NP2DSRenderUtil::DrawImage(image, Translate(0, 0), NPColor::White, 0, 0, 0, 0);
    EXPECT_TRUE(pool.WasInvalid());
    EXPECT_TRUE(pool.GetElements().empty());

    // While a pool is set, draws are recorded there and not batched.
    NP2DSRenderUtil::DrawRect(NPVector2(0, 0), NPVector2(4, 4), NPMatrix4x4::Identity, NPColor(1, 1, 1, 0.5f));
    NP2DSRenderUtil::SetRenderPool(nullptr);
    ASSERT_EQ(pool.GetElements().size(), 1u);
    EXPECT_EQ(pool.GetElements()[0]->type, NP2DSRenderPool::kHARect);
    EXPECT_EQ(pool.GetElements()[0]->program, 4u);
    EXPECT_EQ(pool.GetElements()[0]->texture, NP2DSRenderUtil::kNoTexture);
    EXPECT_EQ(Step().GetVertexCount(), 0u);
}

TEST_F(RenderUtil, OpaqueColoursGoUnblended)
{
    const struct
    {
        float alpha;
        bool blended;
    } cases[] = {{1.0f, false}, {0.999f, true}, {0.0f, true}};
    const NPVector2 tri[3] = {{0, 0}, {10, 0}, {0, 10}};
    for (const auto& c : cases) {
        NP2DSRenderUtil::DrawRect(NPVector2(0, 0), NPVector2(10, 10), NPMatrix4x4::Identity, NPColor(1, 1, 1, c.alpha));
        NP2DSRenderUtil::DrawPoly(tri, NPMatrix4x4::Identity, NPColor(1, 1, 1, c.alpha));
        EXPECT_EQ(Step().GetHAPackCount() != 0, c.blended) << c.alpha;
        EXPECT_EQ(Step().GetNAPackCount() != 0, !c.blended) << c.alpha;
        Step().Clear();
    }
    NP2DSRenderUtil::DrawPoly(nullptr, NPMatrix4x4::Identity, NPColor::White);
    EXPECT_EQ(Step().GetVertexCount(), 0u);
}

TEST_F(RenderUtil, ColourChannelsAreClampedBytes)
{
    Vertex v;
    NP2DSRenderUtil::PackColor(NPColor(2.0f, -1.0f, 0.999f, 0.5f), v);
    EXPECT_EQ(v.r, 255);
    EXPECT_EQ(v.g, 0);
    EXPECT_EQ(v.b, 254);
    EXPECT_EQ(v.a, 127);
}

TEST_F(RenderUtil, NineSliceLayout)
{
    // Render height 64: s = 0.1. Slices 20 x 10 everywhere; target 0..100.
    bool present[9];
    NPVector2 sizes[9];
    for (int i = 0; i < 9; ++i) {
        present[i] = true;
        sizes[i] = NPVector2(20, 10);
    }
    NP2DSRenderUtil::StrenchPart parts[9];
    int order[9];
    NP2DSRenderUtil::LayoutStrench(present, sizes, NPRect(0, 0, 100, 50), parts, order);
    EXPECT_EQ(std::vector<int>(order, order + 9), (std::vector<int>{0, 2, 6, 8, 3, 5, 1, 7, 4}));
    // Borders: trunc(0.1 x 20) = 2 wide, trunc(0.1 x 10) = 1 high.
    const NP2DSRenderUtil::StrenchPart& br = parts[3]; // slice 8
    EXPECT_EQ(br.tx, 98.0f);
    EXPECT_EQ(br.ty, 49.0f);
    EXPECT_FLOAT_EQ(br.sx, 0.1f);
    const NP2DSRenderUtil::StrenchPart& centre = parts[8];
    EXPECT_EQ(centre.tx, 2.0f);
    EXPECT_EQ(centre.ty, 1.0f);
    EXPECT_FLOAT_EQ(centre.sx, 96.0f / 20.0f);
    EXPECT_FLOAT_EQ(centre.sy, 48.0f / 10.0f);

    // A target no larger than its borders gives middle scales of 0; a
    // missing slice has no border and is marked absent.
    present[5] = false;
    NP2DSRenderUtil::LayoutStrench(present, sizes, NPRect(0, 0, 2, 2), parts, order);
    EXPECT_FALSE(parts[5].present); // slice 5
    EXPECT_EQ(parts[6].sx, 0.0f);   // slice 1: (2 - 2 - 0 - 0) / 20
    EXPECT_EQ(parts[1].tx, 2.0f);   // slice 2 at R - rw with rw = 0
}

TEST_F(RenderUtil, DrawnImageReachesTheFramebuffer)
{
    const uint32_t slot = CommonTexture();
    auto* texture = static_cast<NPCommonTexture*>(NP2DSTextureCache::sInstance->GetTexture(slot));
    std::vector<uint8_t> green(64 * 32 * 4);
    for (size_t i = 0; i < green.size(); i += 4) {
        green[i + 1] = 255;
        green[i + 3] = 255;
    }
    texture->Upload(NPRect(0, 0, 64, 32), green.data());
    NPRender::Clear(1, NPColor::Black, 1.0f, 0);
    NP2DSRenderUtil::ImageArea image;
    image.srcW = 16;
    image.srcH = 16;
    image.textureId = slot;
    image.alphaBlend = false;
    NP2DSRenderUtil::DrawImage(image, Translate(4, 4), NPColor::White, 0, 0, 0, 0);
    NP2DSRenderUtil::DrawRect(NPVector2(40, 40), NPVector2(50, 50), NPMatrix4x4::Identity, NPColor::Red);
    Step().RenderImmediate();
    EXPECT_EQ(gl.PixelFromTop(10, 10), RGBA(0, 255, 0, 255));
    EXPECT_EQ(gl.PixelFromTop(45, 45), RGBA(255, 0, 0, 255));
    EXPECT_EQ(gl.PixelFromTop(30, 30), RGBA(0, 0, 0, 255));
}

// A 16 x 4 file picture: its left 8 columns opaque, its right 8 half
// transparent.
uint32_t HalfOpaqueFileTexture(TempDir& dir)
{
    std::string file;
    const uint32_t header[8] = {0x20534444, 65537, 0, 4, 16, 4, 0, 0}; // RGBA, 16 x 4
    file.assign(reinterpret_cast<const char*>(header), sizeof header);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x)
            file += std::string(3, '\x40') + (x < 8 ? '\xFF' : '\x80');
    dir.WriteFile("half.xzd", file);
    return NP2DSTextureCache::sInstance->GetTextureID(dir.Path() + "/", "half.xzd", true, false);
}

TEST_F(RenderUtil, ImagesOverOpaqueTexelsGoUnblendedWhenBlendingCouldChangeNothing)
{
    TempDir dir;
    const uint32_t slot = HalfOpaqueFileTexture(dir);
    ASSERT_NE(NP2DSTextureCache::sInstance->GetTexture(slot), nullptr);
    const struct
    {
        const char* what;
        float srcX;
        float srcW;
        float alpha;
        uint32_t filter;
        uint32_t srcABM;
        uint32_t dstABM;
        bool blended;
    } cases[] = {
        {"opaque texels, nearest", 0, 8, 1.0f, 0, 0, 0, false},
        {"opaque texels, source factor one", 2, 4, 1.0f, 0, 1, 0, false},
        {"opaque texels, linear: the edges sample their neighbours", 0, 8, 1.0f, 1, 0, 0, true},
        {"opaque texels, linear, at the picture's edge", 0, 6, 1.0f, 1, 0, 0, true},
        {"translucent texels", 8, 8, 1.0f, 0, 0, 0, true},
        {"straddling both", 4, 8, 1.0f, 0, 0, 0, true},
        {"translucent colour", 0, 8, 0.5f, 0, 0, 0, true},
        {"additive blend", 0, 8, 1.0f, 0, 1, 1, true},
    };
    for (const auto& c : cases) {
        NP2DSRenderUtil::ImageArea image;
        image.srcX = c.srcX;
        image.srcW = c.srcW;
        image.srcH = 4;
        image.textureId = slot;
        NP2DSRenderUtil::DrawImage(image, Translate(0, 0), NPColor(1, 1, 1, c.alpha), 1, c.filter, c.srcABM,
                                   c.dstABM);
        EXPECT_EQ(Step().GetHAPackCount(), c.blended ? 1u : 0u) << c.what;
        EXPECT_EQ(Step().GetNAPackCount(), c.blended ? 0u : 1u) << c.what;
        Step().Clear();
    }
    // An image its file marks unblended stays so.
    NP2DSRenderUtil::ImageArea image;
    image.srcX = 8;
    image.srcW = 8;
    image.srcH = 4;
    image.textureId = slot;
    image.alphaBlend = false;
    NP2DSRenderUtil::DrawImage(image, Translate(0, 0), NPColor::White, 1, 0, 0, 0);
    EXPECT_EQ(Step().GetNAPackCount(), 1u);
}

} // namespace

namespace {

// A 64 x 64 RGBA file picture, loaded as the texture cache loads an atlas:
// varied colours where shown(x, y) holds, with the alpha alpha(x, y) gives,
// transparent black elsewhere.
template <typename Shown, typename Alpha>
uint32_t FilePicture(TempDir& dir, const char* name, Shown shown, Alpha alpha)
{
    std::string file;
    const uint32_t header[8] = {0x20534444, 65537, 0, 4, 64, 64, 0, 0}; // RGBA, 64 x 64
    file.assign(reinterpret_cast<const char*>(header), sizeof header);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool in = shown(x, y);
            const char texel[4] = {static_cast<char>(in ? x * 37 + y * 11 : 0), static_cast<char>(in ? x * 5 + y * 29 : 0),
                                   static_cast<char>(in ? (x ^ y) * 9 : 0), static_cast<char>(in ? alpha(x, y) : 0)};
            file.append(texel, 4);
        }
    dir.WriteFile(name, file);
    return NP2DSTextureCache::sInstance->GetTextureID(dir.Path() + "/", name, true, false);
}

// A window that holds a picture drawn scaled up, for the ways a picture's
// quad is cut into parts that give its pixels.
class CutPictures : public BatcherFixture
{
protected:
    CutPictures() : BatcherFixture(160, 144) {}

    static NPMatrix4x4 Scaled(float scale, float x, float y)
    {
        NPMatrix4x4 m = NPMatrix4x4::Identity;
        m.m[0] = m.m[5] = scale;
        m.m[12] = x;
        m.m[13] = y;
        return m;
    }

    // A coloured square the pictures are drawn over.
    static void Under(float width = 80)
    {
        NPRender::Clear(1, NPColor(0.1f, 0.2f, 0.3f, 1.0f), 1.0f, 0);
        NP2DSRenderUtil::DrawRect(NPVector2(0, 0), NPVector2(width, 70), NPMatrix4x4::Identity,
                                  NPColor(0.9f, 0.6f, 0.1f, 1.0f));
    }

    // The frame of texels [t0, t1) (both ways) of the texture drawn as one
    // quad from (x, y), scale pixels a texel, blended as the blend codes
    // say, over the square: what drawing gave before any part of a picture
    // was cut off or went unblended.
    std::vector<uint32_t> WholeQuadFrame(uint32_t slot, float scale, float x, float y, float t0, float t1,
                                         uint32_t filter, uint32_t srcABM = 0, uint32_t dstABM = 0,
                                         float underWidth = 80)
    {
        Under(underWidth);
        Vertex v[4];
        const float x1 = x + (t1 - t0) * scale, y1 = y + (t1 - t0) * scale;
        Quad(v, x, y, x1, y1, 255, 255, 255, 255);
        for (Vertex& vertex : v) {
            vertex.u = (vertex.x == x ? t0 : t1) / 64.0f;
            vertex.v = (vertex.y == y ? t0 : t1) / 64.0f;
        }
        Step().AddHARect(v, slot, 0, filter, srcABM, dstABM);
        Step().RenderImmediate();
        return Frame();
    }
};

// A picture's opaque middle drawn apart.
class OpaqueMiddle : public CutPictures
{
protected:

    // A 64 x 64 file picture as an atlas holds one: a 2-pixel transparent
    // border around an opaque picture of varied colours.
    static uint32_t BorderedFileTexture(TempDir& dir)
    {
        return FilePicture(
            dir, "bordered.xzd", [](int x, int y) { return x >= 2 && x < 62 && y >= 2 && y < 62; },
            [](int, int) { return 255; });
    }

};

// A picture scaled up over a coloured square: drawn as an unblended middle
// and four blended edges, it gives the pixels of the whole quad drawn
// blended, with either filter and at whole or fractional scales. The middle
// is found from the centre: inside an atlas picture's transparent border,
// and inside the translucent band of a picture with soft edges and a shadow
// (a tile's plate).
TEST_F(OpaqueMiddle, PictureOpaqueInsideDrawsItsMiddleUnblendedWithTheSamePixels)
{
    TempDir dir;
    const uint32_t slot = BorderedFileTexture(dir);
    const uint32_t banded = FilePicture(
        dir, "banded.xzd", [](int x, int y) { return x >= 2 && x < 62 && y >= 2 && y < 62; },
        [](int x, int y) { return x >= 10 && x < 54 && y >= 10 && y < 54 ? 255 : 120; });
    ASSERT_NE(NP2DSTextureCache::sInstance->GetTexture(slot), nullptr);
    ASSERT_NE(NP2DSTextureCache::sInstance->GetTexture(banded), nullptr);
    const struct
    {
        bool banded;
        float scale;
        float x;
        float y;
        uint32_t filter;
        bool split;
    } cases[] = {{false, 2.0f, 7, 5, 1, true},         {false, 2.0f, 7, 5, 0, true},
                 {false, 1.5f, 10.5f, 6.25f, 1, true}, {false, 2.25f, 3, 1, 1, true},
                 {true, 2.0f, 7, 5, 1, true},          {true, 2.0f, 7, 5, 0, true},
                 {true, 1.5f, 10.5f, 6.25f, 1, true},
                 {true, 1.0f, 8, 8, 1, false}}; // at its size the middle is under 32 pixels
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.banded ? "banded" : "bordered") << ", scale " << c.scale << " filter "
                                        << c.filter);
        // The bordered picture is shown without its border, as an atlas cuts it.
        const float t0 = c.banded ? 0.0f : 2.0f, t1 = c.banded ? 64.0f : 62.0f;
        NP2DSRenderUtil::ImageArea image;
        image.srcX = image.srcY = t0;
        image.srcW = image.srcH = t1 - t0;
        image.textureId = c.banded ? banded : slot;

        Under();
        NP2DSRenderUtil::DrawImage(image, Scaled(c.scale, c.x, c.y), NPColor::White, 0, c.filter, 0, 0);
        ASSERT_EQ(Step().GetNAPackCount(), c.split ? 2u : 1u); // the square, and the middle when split
        ASSERT_EQ(Step().GetHAPackCount(), 1u);
        EXPECT_EQ(Step().GetHAPack(0).elementCount, c.split ? 4u : 1u);
        Step().RenderImmediate();
        const std::vector<uint32_t> drawn = Frame();
        EXPECT_TRUE(WholeQuadFrame(image.textureId, c.scale, c.x, c.y, t0, t1, c.filter) == drawn);
    }

    // Small on screen, translucent, or mirrored, it stays one blended quad.
    const struct
    {
        const char* what;
        float scale;
        float alpha;
    } whole[] = {{"middle under 32 pixels", 0.5f, 1.0f}, {"translucent colour", 2.0f, 0.5f}, {"mirrored", -2.0f, 1.0f}};
    for (const auto& c : whole) {
        NPMatrix4x4 m = NPMatrix4x4::Identity;
        m.m[0] = c.scale;
        m.m[5] = 2.0f;
        m.m[12] = c.scale < 0 ? 150.0f : 0.0f;
        NP2DSRenderUtil::ImageArea image;
        image.srcX = image.srcY = 2;
        image.srcW = image.srcH = 60;
        image.textureId = slot;
        NP2DSRenderUtil::DrawImage(image, m, NPColor(1, 1, 1, c.alpha), 0, 1, 0, 0);
        EXPECT_EQ(Step().GetNAPackCount(), 0u) << c.what;
        ASSERT_EQ(Step().GetHAPackCount(), 1u) << c.what;
        EXPECT_EQ(Step().GetHAPack(0).elementCount, 1u) << c.what;
        Step().Clear();
    }
}

} // namespace

namespace {

// An opaque piece drawn over a held translucent one (a bar over its track, a
// box on a panel) goes blended, in order, when blending it writes the same
// pixels: the flush then needs no depth test, and the frame is the one
// drawing each piece at once in turn gives. One the file marks unblended,
// or one beside the translucent piece, stays unblended.
TEST_F(OpaqueMiddle, OpaquePieceOverAHeldTranslucentOneGoesBlendedWithTheSamePixels)
{
    TempDir dir;
    const uint32_t slot = BorderedFileTexture(dir);
    ASSERT_NE(NP2DSTextureCache::sInstance->GetTexture(slot), nullptr);
    enum Piece
    {
        kBox,     // an untextured opaque rectangle
        kPicture, // the bordered picture at twice its size: its opaque middle
        kMarked,  // the picture's middle, its file marking it unblended
    };
    const struct
    {
        const char* what;
        Piece piece;
        float x;
        bool blended; // the piece goes blended
        bool depthFree;
    } cases[] = {
        {"box over the panel", kBox, 20, true, true},
        {"box beside the panel", kBox, 110, false, true},
        {"picture over the panel", kPicture, 10, true, true},
        {"marked unblended, over the panel", kMarked, 20, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto draw = [&](bool flushEach) {
            auto flush = [&] {
                if (flushEach)
                    Step().RenderImmediate();
            };
            NPRender::Clear(1, NPColor(0.1f, 0.2f, 0.3f, 1.0f), 1.0f, 0);
            NP2DSRenderUtil::DrawRect(NPVector2(0, 0), NPVector2(160, 144), NPMatrix4x4::Identity,
                                      NPColor(0.9f, 0.6f, 0.1f, 1.0f));
            flush();
            NP2DSRenderUtil::DrawRect(NPVector2(4, 4), NPVector2(100, 100), NPMatrix4x4::Identity,
                                      NPColor(0.2f, 0.3f, 0.9f, 0.5f));
            flush();
            NP2DSRenderUtil::ImageArea image;
            image.srcX = image.srcY = c.piece == kPicture ? 2.0f : 4.0f;
            image.srcW = image.srcH = c.piece == kPicture ? 60.0f : 40.0f;
            image.textureId = slot;
            image.alphaBlend = c.piece != kMarked;
            NPMatrix4x4 m = NPMatrix4x4::Identity;
            m.m[12] = c.x;
            m.m[13] = 10;
            if (c.piece == kBox) {
                NP2DSRenderUtil::DrawRect(NPVector2(0, 0), NPVector2(40, 30), m, NPColor(0.3f, 0.8f, 0.4f, 1.0f));
            } else {
                if (c.piece == kPicture)
                    m.m[0] = m.m[5] = 2.0f;
                NP2DSRenderUtil::DrawImage(image, m, NPColor::White, 0, 0, 0, 0);
            }
            flush();
        };
        draw(true);
        const std::vector<uint32_t> inTurn = Frame();

        draw(false);
        uint32_t unblended = 0; // the ground, and the piece unless it went blended
        for (int i = 0; i < Step().GetNAPackCount(); ++i)
            unblended += Step().GetNAPack(i).elementCount;
        EXPECT_EQ(unblended, c.blended ? 1u : 2u);
        const uint32_t depthFree = Step().GetDepthFreeFlushCount();
        Step().RenderImmediate();
        EXPECT_EQ(Step().GetDepthFreeFlushCount() - depthFree, c.depthFree ? 1u : 0u);
        EXPECT_TRUE(Frame() == inTurn);
    }
}

} // namespace

namespace {

// A picture's transparent parts left undrawn.
class ClearMargins : public CutPictures
{
protected:

    // A 64 x 64 file picture as an atlas holds a small one: transparent but
    // for columns 17..46 and rows 24..39, of varied colours and alphas.
    static uint32_t MarginedFileTexture(TempDir& dir)
    {
        return FilePicture(
            dir, "margined.xzd", [](int x, int y) { return x >= 17 && x < 47 && y >= 24 && y < 40; },
            [](int x, int y) { return 40 + (x * 7 + y * 3) % 200; });
    }

    static void Under() { CutPictures::Under(90); }
};

// Drawn blended, a picture's transparent parts are left out where the blend
// writes nothing for a clear texel: its margins are cut off, and a rim (a
// tile's gloss, a frame) goes as the four strips around its transparent
// inside. The pixels stay those of the whole quad, with either filter, at
// whole and (linear filtering) fractional scales and places. Other blends,
// nearest samples that a cut could move, and a small inside keep the whole
// quad.
TEST_F(ClearMargins, TransparentPartsAreNotDrawnAndThePixelsStayTheSame)
{
    TempDir dir;
    const uint32_t margined = MarginedFileTexture(dir);
    const uint32_t rim = FilePicture(
        dir, "rim.xzd", [](int x, int y) { return !(x >= 8 && x < 56 && y >= 8 && y < 56); },
        [](int x, int y) { return 40 + (x * 7 + y * 3) % 200; });
    ASSERT_NE(NP2DSTextureCache::sInstance->GetTexture(margined), nullptr);
    ASSERT_NE(NP2DSTextureCache::sInstance->GetTexture(rim), nullptr);
    const struct
    {
        bool rim;
        float scale;
        float x;
        float y;
        uint32_t filter;
        uint32_t srcABM;
        uint32_t dstABM;
        bool cut;
    } cases[] = {
        // Alpha, one minus alpha.
        {false, 1.0f, 8, 8, 0, 0, 0, true},
        {false, 1.0f, 8, 8, 1, 0, 0, true},
        {false, 2.0f, 7, 5, 1, 0, 0, true},
        {false, 1.5f, 10.5f, 6.25f, 1, 0, 0, true},
        {true, 1.0f, 8, 8, 0, 0, 0, true},
        {true, 1.0f, 8, 8, 1, 0, 0, true},
        {true, 2.0f, 7, 5, 1, 0, 0, true},
        {true, 1.5f, 10.5f, 6.25f, 1, 0, 0, true},
        // Nearest: only at whole pixels a texel, where no sample falls on a
        // texel's edge.
        {false, 2.0f, 7, 5, 0, 0, 0, true},
        {false, 2.25f, 3, 1, 0, 0, 0, false},
        {false, 1.0f, 8.5f, 8, 0, 0, 0, false},
        {true, 2.0f, 7, 5, 0, 0, 0, true},
        {true, 2.25f, 3, 1, 0, 0, 0, false},
        // An inside of 12 pixels.
        {true, 0.25f, 8, 8, 1, 0, 0, false},
        // Alpha, one: adds.
        {false, 2.0f, 3, 1, 1, 0, 1, true},
        // One, one minus alpha: the colour of a clear texel counts.
        {false, 1.0f, 8, 8, 0, 1, 0, false},
        {true, 1.0f, 8, 8, 0, 1, 0, false},
        // One, one.
        {false, 1.0f, 8, 8, 0, 1, 1, false},
        // Alpha, zero: clears what lies under.
        {false, 1.0f, 8, 8, 0, 0, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.rim ? "rim" : "margins") << ", scale " << c.scale << " filter "
                                        << c.filter << " blend " << c.srcABM << "/" << c.dstABM);
        const uint32_t slot = c.rim ? rim : margined;
        NP2DSRenderUtil::ImageArea image;
        image.srcW = image.srcH = 64;
        image.textureId = slot;

        Under();
        NP2DSRenderUtil::DrawImage(image, Scaled(c.scale, c.x, c.y), NPColor::White, 0, c.filter, c.srcABM,
                                   c.dstABM);
        ASSERT_EQ(Step().GetHAPackCount(), 1u);
        if (c.rim) {
            EXPECT_EQ(Step().GetHAPack(0).elementCount, c.cut ? 4u : 1u);
        } else {
            ASSERT_EQ(Step().GetHAPack(0).elementCount, 1u);
            const Vertex* q = Step().GetHAPack(0).elements[0];
            EXPECT_EQ(q[1].x - q[0].x < 64 * c.scale && q[1].y - q[0].y < 64 * c.scale, c.cut);
        }
        Step().RenderImmediate();
        const std::vector<uint32_t> drawn = Frame();
        EXPECT_TRUE(WholeQuadFrame(slot, c.scale, c.x, c.y, 0, 64, c.filter, c.srcABM, c.dstABM, 90) == drawn);
    }
}

TEST_F(ClearMargins, AWhollyTransparentPartDrawsNothingUnlessItsBlendWritesClearTexels)
{
    TempDir dir;
    const uint32_t slot = MarginedFileTexture(dir);
    ASSERT_NE(NP2DSTextureCache::sInstance->GetTexture(slot), nullptr);
    const struct
    {
        uint32_t filter;
        uint32_t srcABM;
        uint32_t dstABM;
        bool drawn;
    } cases[] = {{0, 0, 0, false}, {1, 0, 0, false}, {1, 0, 1, false}, {0, 1, 1, true}, {0, 0, 2, true}};
    for (const auto& c : cases) {
        NP2DSRenderUtil::ImageArea image;
        image.srcW = image.srcH = 16; // the top-left corner: clear
        image.textureId = slot;
        NP2DSRenderUtil::DrawImage(image, Scaled(1, 20, 20), NPColor::White, 0, c.filter, c.srcABM, c.dstABM);
        EXPECT_EQ(Step().GetHAPackCount(), c.drawn ? 1u : 0u)
            << "filter " << c.filter << " blend " << c.srcABM << "/" << c.dstABM;
        EXPECT_EQ(Step().GetNAPackCount(), 0u);
        Step().Clear();
    }
}

} // namespace
