/*
 * Checks how a sprite particle becomes a quad on screen: texture coordinates, corner order,
 * rotation, blend codes and final pixels. Most tests write a small effect file with one particle,
 * load it as a template and play an instance of it. The instance is handed over just after the
 * birth, so a test must update it once more before anything is drawn. Render then queues a quad in
 * the batcher, where it can be inspected, and RenderImmediate puts it into the frame.
 */
#include <GLES2/gl2.h>

#include "NPParticleLookMODs.h"
#include "NPParticleSpawnMODs.h"
#include "ParticleFixture.h"

namespace {
class SpriteDraw : public ParticleFixture
{
protected:
    // One particle of size 16 at the effect's position (32, 32), alive and
    // aged by 0.1 s, under `extra` keys.
    NPOwned<NPParticleSFX> OneParticle(const std::string& extra)
    {
        const std::string path =
            Effect("one.particle",
                   Source("<SpawnRate>0</SpawnRate><MinExtraBrust>1</MinExtraBrust><MaxExtraBrust>1</MaxExtraBrust>" +
                          Mod("NPParticleSeedLifetimeMOD", NPParticleSeedLifetimeMOD::kTypeHash,
                              "<MinBaseLifetime>10</MinBaseLifetime><MaxBaseLifetime>10</MaxBaseLifetime>") +
                          Mod("NPParticleUniformSeedSizeMOD", NPParticleUniformSeedSizeMOD::kTypeHash,
                              "<MinBaseSize>16</MinBaseSize><MaxBaseSize>16</MaxBaseSize>") +
                          extra));
        // Kept in the fixture so that the template outlives the instance made from it. Another
        // call replaces it, so the tests that loop let each instance go out of scope first.
        template_ = NPMakeOwned<NPParticleSFX>();
        EXPECT_TRUE(template_->LoadFromXML(path));
        NPOwned<NPParticleSFX> effect = template_->CreateInstance();
        EXPECT_NE(effect, nullptr);
        // An ASSERT cannot be used in a function that returns a value, so a null instance is
        // passed on and the callers check for it.
        if (!effect)
            return effect;
        // Placed before the first update, because that is when the particle is born.
        effect->GetLocalTransform().translation = NPVector3(32.0f, 32.0f, 0.0f);
        effect->MarkTransformChanged();
        effect->Active();
        effect->Update(0.1f); // step 0: the burst is born with age 0
        return effect;
    }

    NPOwned<NPParticleSFX> template_;
};

TEST_F(SpriteDraw, TileFiveOfFourByTwoStartsAtAQuarterAndAHalf)
{
    NPParticleSpriteSRC source;
    source.TilingU = 4.0f;
    source.TilingV = 2.0f;
    NPSpriteParticle p = NewParticle();
    // Five divided by four columns is row 1, column 1, which gives the offset (1/4, 1/2); each
    // tile covers a quarter by a half of the texture.
    p.mTileIndex = 5.0f;
    NPVector2 scale, offset;
    source.ComputeTexMatrix(scale, offset, &p);
    EXPECT_EQ(offset, NPVector2(0.25f, 0.5f));
    EXPECT_EQ(scale, NPVector2(0.25f, 0.5f));
    // A scroll offset other than zero takes over from the tile: the whole texture is used at scale
    // 1 and tile 5 no longer counts.
    p.mUVOffset = NPVector2(0.0f, 0.3f);
    source.ComputeTexMatrix(scale, offset, &p);
    EXPECT_EQ(offset, NPVector2(0.0f, 0.3f));
    EXPECT_EQ(scale, NPVector2(1.0f, 1.0f));
}

TEST_F(SpriteDraw, NewbornParticlesAreNotDrawn)
{
    NPOwned<NPParticleSFX> effect = OneParticle("");
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(effect->GetSources()[0]->GetLiveCount(), 1u);
    effect->Render();
    // The particle is alive but still has age 0, so it adds nothing to the batcher until a step
    // has aged it.
    EXPECT_EQ(Step().GetHAPackCount(), 0u);
    effect->Update(0.1f);
    effect->Render();
    EXPECT_EQ(Step().GetHAPackCount(), 1u);
}

TEST_F(SpriteDraw, QuadCornersGoInOrderZeroTwoOneThree)
{
    NPOwned<NPParticleSFX> effect = OneParticle("");
    ASSERT_NE(effect, nullptr);
    effect->Update(0.1f);
    effect->Render();
    ASSERT_EQ(Step().GetHAPackCount(), 1u);
    const NP2DSRenderStep::Pack& pack = Step().GetHAPack(0);
    // Modulated by opaque white, which changes no texel: the batcher draws
    // it with the plain texture program.
    EXPECT_EQ(pack.program, static_cast<uint32_t>(NP2DSRenderStep::kTex));
    EXPECT_EQ(pack.filter, 1u);
    EXPECT_EQ(pack.elementCount, 1u);
    // The order 0, 2, 1, 3 is what the arrays below spell out. Half the size of 16 is 8, so the
    // corners lie at 24 and 40. Here y runs downwards and v with it: the lower edge at y = 40 has
    // v = 1.
    const NP2DSRenderStep::Vertex* v = pack.elements[0];
    // Corners 0 (-8, +8), 2 (+8, -8), 1 (-8, -8), 3 (+8, +8) around (32, 32).
    const float xs[4] = {24, 40, 24, 40}, ys[4] = {40, 24, 24, 40};
    const float us[4] = {0, 1, 0, 1}, vs[4] = {1, 0, 0, 1};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_FLOAT_EQ(v[k].x, xs[k]);
        EXPECT_FLOAT_EQ(v[k].y, ys[k]);
        EXPECT_FLOAT_EQ(v[k].u, us[k]);
        EXPECT_FLOAT_EQ(v[k].v, vs[k]);
        EXPECT_EQ(v[k].r, 255);
        EXPECT_EQ(v[k].a, 255);
    }
}

TEST_F(SpriteDraw, NegativeAnglesUseTheNegatedSineTable)
{
    NPOwned<NPParticleSFX> effect =
        OneParticle(Mod("NPParticleSeedRotation2DMOD", NPParticleSeedRotation2DMOD::kTypeHash,
                        "<MinInitSpin>-30</MinInitSpin><MaxInitSpin>-30</MaxInitSpin>"));
    ASSERT_NE(effect, nullptr);
    effect->Update(0.1f);
    effect->Render();
    ASSERT_EQ(Step().GetHAPackCount(), 1u);
    const NP2DSRenderStep::Vertex* v = Step().GetHAPack(0).elements[0];
    // Entry 60 stands for 30 degrees, so the tables hold two entries per degree. They are read
    // with the size of the angle; the sine takes the minus sign, while the cosine is the same for
    // both signs.
    const float sine = -NPMathWrap::mSinLUT[60], cosine = NPMathWrap::mCosLUT[60];
    // Corner 0 of the 16-unit quad is (-8, 8).
    EXPECT_FLOAT_EQ(v[0].x, 32.0f + (-8.0f * cosine - 8.0f * sine));
    // The usual rotation, x cos - y sin and x sin + y cos, for the corner (-8, 8), moved to the
    // centre at 32.
    EXPECT_FLOAT_EQ(v[0].y, 32.0f + (-8.0f * sine + 8.0f * cosine));
}

TEST_F(SpriteDraw, BlendModesPickTheirBatcherCodes)
{
    // One row per BlendMode value, with the source code first and the destination code second.
    const uint32_t codes[4][2] = {{3, 1}, {3, 10}, {1, 8}, {1, 2}};
    for (uint32_t mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(mode);
        NPOwned<NPParticleSFX> effect = OneParticle("<BlendMode>" + std::to_string(mode) + "</BlendMode>");
        ASSERT_NE(effect, nullptr);
        effect->Update(0.1f);
        effect->Render();
        ASSERT_EQ(Step().GetHAPackCount(), 1u);
        EXPECT_EQ(Step().GetHAPack(0).srcABM, codes[mode][0]);
        EXPECT_EQ(Step().GetHAPack(0).dstABM, codes[mode][1]);
        // Empties the batcher, so that the next mode again finds exactly one pack at index 0.
        Step().Clear();
    }
}

TEST_F(SpriteDraw, AdditiveBrightensTheFrameAndOpaqueReplacesIt)
{
    // A half-transparent blue particle over a dark grey frame.
    const std::string blue = Mod("NPParticleFixedColorMOD", NPParticleFixedColorMOD::kTypeHash,
                                 "<BaseColorA>0.5</BaseColorA><BaseColorR>0</BaseColorR><BaseColorG>0</BaseColorG>");
    struct Case
    {
        uint32_t mode;
        // True if the frame's own red must survive under a particle that has no red itself.
        bool keepsRed;
    };
    for (const Case c : {Case{0, true}, Case{3, false}}) {
        SCOPED_TRACE(c.mode);
        glClearColor(0.25f, 0.25f, 0.25f, 1.0f);
        // Each case needs a new background, since the previous one has drawn over the centre. A
        // quarter of 255 is about 64, the value expected below.
        glClear(GL_COLOR_BUFFER_BIT);
        NPOwned<NPParticleSFX> effect = OneParticle("<BlendMode>" + std::to_string(c.mode) + "</BlendMode>" + blue);
        ASSERT_NE(effect, nullptr);
        effect->Update(0.1f);
        effect->Render();
        // Render alone only queues the quad; the pixels change here.
        Step().RenderImmediate();
        const uint32_t centre = gl.PixelFromTop(32, 32);
        // The pixel read back has red in its lowest byte and blue in its third, the reverse of the
        // packed particle colours, so the helpers Red and Blue would mix them up.
        const uint32_t red = centre & 0xFFu, blueByte = (centre >> 16) & 0xFFu;
        if (c.keepsRed) {
            // The particle adds nothing to red, so the grey stays. Blue gains about half of 255 on
            // top of its 64, well above the limit.
            EXPECT_NEAR(red, 64u, 2u);
            EXPECT_GT(blueByte, 100u);
        } else {
            // Nothing of the frame may shine through, although the particle is only half opaque.
            EXPECT_EQ(red, 0u);
            EXPECT_GT(blueByte, 120u);
        }
        EXPECT_EQ(gl.PixelFromTop(2, 2) & 0xFFu, 64u) << "outside the quad the frame is untouched";
    }
}
} // namespace
