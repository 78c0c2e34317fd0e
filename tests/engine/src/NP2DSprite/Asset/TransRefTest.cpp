/*
 * Checks how NP2DSTransRef builds its matrices and its inherited draw parameters, using plain
 * values and no GL context. The transform tests set public fields, call CalFinalM and push a point
 * through the resulting world matrix. Fields are read into the matrix only while the matching
 * changed flag is pending, so a test that calls CalFinalM again must set flags first. The
 * remaining tests cover merging parameters with a parent's through CalRParam, and copying through
 * Clone.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "NP2DSTransRef.h"
#include "NPNode.h"

namespace {
// Transforms (x, y, 0) with a column-major matrix: m[12] and m[13] hold the translation. There is
// no divide by w, and the result's z is a fixed 0 that ExpectNear ignores.
NPVector3 Apply(const NPMatrix4x4& m, float x, float y)
{
    return NPVector3(m.m[0] * x + m.m[4] * y + m.m[12], m.m[1] * x + m.m[5] * y + m.m[13], 0.0f);
}

void ExpectNear(const NPVector3& actual, float x, float y)
{
    EXPECT_NEAR(actual.x, x, 1e-4f);
    EXPECT_NEAR(actual.y, y, 1e-4f);
}

TEST(TransRef, LocalRotationAndScaleTurnAboutThePivot)
{
    NP2DSTransRef ref(nullptr);
    ref.LocalAngle = 90.0f;
    ref.LocalAnglePivot = NPVector3(10, 0, 0);
    ref.CalFinalM(NPMatrix4x4::Identity);
    ExpectNear(Apply(ref.GetWorldMatrix(), 10, 0), 10, 0);
    // The origin lies at (-10, 0) from the pivot; 90 degrees takes that offset to (0, -10), and
    // adding the pivot back gives (10, -10).
    ExpectNear(Apply(ref.GetWorldMatrix(), 0, 0), 10, -10);

    // A changed world pivot moves nothing; a local translation adds on.
    ref.WorldAnglePivot = NPVector3(100, 100, 0);
    ref.LocalTrans = NPVector3(1, 2, 0);
    ref.SetLocalChanged();
    ref.SetWorldChanged();
    ref.CalFinalM(NPMatrix4x4::Identity);
    ExpectNear(Apply(ref.GetWorldMatrix(), 0, 0), 11, -8);
}

TEST(TransRef, FlipsNegateTheScaleAndZIsAlwaysOne)
{
    struct Case
    {
        uint8_t flips;
        NPVector3 expected;
    };
    // Bit 0 negates x and bit 1 negates y, so 3 negates both and 4 neither. The z scale of 5 set
    // below comes out as 1 in each case.
    const Case cases[] = {
        {0, NPVector3(2, 3, 1)},   {1, NPVector3(-2, 3, 1)}, {2, NPVector3(2, -3, 1)},
        {3, NPVector3(-2, -3, 1)}, {4, NPVector3(2, 3, 1)},
    };
    for (const Case& c : cases) {
        NP2DSTransRef ref(nullptr);
        ref.LocalScale = NPVector3(2, 3, 5);
        ref.LocalFlips = c.flips;
        ref.CalLocalM();
        EXPECT_EQ(ref.GetLocalTransform().scale, c.expected) << int(c.flips);
    }
}

TEST(TransRef, ValuesTakeEffectOnlyOnceTheirFlagIsSet)
{
    NP2DSTransRef ref(nullptr);
    // This first call uses up the flags a new object starts with, so the plain field writes below
    // stay without effect until flagged.
    ref.CalFinalM(NPMatrix4x4::Identity);
    EXPECT_FALSE(ref.WasLocalChanged());
    ref.LocalTrans = NPVector3(5, 0, 0);
    ref.WorldTrans = NPVector3(0, 7, 0);
    ref.CalFinalM(NPMatrix4x4::Identity);
    ExpectNear(Apply(ref.GetWorldMatrix(), 0, 0), 0, 0);
    ref.SetLocalChanged();
    ref.CalFinalM(NPMatrix4x4::Identity);
    // WorldTrans was written too, but its 7 is still absent: each flag releases only its own
    // transform.
    ExpectNear(Apply(ref.GetWorldMatrix(), 0, 0), 5, 0);
    ref.SetWorldChanged();
    ref.CalFinalM(NPMatrix4x4::Identity);
    ExpectNear(Apply(ref.GetWorldMatrix(), 0, 0), 5, 7);
}

TEST(TransRef, WorldMatrixIsParentTimesCallerTimesBaseTimesLocal)
{
    NPNode parent;
    auto* child = new NP2DSTransRef(nullptr);
    parent.AddChild(child);
    parent.GetLocalTransform().translation = NPVector3(100, 0, 0);
    parent.GetLocalTransform().dirty = true;
    parent.Update(0.0f);
    child->WorldScale = NPVector3(2, 2, 1);
    child->LocalTrans = NPVector3(3, 0, 0);
    NPMatrix4x4 caller = NPMatrix4x4::Identity;
    // Moves y by 10. Were the base scale applied after the caller's matrix, the expected y would
    // be 20.
    caller.m[13] = 10;
    child->CalFinalM(caller);
    // local (3, 0) -> base x2 (6, 0) -> caller (6, 10) -> parent (106, 10)
    ExpectNear(Apply(child->GetWorldMatrix(), 0, 0), 106, 10);
    EXPECT_EQ(child->GetWorldScale(), NPVector3(2, 2, 1));
}

TEST(TransRef, ParentParametersWinWhereTheyAreSet)
{
    struct Case
    {
        uint32_t parentFilter, ownFilter, expected;
    };
    // Zero means unset: the parent's 1 beats the object's 2, but a parent's 0 lets the 2 through.
    const Case cases[] = {{1, 2, 1}, {0, 2, 2}, {0, 0, 0}};
    for (const Case& c : cases) {
        NP2DSTransRef ref(nullptr);
        ref.Filter = c.ownFilter;
        NP2DSTransRef::RParam parent;
        parent.Filter = c.parentFilter;
        ref.CalRParam(parent);
        EXPECT_EQ(ref.GetFinalParam().Filter, c.expected);
    }

    NP2DSTransRef ref(nullptr);
    ref.BColor = NPColor(1, 0.5f, 1, 0.5f);
    ref.TexEnv = 3;
    ref.DstABM = 4;
    ref.OLInfo.outline = true;
    ref.OLInfo.outlineWidth = 3;
    NP2DSTransRef::RParam parent;
    parent.colour = NPColor(0.5f, 1, 1, 0.5f);
    parent.SrcABM = 2;
    ref.CalRParam(parent);
    const NP2DSTransRef::RParam& final = ref.GetFinalParam();
    // Colours multiply channel by channel instead of one side winning, so the alpha is 0.5 x 0.5 =
    // 0.25.
    EXPECT_EQ(final.colour, NPColor(0.5f, 0.5f, 1, 0.25f));
    EXPECT_EQ(final.TexEnv, 3u);
    EXPECT_EQ(final.SrcABM, 2u);
    EXPECT_EQ(final.DstABM, 4u);
    EXPECT_EQ(final.OLInfo.outlineWidth, 3);

    // A parent outline replaces the object's own.
    parent.OLInfo.outline = true;
    parent.OLInfo.outlineWidth = 7;
    ref.CalRParam(parent);
    EXPECT_EQ(ref.GetFinalParam().OLInfo.outlineWidth, 7);
}

TEST(TransRef, CloneCopiesValuesButNotChildrenAndMarksBothTransforms)
{
    NP2DSTransRef source(nullptr);
    source.SetName("src");
    source.LocalAngle = 30;
    source.WorldTrans = NPVector3(1, 2, 3);
    source.BColor = NPColor::Red;
    source.m_uSceneRow = 4;
    source.AddSceneParam({"k", "v"});
    source.AddChild(new NP2DSTransRef(nullptr));
    source.CalFinalM(NPMatrix4x4::Identity);

    NP2DSTransRef copy(nullptr);
    // Clears the copy's own flags, as was done for the source, so the changed flags expected below
    // can only come from Clone.
    copy.CalFinalM(NPMatrix4x4::Identity);
    copy.Clone(&source);
    EXPECT_EQ(copy.GetName(), "src");
    EXPECT_EQ(copy.LocalAngle, 30);
    EXPECT_EQ(copy.WorldTrans, NPVector3(1, 2, 3));
    EXPECT_EQ(copy.BColor, NPColor::Red);
    EXPECT_EQ(copy.m_uSceneRow, 4u);
    ASSERT_EQ(copy.GetSceneParams().size(), 1u);
    EXPECT_EQ(copy.GetSceneParams()[0].Text, "v");
    EXPECT_TRUE(copy.GetChildren().empty());
    EXPECT_TRUE(copy.WasLocalChanged());
    EXPECT_TRUE(copy.WasWorldChanged());
    EXPECT_EQ(copy.GetOrignBounding(), NPRect::Empty);
}
} // namespace
