/*
 * Checks the particle modifiers on their own, without an effect or an update loop: the factory
 * that turns a hash into an object, the round trip through XML, and the numbers that Born and Tick
 * write into a particle. The tests walk through tables, and the largest table holds one small
 * function per behaviour. Born is called for changes at birth and Tick for changes over time, with
 * acceleration gathered in the vector passed last. Fields that a case leaves alone keep their
 * class defaults, so many of the expected values pin those defaults as well.
 */
#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "NPParticleCurvedMODs.h"
#include "NPParticleLookMODs.h"
#include "NPParticleMotionMODs.h"
#include "NPParticleSpawnMODs.h"
#include "NPParticleUVMODs.h"
#include "ParticleTestUtil.h"

namespace {
// Ties a class name to its file hash; the factory, the RTTI name and GetTypeHash must all agree
// with the pair.
struct ClassCase
{
    const char* name;
    uint32_t hash;
};

// The file format's fixed hashes.
const ClassCase kClasses[] = {
    {"NPParticleCircleSpawnMOD", 2240060906u},
    {"NPParticleEllipseSpawnMod", 3208067279u},
    {"NPParticleSeedLocationMOD", 700100942u},
    {"NPParticleOrbitLocationMOD", 3572907521u},
    {"NPParticleAttractAccelMOD", 664058351u},
    {"NPParticleSeedAccelMOD", 2882393272u},
    {"NPParticleSineAccelMOD", 943680631u},
    {"NPParticleDampingAccelMOD", 4252040013u},
    {"NPParticleSeedVelocityMOD", 3142955255u},
    {"NPParticleHorizontalStopMOD", 1714021576u},
    {"NPParticleFixedColorMOD", 3241575537u},
    {"NPParticleOverLifeColorMOD", 658849179u},
    {"NPParticleSeedColorMOD", 4212273948u},
    {"NPParticleOverLifeSizeMOD", 3559610922u},
    {"NPParticleUniformOverLifeSizeMOD", 2742010744u},
    {"NPParticleSeedSizeMOD", 2411899526u},
    {"NPParticleUniformSeedSizeMOD", 332080196u},
    {"NPParticleSeedRotation2DMOD", 1630751046u},
    {"NPParticleSeedLifetimeMOD", 340216573u},
    {"NPParticleFlipbookUVMOD", 1270457221u},
    {"NPParticleScrollAnimMOD", 59051184u},
    {"NPParticleTileSubTexMOD", 1742734092u},
    {"NPParticleCurvedColorMOD", 2247798946u},
    {"NPParticleCurvedAlphaMOD", 3358199419u},
    {"NPParticleCurvedSizeMOD", 1368485167u},
    {"NPParticleCurvedUniformSizeMOD", 2246608728u},
    {"NPParticleAttractVelocityMOD", 3203324020u},
};

TEST(ModifierFactory, EveryHashMakesItsClassAndNothingElseMakesOne)
{
    // Guards the table against a lost row. A new row needs a new number here too.
    ASSERT_EQ(sizeof(kClasses) / sizeof(kClasses[0]), 27u);
    for (const ClassCase& c : kClasses) {
        SCOPED_TRACE(c.name);
        auto modifier = NPParticleMOD::CreateByTypeHash(c.hash);
        // Stops the test on a null result, since the next lines dereference the modifier.
        ASSERT_NE(modifier, nullptr);
        EXPECT_EQ(modifier->GetTypeHash(), c.hash);
        EXPECT_STREQ(modifier->GetRTTI()->GetName(), c.name);
        // Comparing against the base class itself means that a class put between the base and a
        // modifier would fail here.
        EXPECT_EQ(modifier->GetRTTI()->GetParent(), &NPParticleMOD::sRTTI);
        // Clone does not carry the name over. Setting one first makes the empty name of the clone
        // a real result and not just the default.
        modifier->Name = L"named";
        auto clone = modifier->Clone();
        EXPECT_EQ(clone->GetRTTI(), modifier->GetRTTI());
        EXPECT_TRUE(clone->Name.empty());
    }
    // 0x85849DEB is 2240060907, one above the hash of NPParticleCircleSpawnMOD, so a near miss
    // must fail just like 0 or the largest value.
    for (uint32_t other : {0u, 1u, 0x85849DEBu, 0xFFFFFFFFu})
        EXPECT_EQ(NPParticleMOD::CreateByTypeHash(other), nullptr) << other;
}

TEST(ModifierFactory, ClassesWithoutBornOrTickBindTheEmptyOne)
{
    struct Case
    {
        uint32_t hash;
        bool born, tick;
    };
    // The rows cover the three patterns: work at birth only, work per step only, and both.
    const Case cases[] = {
        {NPParticleCircleSpawnMOD::kTypeHash, true, false}, {NPParticleOrbitLocationMOD::kTypeHash, true, true},
        {NPParticleSineAccelMOD::kTypeHash, false, true},   {NPParticleFlipbookUVMOD::kTypeHash, true, true},
        {NPParticleScrollAnimMOD::kTypeHash, false, true},  {NPParticleSeedLifetimeMOD::kTypeHash, true, false},
        {NPParticleCurvedColorMOD::kTypeHash, false, true},
    };
    for (const Case& c : cases) {
        auto modifier = NPParticleMOD::CreateByTypeHash(c.hash);
        SCOPED_TRACE(modifier->GetRTTI()->GetName());
        EXPECT_EQ(modifier->HasBorn(), c.born);
        EXPECT_EQ(modifier->HasTick(), c.tick);
        // The clone must bind the same functions as its original, not fall back to the empty ones.
        EXPECT_EQ(modifier->Clone()->HasTick(), c.tick);
    }
}

TEST(ModifierFile, SavedKeysLoadBackIntoAFreshModifier)
{
    // Each modifier is saved, loaded into a fresh object and saved again, and the two texts must
    // match. A key is only put to the test if its value here differs from the default, because a
    // loader that skipped it would otherwise still give the same text.
    NPParticleCircleSpawnMOD circle;
    circle.Name = L"ring one";
    circle.CircleRadius = 25.0f;
    circle.InitialAngle = 45.0f;
    NPParticleFlipbookUVMOD flipbook;
    flipbook.Loop = false;
    flipbook.StartTile = 3;
    NPParticleTileSubTexMOD tile;
    // A negative index must keep its sign through the text form.
    tile.TileIndex = -5;
    NPParticleCurvedAlphaMOD alpha;
    // Clears the curve first, so that it holds just the one key appended below.
    alpha.CurveA.Delete();
    NPCurveControlPoint key;
    key.Mode = 1;
    key.Ret = 0.5f;
    alpha.CurveA.Append(key);
    const NPParticleMOD* mods[] = {&circle, &flipbook, &tile, &alpha};
    for (const NPParticleMOD* mod : mods) {
        SCOPED_TRACE(mod->GetRTTI()->GetName());
        TiXmlElement saved("MOD");
        mod->SaveIntoXML(&saved);
        EXPECT_STREQ(saved.Attribute("Type"), mod->GetRTTI()->GetName());
        // The hash is written as unsigned decimal. Several hashes lie above 2147483647, such as
        // 3358199419 of the curved alpha class, and would turn negative if printed as signed.
        EXPECT_EQ(std::string(saved.Attribute("Hash")), std::to_string(mod->GetTypeHash()));
        // A new object made from the hash alone, the way the type is found from a file, so no
        // value can leak over from the original.
        auto loaded = NPParticleMOD::CreateByTypeHash(mod->GetTypeHash());
        loaded->LoadFromXML(&saved);
        TiXmlElement again("MOD");
        loaded->SaveIntoXML(&again);
        TiXmlPrinter first, second;
        saved.Accept(&first);
        again.Accept(&second);
        EXPECT_EQ(std::string(first.CStr()), std::string(second.CStr()));
    }
}

// One behaviour of one modifier class on a fresh particle of a sprite
// source cut into 4 x 2 tiles.
struct BehaviourCase
{
    const char* name;
    // Receives a source and a particle that no other case has touched, and reports through the
    // usual expectations.
    std::function<void(NPParticleSpriteSRC&, NPSpriteParticle&)> check;
};

TEST(Modifiers, ShapeTheParticleAsTheirClassSays)
{
    // This is a plain test without a fixture, so it has to set up the tables itself before any
    // case runs.
    NPMathWrap::SetupLUT();
    const BehaviourCase cases[] = {
        {"fixed colour tints the base colour",
         [](NPParticleSpriteSRC& s, NPSpriteParticle& p) {
             NPParticleFixedColorMOD m;
             // Alpha and red stay at their default factor of 1. Half of 255 is 127.5, which is cut
             // to 127, not rounded to 128.
             m.BaseColorG = 0.5f;
             m.BaseColorB = 0.0f;
             m.Born(p, s);
             EXPECT_EQ(Alpha(p.mBaseColor), 255u);
             EXPECT_EQ(Red(p.mBaseColor), 255u);
             EXPECT_EQ(Green(p.mBaseColor), 127u);
             EXPECT_EQ(Blue(p.mBaseColor), 0u);
         }},
        {"two fixed colours multiply",
         [](NPParticleSpriteSRC& s, NPSpriteParticle& p) {
             NPParticleFixedColorMOD m;
             m.BaseColorG = 0.5f;
             m.Born(p, s);
             // The second call works on the result of the first: 255 becomes 127, then 63.
             m.Born(p, s);
             EXPECT_EQ(Green(p.mBaseColor), 63u);
         }},
        {"factors above one clamp instead of spilling",
         [](NPParticleSpriteSRC& s, NPSpriteParticle& p) {
             NPParticleFixedColorMOD m;
             m.BaseColorR = 2.0f;
             m.BaseColorG = -1.0f;
             m.BaseColorB = 0.5f;
             m.Born(p, s);
             // Red 2.0 stops at 255, green -1.0 at 0, and blue 0.5 gives 127, which is 0x7F. Alpha
             // keeps its 0xFF, so nothing spilled over from red.
             EXPECT_EQ(p.mBaseColor, 0xFFFF007Fu);
         }},
        {"over-life colour defaults fade alpha",
         [](NPParticleSpriteSRC& s, NPSpriteParticle& p) {
             NPParticleOverLifeColorMOD m;
             NPVector2 a;
             // Age is a fraction of the lifetime, from 0 at birth to 1 at the end, so this is the
             // middle of the fade from opaque to clear.
             p.mAge = 0.5f;
             m.Tick(p, s, a);
             EXPECT_EQ(Alpha(p.mColor), 127u);
             EXPECT_EQ(p.mColor & 0xFFFFFFu, 0xFFFFFFu);
         }},
        {"attract pulls with constant strength",
         [](NPParticleSpriteSRC& s, NPSpriteParticle& p) {
             NPParticleAttractAccelMOD m;
             m.AttractPower = 50.0f;
             m.AttractLocationX = 3.0f;
             m.AttractLocationY = 4.0f;
             // Starts non-zero to show that Tick adds to the acceleration and does not replace it.
             // The direction (3, 4) has length 5, so a power of 50 gives (30, 40), plus (1, 1).
             NPVector2 a(1.0f, 1.0f);
             m.Tick(p, s, a);
             EXPECT_FLOAT_EQ(a.x, 31.0f);
             EXPECT_FLOAT_EQ(a.y, 41.0f);
         }},
        {"attract kill zone ends a particle on its edge",
         [](NPParticleSpriteSRC& s, NPSpriteParticle& p) {
             NPParticleAttractAccelMOD m;
             m.AttractLocationX = 6.0f;
             m.AttractLocationY = 8.0f;
             // The target (6, 8) is exactly 10 away from the particle at the origin, so the edge
             // itself belongs to the kill zone.
             m.AttractKillZone = 10.0f;
             NPVector2 a;
             m.Tick(p, s, a);
             // An age of 1 marks the end of life; the modifier does not remove the particle
             // itself.
             EXPECT_EQ(p.mAge, 1.0f);
         }},
        {"sine starts at full strength",
         [](NPParticleSpriteSRC& s, NPSpriteParticle& p) {
             NPParticleSineAccelMOD m;
             NPVector2 a;
             // An inverse lifetime of 1 makes the age equal to seconds. At age 0 the wave is
             // already at full size, where a plain sine would give 0.
             p.mInvLifetime = 1.0f;
             m.Tick(p, s, a);
             EXPECT_FLOAT_EQ(a.x, -100.0f);
             EXPECT_FLOAT_EQ(a.y, -100.0f);
         }},
        {"damping brakes by the velocity",
         [](NPParticleSpriteSRC& s, NPSpriteParticle& p) {
             NPParticleDampingAccelMOD m;
             m.DampingSize = 1.0f;
             p.mVelocity = NPVector2(10.0f, 0.0f);
             NPVector2 a;
             m.Tick(p, s, a);
             // Size 1 times velocity 10, turned against the motion and written as acceleration.
             EXPECT_FLOAT_EQ(a.x, -10.0f);
         }},
        {"seed velocity defaults point up",
         [](NPParticleSpriteSRC& s, NPSpriteParticle& p) {
             NPParticleSeedVelocityMOD m;
             p.mScale = 2.0f;
             m.Born(p, s);
             EXPECT_FLOAT_EQ(p.mVelocity.x, 0.0f);
             // The default velocity is (0, -100), multiplied by the particle scale of 2. Negative
             // y points up.
             EXPECT_FLOAT_EQ(p.mVelocity.y, -200.0f);
         }},
        {"horizontal stop freezes the particle",
         [](NPParticleSpriteSRC& s, NPSpriteParticle& p) {
             NPParticleHorizontalStopMOD m;
             p.mVelocity = NPVector2(3.0f, 4.0f);
             p.mSpinRate = 90.0f;
             NPVector2 a(5.0f, 5.0f);
             // With default fields the stop takes hold of a particle at the origin. It must clear
             // acceleration, velocity and spin together; a leftover in either of the first two
             // would set the particle moving again.
             m.Tick(p, s, a);
             EXPECT_EQ(a, NPVector2::Zero);
             EXPECT_EQ(p.mVelocity, NPVector2::Zero);
             EXPECT_EQ(p.mSpinRate, 0.0f);
         }},
        {"circle steps its angle by AngleDelta",
         [](NPParticleSpriteSRC& s, NPSpriteParticle&) {
             NPParticleCircleSpawnMOD m;
             m.AngleDelta = 90.0f;
             // The running angle lives in the modifier and carries over from one birth to the
             // next, so it is reset before counting starts.
             m.Reset();
             // theta 90, 180, 270, 0 place the particle opposite theta.
             const NPVector2 expected[] = {{0, -150}, {150, 0}, {0, 150}, {-150, 0}, {0, -150}};
             for (const NPVector2& at : expected) {
                 NPSpriteParticle q = NewParticle();
                 m.Born(q, s);
                 EXPECT_NEAR(q.mPosition.x, at.x, 1e-3f);
                 EXPECT_NEAR(q.mPosition.y, at.y, 1e-3f);
             }
         }},
        {"seed location moves by the scaled offset",
         [](NPParticleSpriteSRC& s, NPSpriteParticle& p) {
             NPParticleSeedLocationMOD m;
             // Equal limits take the chance out of the draw; the offset of 5 is then multiplied by
             // the scale of 2.
             m.MinBaseLocationX = m.MaxBaseLocationX = 5.0f;
             p.mScale = 2.0f;
             m.Born(p, s);
             EXPECT_FLOAT_EQ(p.mPosition.x, 10.0f);
         }},
        {"orbit angle comes from the birth position",
         [](NPParticleSpriteSRC& s, NPSpriteParticle& p) {
             NPParticleOrbitLocationMOD m;
             p.mPosition = NPVector2(0.0f, -10.0f);
             m.Born(p, s);
             EXPECT_FLOAT_EQ(p.mOrbitRadius, 10.0f);
             // The radius is the distance from the centre and the angle the direction of the birth
             // position, here straight along negative y.
             EXPECT_NEAR(p.mOrbitAngle, -90.0f, 1e-4f);
             NPSpriteParticle centre = NewParticle();
             m.Born(centre, s);
             // A particle born exactly on the centre has no direction, so its angle is defined as
             // 0.
             EXPECT_EQ(centre.mOrbitAngle, 0.0f);
         }},
        {"lifetimes add up",
         [](NPParticleSpriteSRC& s, NPSpriteParticle& p) {
             NPParticleSeedLifetimeMOD one, two;
             one.MinBaseLifetime = one.MaxBaseLifetime = 1.0f;
             two.MinBaseLifetime = two.MaxBaseLifetime = 2.0f;
             one.Born(p, s);
             two.Born(p, s);
             // The particle stores only the inverse, so the second modifier has to turn 1/1 back
             // into 1 s, add 2 s and store 1/3.
             EXPECT_FLOAT_EQ(1.0f / p.mInvLifetime, 3.0f);
         }},
        {"a zero lifetime ends at once instead of dividing by zero",
         [](NPParticleSpriteSRC& s, NPSpriteParticle& p) {
             NPParticleSeedLifetimeMOD m;
             m.MinBaseLifetime = m.MaxBaseLifetime = 0.0f;
             m.Born(p, s);
             EXPECT_TRUE(std::isfinite(p.mInvLifetime));
             // A single step of 0.016 s must use up the whole life, which needs an inverse of at
             // least 62.5 while still being a finite number.
             EXPECT_GE(p.mInvLifetime * 0.016f, 1.0f);
         }},
        {"over-life size defaults grow from 5 to 15",
         [](NPParticleSpriteSRC& s, NPSpriteParticle& p) {
             NPParticleOverLifeSizeMOD m;
             NPVector2 a;
             p.mAge = 0.5f;
             m.Tick(p, s, a);
             // Half-way between 5 and 15.
             EXPECT_FLOAT_EQ(p.mSize.x, 10.0f);
             EXPECT_FLOAT_EQ(p.mSize.y, 10.0f);
         }},
        {"seed rotation sets angle and spin",
         [](NPParticleSpriteSRC& s, NPSpriteParticle& p) {
             NPParticleSeedRotation2DMOD m;
             m.MinInitSpin = m.MaxInitSpin = 45.0f;
             m.MinSpinRate = m.MaxSpinRate = 90.0f;
             m.Born(p, s);
             EXPECT_EQ(p.mRotation, 45.0f);
             EXPECT_EQ(p.mSpinRate, 90.0f);
         }},
        {"flipbook defaults at 0.52 s on 4 x 2 show tile 4",
         [](NPParticleSpriteSRC& s, NPSpriteParticle& p) {
             NPParticleFlipbookUVMOD m;
             m.Born(p, s);
             EXPECT_EQ(p.mTileIndex, 0.0f);
             // Makes the age of 0.52 mean 0.52 s. By then the frame count has run past the eight
             // tiles: looping wraps it round to tile 4, while without Loop it holds at the last
             // tile, 7.
             p.mInvLifetime = 1.0f;
             p.mAge = 0.52f;
             NPVector2 a;
             m.Tick(p, s, a);
             EXPECT_EQ(p.mTileIndex, 4.0f);
             m.Loop = false;
             m.Tick(p, s, a);
             EXPECT_EQ(p.mTileIndex, 7.0f);
         }},
        {"tile index past the grid shows the last tile",
         [](NPParticleSpriteSRC& s, NPSpriteParticle& p) {
             NPParticleTileSubTexMOD m;
             m.TileIndex = 10;
             m.Born(p, s);
             // Tiles count from 0, so a 4 x 2 grid ends at 7 and the index 10 is pulled back to
             // it.
             EXPECT_EQ(p.mTileIndex, 7.0f);
             m.TileIndex = -1;
             // A negative index must land inside the grid at every birth; many repeats look for a
             // result past either end.
             for (int i = 0; i < 200; ++i) {
                 m.Born(p, s);
                 ASSERT_GE(p.mTileIndex, 0.0f);
                 ASSERT_LE(p.mTileIndex, 7.0f);
             }
         }},
        {"scroll without loop stops at 1",
         [](NPParticleSpriteSRC& s, NPSpriteParticle& p) {
             NPParticleScrollAnimMOD m;
             m.SpeedU = 0.5f;
             m.Loop = false;
             p.mInvLifetime = 0.1f;
             p.mAge = 0.3f; // 3 s
             NPVector2 a;
             m.Tick(p, s, a);
             // An age of 0.3 divided by the inverse 0.1 gives 3 s. At speed 0.5 that would be 1.5,
             // which is held at 1; V has no speed and stays at 0.
             EXPECT_EQ(p.mUVOffset, NPVector2(1.0f, 0.0f));
         }},
        {"curved colour at its defaults leaves the colour",
         [](NPParticleSpriteSRC& s, NPSpriteParticle& p) {
             NPParticleCurvedColorMOD m;
             // Four different channel values, so that a swapped or slightly changed channel would
             // show up.
             p.mColor = 0x80402010u;
             p.mAge = 0.3f;
             NPVector2 a;
             m.Tick(p, s, a);
             EXPECT_EQ(p.mColor, 0x80402010u);
         }},
        {"attract velocity replaces the velocity",
         [](NPParticleSpriteSRC& s, NPSpriteParticle& p) {
             NPParticleAttractVelocityMOD m;
             m.AttractLocationX = 3.0f;
             m.AttractLocationY = 4.0f;
             m.CurveAttractPower = NPParticleCurves::Constant(10.0f);
             p.mVelocity = NPVector2(100.0f, 100.0f);
             NPVector2 a;
             m.Tick(p, s, a);
             // The direction (3, 4) / 5 times the power of 10 gives (6, 8), and nothing remains of
             // the old (100, 100).
             EXPECT_FLOAT_EQ(p.mVelocity.x, 6.0f);
             EXPECT_FLOAT_EQ(p.mVelocity.y, 8.0f);
             // The direction is measured from the previous position. Putting that on the target
             // makes the distance 0, which must give a velocity of zero and not a division by
             // zero.
             p.mPrevPosition = NPVector2(3.0f, 4.0f);
             m.Tick(p, s, a);
             EXPECT_EQ(p.mVelocity, NPVector2::Zero);
         }},
    };
    for (const BehaviourCase& c : cases) {
        SCOPED_TRACE(c.name);
        NPParticleSpriteSRC source;
        source.TilingU = 4.0f;
        source.TilingV = 2.0f;
        NPSpriteParticle particle = NewParticle();
        // An ASSERT inside a case leaves only its function, so the cases after it still run.
        c.check(source, particle);
    }
}

TEST(Modifiers, GridsWithoutAWholeTileShowTileZero)
{
    NPParticleSpriteSRC source;
    // Half a column holds no whole tile, so the grid counts zero tiles, and a wrap or clamp by
    // that count needs its own answer. The age of 0.9 and the index 3 make sure that tile 0 is not
    // just the natural result.
    source.TilingU = 0.5f;
    source.TilingV = 1.0f;
    NPParticleFlipbookUVMOD flipbook;
    NPParticleTileSubTexMOD tile;
    tile.TileIndex = 3;
    NPSpriteParticle p = NewParticle();
    p.mInvLifetime = 1.0f;
    p.mAge = 0.9f;
    NPVector2 a;
    flipbook.Tick(p, source, a);
    EXPECT_EQ(p.mTileIndex, 0.0f);
    tile.Born(p, source);
    EXPECT_EQ(p.mTileIndex, 0.0f);
}
} // namespace
