#include "BatcherFixture.h"

#include <cmath>
#include <cstring>

#include "NP2DSRenderPool.h"

namespace {

using Vertex = NP2DSRenderPool::Vertex;

class RenderPool : public BatcherFixture
{
};

TEST_F(RenderPool, ReplaysEveryTypeInOrderAndTwiceWhenAskedTwice)
{
    NP2DSRenderPool pool;
    Vertex v[4];
    Quad(v, 0, 0, 1, 1, 9, 9, 9, 255);
    pool.AddElement(NP2DSRenderPool::kNALine, v, 2, 7, 2, 1, 3, 3);
    pool.AddElement(NP2DSRenderPool::kHALine, v, 2, 7, 2, 1, 3, 3);
    pool.AddElement(NP2DSRenderPool::kNARect, v, 4, 7, 2, 1, 3, 3);
    pool.AddElement(NP2DSRenderPool::kHARect, v, 4, 7, 2, 1, 3, 3);
    pool.AddElement(NP2DSRenderPool::kNAPoly, v, 3, 7, 2, 1, 3, 3);
    pool.AddElement(NP2DSRenderPool::kHAPoly, v, 3, 7, 2, 1, 3, 3);
    pool.AddElement(NP2DSRenderPool::kHAPoly, v, 9, 7, 2, 1, 3, 3); // bad count: ignored
    ASSERT_EQ(pool.GetElements().size(), 6u);

    pool.AddElementToMgr();
    EXPECT_EQ(Step().GetVertexCount(), 2 + 2 + 4 + 4 + 3 + 3);
    EXPECT_EQ(Step().GetNAPackCount(), 3u); // line, rect, poly
    EXPECT_EQ(Step().GetHAPackCount(), 3u);
    const auto& rect = Step().GetNAPack(1);
    EXPECT_EQ(rect.texture, 7u);
    EXPECT_EQ(rect.program, 2u);
    EXPECT_EQ(rect.filter, 1u);
    const auto& line = Step().GetHAPack(0);
    EXPECT_EQ(line.program, 4u); // lines carry no state of their own
    EXPECT_EQ(Step().GetHAPack(1).srcABM, 3u);

    pool.AddElementToMgr();
    EXPECT_EQ(Step().GetDrawSequence(), 12u);
    Step().Clear();

    pool.SetInvalid(true);
    pool.DelElement();
    EXPECT_TRUE(pool.GetElements().empty());
    EXPECT_FALSE(pool.WasInvalid());
}

TEST_F(RenderPool, ARecordingAfterDelElementHoldsWhatAFreshPoolWould)
{
    // The elements of a recording are written over by the next: nothing of
    // the earlier one (a rotation's vertices and filter, a rect's last two
    // vertices under a line) is left in them, and a longer recording adds
    // elements after the reused ones.
    NP2DSRenderPool reused, fresh;
    Vertex v[4];
    Quad(v, 10, 0, 20, 5, 1, 1, 1, 255);
    reused.AddElement(NP2DSRenderPool::kNARect, v, 4, 3, 2, 0, 0, 0);
    reused.SetElementAngle(NPVector3(0, 0, 90), NPVector2(10, 0));
    reused.DelElement();

    Vertex line[4];
    Quad(line, 1, 2, 3, 4, 5, 6, 7, 8);
    for (NP2DSRenderPool* pool : {&reused, &fresh}) {
        pool->AddElement(NP2DSRenderPool::kHALine, line, 2, 9, 2, 0, 3, 3);
        pool->AddElement(NP2DSRenderPool::kNARect, v, 4, 7, 2, 0, 0, 0);
    }
    ASSERT_EQ(reused.GetElements().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const NP2DSRenderPool::RenderElem& a = *reused.GetElements()[i];
        const NP2DSRenderPool::RenderElem& b = *fresh.GetElements()[i];
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << i;
    }
    EXPECT_EQ(reused.GetElements()[0]->vertices[3].x, 0.0f);

    reused.AddElementToMgr();
    EXPECT_EQ(Step().GetVertexCount(), 2 + 4);
    EXPECT_EQ(Step().GetNAPack(0).texture, 7u);
    Step().Clear();
}

TEST_F(RenderPool, AReplayLargerThanTheVertexTableDrawsWhatItHoldsAndKeepsTheRest)
{
    // Of each type, more primitives than the vertex table holds: the replay
    // draws the table when it is full (one early flush) and goes on, so the
    // batcher ends holding the primitives the flush left, none lost.
    const struct
    {
        uint32_t type;
        uint16_t count; // vertices
    } cases[] = {
        {NP2DSRenderPool::kNALine, 2}, {NP2DSRenderPool::kHALine, 2}, {NP2DSRenderPool::kNARect, 4},
        {NP2DSRenderPool::kHARect, 4}, {NP2DSRenderPool::kNAPoly, 3}, {NP2DSRenderPool::kHAPoly, 3},
    };
    for (const auto& c : cases) {
        // A table of kMaxVertices keeps one vertex spare.
        const uint32_t fits = (NP2DSRenderStep::kMaxVertices - 1) / c.count;
        const uint32_t total = fits + 100;
        NP2DSRenderPool pool;
        Vertex v[4];
        Quad(v, 0, 0, 1, 1, 9, 9, 9, 255);
        for (uint32_t i = 0; i < total; ++i)
            pool.AddElement(c.type, v, c.count, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, 0, 3, 3);
        const uint32_t flushes = Step().GetEarlyFlushCount();
        pool.AddElementToMgr();
        EXPECT_EQ(Step().GetEarlyFlushCount(), flushes + 1) << c.type;
        EXPECT_EQ(Step().GetDrawSequence(), total - fits) << c.type;
        EXPECT_EQ(Step().GetVertexCount(), (total - fits) * c.count) << c.type;
        Step().Clear();
    }
}

TEST_F(RenderPool, RotationAboutOneAxisAroundThePivot)
{
    NP2DSRenderPool pool;
    Vertex v[4];
    Quad(v, 10, 0, 20, 5, 1, 1, 1, 255);
    pool.AddElement(NP2DSRenderPool::kNARect, v, 4, 0, 0, 0, 0, 0);

    pool.SetElementAngle(NPVector3::Zero, NPVector2(3, 4)); // nothing at all
    EXPECT_EQ(pool.GetElements()[0]->filter, 0u);
    EXPECT_EQ(pool.GetElements()[0]->vertices[0].x, 10.0f);

    // 90 degrees about z around (10, 0): (10, 0) -> (0, 0); (20, 5) is
    // (10, 5) from the pivot -> (-5, 10).
    pool.SetElementAngle(NPVector3(0, 0, 90), NPVector2(10, 0));
    const NP2DSRenderPool::RenderElem& e = *pool.GetElements()[0];
    EXPECT_EQ(e.filter, 1u);
    EXPECT_NEAR(e.vertices[0].x, 0.0f, 1e-5f);
    EXPECT_NEAR(e.vertices[1].x, -5.0f, 1e-4f);
    EXPECT_NEAR(e.vertices[1].y, 10.0f, 1e-4f);
    EXPECT_EQ(e.vertices[1].z, -2048.0f);

    // X comes first when several angles are set: y and z are ignored.
    NP2DSRenderPool other;
    Quad(v, 0, 2, 1, 2, 1, 1, 1, 255);
    other.AddElement(NP2DSRenderPool::kNARect, v, 4, 0, 0, 0, 0, 0);
    other.SetElementAngle(NPVector3(90, 45, 45), NPVector2(0, 0));
    const Vertex& r = other.GetElements()[0]->vertices[0];
    EXPECT_NEAR(r.x, 0.0f, 1e-5f);
    EXPECT_NEAR(r.y, 0.0f, 1e-4f);
    EXPECT_NEAR(r.z, 2.0f - 2048.0f, 1e-3f);
}

} // namespace
