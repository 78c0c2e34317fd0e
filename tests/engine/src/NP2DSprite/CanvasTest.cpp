#include "BatcherFixture.h"

#include <algorithm>
#include <dlfcn.h>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "NP2DSCanvas.h"
#include "NP2DSDamage.h"
#include "NPCamera.h"
#include "NPCommonTexture.h"
#include "NPGL.h"
#include "NPRect.h"
#include "NPRender.h"
#include "NPRenderState.h"

// The OpenGL calls that cost a frame its time, counted: the test program's
// own definitions stand before the driver's for every library it links, and
// pass each call on to the driver.
namespace {
int g_glCalls = 0;
int g_glDraws = 0;
int g_glClears = 0;

template <class F>
F Driver(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
} // namespace

extern "C" {
GL_APICALL void GL_APIENTRY glClear(GLbitfield mask)
{
    ++g_glCalls;
    ++g_glClears;
    static const auto next = Driver<void (*)(GLbitfield)>("glClear");
    next(mask);
}
GL_APICALL void GL_APIENTRY glScissor(GLint x, GLint y, GLsizei width, GLsizei height)
{
    ++g_glCalls;
    static const auto next = Driver<void (*)(GLint, GLint, GLsizei, GLsizei)>("glScissor");
    next(x, y, width, height);
}
GL_APICALL void GL_APIENTRY glEnable(GLenum cap)
{
    ++g_glCalls;
    static const auto next = Driver<void (*)(GLenum)>("glEnable");
    next(cap);
}
GL_APICALL void GL_APIENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    ++g_glCalls;
    ++g_glDraws;
    static const auto next = Driver<void (*)(GLenum, GLsizei, GLenum, const void*)>("glDrawElements");
    next(mode, count, type, indices);
}
GL_APICALL void GL_APIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    ++g_glCalls;
    ++g_glDraws;
    static const auto next = Driver<void (*)(GLenum, GLint, GLsizei)>("glDrawArrays");
    next(mode, first, count);
}
}

namespace {

using Vertex = NP2DSRenderPool::Vertex;
using Prim = NP2DSDamage::Prim;

// ------------------------------------------------------------ what changed

Prim QuadPrim(float x0, float y0, float x1, float y1, uint8_t red = 200, uint32_t serial = 0)
{
    Vertex v[4];
    BatcherFixture::Quad(v, x0, y0, x1, y1, red, 50, 50, 255);
    return NP2DSDamage::MakePrim(NP2DSRenderStep::kRect, true, NP2DSRenderStep::kModulate, 0, 1, 2, 7, serial, v, 4);
}

// A view whose window pixels are the vertices' own, rows from the top (a
// size of powers of two: every step of the mapping exact).
NP2DSDamage::View PixelView(int width = 1024, int height = 512)
{
    NP2DSDamage::View view;
    view.transform = NPMatrix4x4::Identity;
    view.transform.m[0] = 2.0f / static_cast<float>(width);
    view.transform.m[5] = -2.0f / static_cast<float>(height);
    view.transform.m[12] = -1.0f;
    view.transform.m[13] = 1.0f;
    view.width = width;
    view.height = height;
    return view;
}

struct ChangeCase
{
    const char* what;
    std::vector<Prim> before;
    std::vector<Prim> after;
    bool compared;  // false: too many changes to compare
    bool empty;     // nothing changed
    NPRect must;    // what the changed rectangles must hold at least
    NPRect mustNot; // what they must not reach (empty: none)
};

bool Holds(const NPRect& outer, const NPRect& inner)
{
    return inner.IsEmpty() || (!outer.IsEmpty() && outer.left <= inner.left && outer.top <= inner.top &&
                               outer.right >= inner.right && outer.bottom >= inner.bottom);
}

// What changed from before to after, as one rectangle round every change;
// false when too much changed to compare.
bool ChangedRect(const std::vector<Prim>& before, const std::vector<Prim>& after, NPRect& changed)
{
    std::vector<NPRect> rects;
    const bool compared = NP2DSDamage::Changed(before, after, PixelView(), NP2DSCanvas::kMaxChanged, rects);
    changed = NPRect::Empty;
    for (const NPRect& r : rects)
        changed = changed.Union(r);
    return compared;
}

TEST(CanvasDamage, WhatChangedCoversEveryPixelTwoFramesMayDrawDifferently)
{
    const Prim a = QuadPrim(0, 0, 10, 10), b = QuadPrim(20, 0, 30, 10), c = QuadPrim(40, 0, 50, 10),
               d = QuadPrim(60, 0, 70, 10), under = QuadPrim(0, 20, 40, 40), over = QuadPrim(20, 30, 60, 50);
    std::vector<Prim> many, manyMoved;
    for (int i = 0; i < 700; ++i) {
        many.push_back(QuadPrim(static_cast<float>(i), 100, static_cast<float>(i + 1), 101));
        manyMoved.push_back(QuadPrim(static_cast<float>(i), 102, static_cast<float>(i + 1), 103));
    }
    const NPRect none = NPRect::Empty;
    const std::vector<ChangeCase> cases = {
        {"the same frame", {a, b, c}, {a, b, c}, true, true, none, none},
        {"an actor moved: old and new place",
         {a, b, c},
         {a, QuadPrim(22, 0, 32, 10), c},
         true,
         false,
         NPRect(20, 0, 32, 10),
         NPRect(40, 0, 50, 10)},
        {"an actor hidden in the middle: its old place only",
         {a, b, c, d},
         {a, c, d},
         true,
         false,
         NPRect(20, 0, 30, 10),
         NPRect(40, 0, 70, 10)},
        {"an actor shown: its new place only",
         {a, c, d},
         {a, b, c, d},
         true,
         false,
         NPRect(20, 0, 30, 10),
         NPRect(40, 0, 70, 10)},
        {"the last actor hidden", {a, b, c}, {a, b}, true, false, NPRect(40, 0, 50, 10), NPRect(0, 0, 30, 10)},
        {"the first actor shown", {b, c}, {a, b, c}, true, false, NPRect(0, 0, 10, 10), NPRect(20, 0, 50, 10)},
        {"recoloured in place",
         {a, b, c},
         {a, QuadPrim(20, 0, 30, 10, 90), c},
         true,
         false,
         NPRect(20, 0, 30, 10),
         NPRect(40, 0, 50, 10)},
        {"its texture's pixels uploaded again",
         {a, b, c},
         {a, QuadPrim(20, 0, 30, 10, 200, 5), c},
         true,
         false,
         NPRect(20, 0, 30, 10),
         NPRect(0, 0, 10, 10)},
        // Where the two overlap the one on top changes sides.
        {"two overlapping actors swap their order",
         {under, over},
         {over, under},
         true,
         false,
         NPRect(20, 30, 40, 40),
         none},
        {"everything new, beyond what is worth comparing", many, manyMoved, false, false, none, none},
        {"a frame from nothing", {}, {a, b}, true, false, NPRect(0, 0, 30, 10), none},
        {"a frame to nothing", {a, b}, {}, true, false, NPRect(0, 0, 30, 10), none},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        NPRect changed;
        ASSERT_EQ(ChangedRect(c.before, c.after, changed), c.compared);
        if (!c.compared)
            continue;
        EXPECT_EQ(changed.IsEmpty(), c.empty);
        EXPECT_TRUE(Holds(changed, c.must));
        EXPECT_FALSE(changed.Meets(c.mustNot));
    }
}

TEST(CanvasDamage, EveryPartOfAPrimitiveTellsItApartDepthAside)
{
    Vertex v[4];
    BatcherFixture::Quad(v, 0, 0, 10, 10, 10, 20, 30, 40);
    const Prim base = NP2DSDamage::MakePrim(NP2DSRenderStep::kRect, true, 1, 0, 1, 2, 7, 3, v, 4);
    const std::vector<std::pair<const char*, std::function<Prim()>>> variants = {
        {"blended", [&] { return NP2DSDamage::MakePrim(NP2DSRenderStep::kRect, false, 1, 0, 1, 2, 7, 3, v, 4); }},
        {"program", [&] { return NP2DSDamage::MakePrim(NP2DSRenderStep::kRect, true, 2, 0, 1, 2, 7, 3, v, 4); }},
        {"filter", [&] { return NP2DSDamage::MakePrim(NP2DSRenderStep::kRect, true, 1, 1, 1, 2, 7, 3, v, 4); }},
        {"source blend", [&] { return NP2DSDamage::MakePrim(NP2DSRenderStep::kRect, true, 1, 0, 4, 2, 7, 3, v, 4); }},
        {"destination blend",
         [&] { return NP2DSDamage::MakePrim(NP2DSRenderStep::kRect, true, 1, 0, 1, 4, 7, 3, v, 4); }},
        {"texture", [&] { return NP2DSDamage::MakePrim(NP2DSRenderStep::kRect, true, 1, 0, 1, 2, 8, 3, v, 4); }},
        {"texture serial", [&] { return NP2DSDamage::MakePrim(NP2DSRenderStep::kRect, true, 1, 0, 1, 2, 7, 4, v, 4); }},
        {"a corner moved by a hair",
         [&] {
             Vertex w[4] = {v[0], v[1], v[2], v[3]};
             w[1].x += 1.0f / 64.0f;
             return NP2DSDamage::MakePrim(NP2DSRenderStep::kRect, true, 1, 0, 1, 2, 7, 3, w, 4);
         }},
        {"texture coordinates",
         [&] {
             Vertex w[4] = {v[0], v[1], v[2], v[3]};
             w[2].v = 0.5f;
             return NP2DSDamage::MakePrim(NP2DSRenderStep::kRect, true, 1, 0, 1, 2, 7, 3, w, 4);
         }},
        {"one colour byte",
         [&] {
             Vertex w[4] = {v[0], v[1], v[2], v[3]};
             w[3].a = 41;
             return NP2DSDamage::MakePrim(NP2DSRenderStep::kRect, true, 1, 0, 1, 2, 7, 3, w, 4);
         }},
    };
    for (const auto& variant : variants) {
        SCOPED_TRACE(variant.first);
        EXPECT_NE(variant.second(), base);
    }
    Vertex deeper[4] = {v[0], v[1], v[2], v[3]};
    for (Vertex& d : deeper)
        d.z = -150.0f;
    EXPECT_EQ(NP2DSDamage::MakePrim(NP2DSRenderStep::kRect, true, 1, 0, 1, 2, 7, 3, deeper, 4), base);
    // A line may light the pixels beside its end points.
    const Prim line = NP2DSDamage::MakePrim(NP2DSRenderStep::kLine, false, 4, 0, 0, 0, 0, 0, v, 2);
    EXPECT_LE(line.left, -1.0f);
    EXPECT_GE(line.right, 11.0f);
}

// Changes far apart are gathered into a few boxes that hold every one of
// them and never meet (a pixel in two would be drawn twice).
TEST(CanvasDamage, GatheredBoxesHoldEveryChangeAndNeverMeet)
{
    const struct
    {
        const char* what;
        std::vector<NPRect> changed;
        size_t most;
        size_t boxes; // how many come out
    } cases[] = {
        {"nothing", {}, 4, 0},
        {"one", {NPRect(10, 10, 20, 20)}, 4, 1},
        {"two far apart", {NPRect(0, 0, 10, 10), NPRect(500, 300, 520, 320)}, 4, 2},
        {"two overlapping", {NPRect(0, 0, 10, 10), NPRect(5, 5, 15, 15)}, 4, 1},
        {"two side by side: one box round them adds nothing", {NPRect(0, 0, 10, 10), NPRect(10, 0, 20, 10)}, 4, 1},
        {"a small one a little apart from a large one", {NPRect(0, 0, 100, 100), NPRect(101, 0, 110, 100)}, 4, 2},
        {"the clock's bar, the score, a star and the bomb bar",
         {NPRect(20, 10, 350, 70), NPRect(400, 10, 560, 70), NPRect(600, 200, 660, 260), NPRect(20, 560, 340, 620),
          NPRect(610, 210, 650, 250)},
         4, 4},
        {"more far apart than boxes allowed",
         {NPRect(0, 0, 10, 10), NPRect(100, 0, 110, 10), NPRect(200, 0, 210, 10), NPRect(300, 0, 310, 10)}, 2, 2},
        {"gathered boxes that come to meet are one",
         {NPRect(0, 0, 10, 10), NPRect(40, 0, 50, 10), NPRect(0, 0, 50, 10)}, 4, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<NPRect> gathered = NP2DSDamage::Gather(c.changed, c.most);
        EXPECT_EQ(gathered.size(), c.boxes);
        EXPECT_LE(gathered.size(), c.most);
        for (const NPRect& change : c.changed)
            EXPECT_TRUE(
                std::any_of(gathered.begin(), gathered.end(), [&](const NPRect& g) { return Holds(g, change); }));
        for (size_t i = 0; i < gathered.size(); ++i)
            for (size_t j = i + 1; j < gathered.size(); ++j)
                EXPECT_FALSE(gathered[i].Meets(gathered[j])) << i << " meets " << j;
    }
}

// A primitive's window rectangle holds every pixel whose centre it covers
// and a pixel more on every side (rounding on the way to the window never
// leaves a lit pixel outside), rows counted from the top; sub-pixel
// positions round neither way. Pixels lie on whole numbers in PixelView.
TEST(CanvasDamage, APrimitivesWindowRectangleHoldsItsPixelsAndOneMoreOnEverySide)
{
    const struct
    {
        float x0, y0, x1, y1;
    } quads[] = {
        {10, 20, 30, 40},         {10.25f, 20.25f, 30.25f, 40.25f}, {10.5f, 20.5f, 30.5f, 40.5f},
        {10.75f, 20.75f, 30.75f, 40.75f}, {10.97f, 20.03f, 30.03f, 40.97f}, {0.4f, 0.6f, 1023.6f, 511.4f},
    };
    const int width = 1024, height = 512;
    for (const auto& q : quads) {
        SCOPED_TRACE(std::to_string(q.x0) + "," + std::to_string(q.y0));
        // The pixels whose centres lie inside, one more on every side, kept
        // inside the window.
        const int first = static_cast<int>(std::ceil(q.x0 - 0.5f)), end = static_cast<int>(std::ceil(q.x1 - 0.5f));
        const int top = static_cast<int>(std::ceil(q.y0 - 0.5f)), bottom = static_cast<int>(std::ceil(q.y1 - 0.5f));
        const NPRect want(std::max(first - 1, 0), std::max(top - 1, 0), std::min(end + 1, width),
                          std::min(bottom + 1, height));
        const NPRect lit = PixelView(width, height).Lit(QuadPrim(q.x0, q.y0, q.x1, q.y1));
        EXPECT_TRUE(Holds(lit, want)) << lit.left << "," << lit.top << " " << lit.right << "," << lit.bottom;
        // And little more: a stray pixel redrawn is work.
        EXPECT_TRUE(Holds(NPRect(want.left - 1, want.top - 1, want.right + 1, want.bottom + 1), lit));
    }
    // Off the window: nothing.
    EXPECT_TRUE(PixelView(width, height).Lit(QuadPrim(1100, 10, 1150, 20)).IsEmpty());
}

// A pixel is tied to a primitive when one of its sides passes within a
// hair (a few of the renderer's 1/256 steps) of the pixel's centre: in a
// row or column of a side, and nowhere else; a rotated primitive's slanted
// side, and a line, tie the pixels it passes through the centres of.
TEST(CanvasDamage, APixelIsTiedWhereAPrimitivesSideAlmostMeetsItsCentre)
{
    const NP2DSDamage::View view = PixelView();
    const float hair = 1.0f / 500.0f;
    const Prim quad = QuadPrim(10.5f + hair, 20.5f - hair, 30.5f - hair, 40.75f);
    const struct
    {
        int x, y;
        bool tied;
    } cases[] = {
        {10, 25, true},  {10, 20, true},  {29, 30, false}, {30, 30, true}, {15, 20, true},
        {11, 25, false}, {9, 25, false},  {20, 30, false}, {15, 40, false}, {15, 41, false},
        {10, 19, false}, {31, 45, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(view.Tied(quad, c.x, c.y), c.tied);
    }
    // Further than the tie's distance from every centre: no pixel is tied.
    const Prim apart = QuadPrim(10.51f, 20.49f, 30.53f, 40.47f);
    for (int y = 15; y < 45; ++y)
        for (int x = 5; x < 35; ++x)
            EXPECT_FALSE(view.Tied(apart, x, y)) << x << "," << y;
    // A quad turned an eighth round a pixel centre (its vertices as the
    // batcher takes them: 0 and 1 opposite, the triangles 0 1 2 and 0 3 1):
    // its slanted sides run through the centres of the pixels on their
    // lines, the line between its triangles is no side.
    Vertex v[4];
    BatcherFixture::Quad(v, 0, 0, 0, 0, 255, 255, 255, 255);
    const float corners[4][2] = {{100.5f, 90.5f}, {100.5f, 110.5f}, {90.5f, 100.5f}, {110.5f, 100.5f}};
    for (int i = 0; i < 4; ++i) {
        v[i].x = corners[i][0];
        v[i].y = corners[i][1];
    }
    const Prim turned =
        NP2DSDamage::MakePrim(NP2DSRenderStep::kRect, true, NP2DSRenderStep::kModulate, 0, 1, 2, 7, 0, v, 4);
    EXPECT_TRUE(view.Tied(turned, 105, 95));
    EXPECT_TRUE(view.Tied(turned, 95, 105));
    EXPECT_FALSE(view.Tied(turned, 104, 95));
    EXPECT_FALSE(view.Tied(turned, 100, 100));
    // A line ties the pixels whose centres it passes through, and only
    // those of its one side (its unused vertices are the origin, on the
    // diagonal through the centres of (1,1) and (2,2)).
    Vertex w[4];
    BatcherFixture::Quad(w, 0, 0, 0, 0, 255, 255, 255, 255);
    w[0].x = 40.5f;
    w[0].y = 4.5f;
    w[1].x = 4.5f;
    w[1].y = 4.5f;
    const Prim line = NP2DSDamage::MakePrim(NP2DSRenderStep::kLine, false, NP2DSRenderStep::kVtx, 0, 0, 0, 0, 0, w, 2);
    EXPECT_TRUE(view.Tied(line, 20, 4));
    EXPECT_FALSE(view.Tied(line, 20, 5));
    EXPECT_FALSE(view.Tied(line, 2, 2));
    EXPECT_FALSE(view.Tied(line, 1, 1));
    // A triangle ties along its three sides: the long one from (60.5,
    // 60.5) to (80.5, 80.5) through the centres on its diagonal.
    w[2] = w[1];
    w[0].x = 60.5f;
    w[0].y = 60.5f;
    w[1].x = 80.5f;
    w[1].y = 60.5f;
    w[2].x = 80.5f;
    w[2].y = 80.5f;
    w[3].x = 60.5f; // a fourth vertex a quad would have, no triangle's
    w[3].y = 80.5f;
    const Prim triangle =
        NP2DSDamage::MakePrim(NP2DSRenderStep::kPoly, true, NP2DSRenderStep::kVtx, 0, 1, 2, 0, 0, w, 3);
    EXPECT_TRUE(view.Tied(triangle, 70, 60));
    EXPECT_TRUE(view.Tied(triangle, 80, 70));
    EXPECT_TRUE(view.Tied(triangle, 70, 70));
    EXPECT_FALSE(view.Tied(triangle, 60, 70));
    EXPECT_FALSE(view.Tied(triangle, 70, 80));
    EXPECT_FALSE(view.Tied(triangle, 30, 30)); // towards its unused fourth vertex, the origin
    // A primitive no bigger than a point at a pixel's centre ties that
    // pixel; a side shorter than a pixel ties the centre it passes.
    const Prim point = QuadPrim(50.5f, 50.5f, 50.5f, 50.5f);
    EXPECT_TRUE(view.Tied(point, 50, 50));
    EXPECT_FALSE(view.Tied(point, 51, 50));
    const Prim sliver = QuadPrim(90.25f, 20.5f, 90.75f, 20.5f + hair);
    EXPECT_TRUE(view.Tied(sliver, 90, 20));
    // Through a view that turns the picture a quarter round (window x
    // taken from vertex y), the sides tie the turned pixels.
    NP2DSDamage::View turnedView = view;
    std::fill(std::begin(turnedView.transform.m), std::end(turnedView.transform.m), 0.0f);
    turnedView.transform.m[4] = 2.0f / 1024.0f;
    turnedView.transform.m[1] = -2.0f / 512.0f;
    turnedView.transform.m[12] = -1.0f;
    turnedView.transform.m[13] = 1.0f;
    turnedView.transform.m[10] = 1.0f;
    turnedView.transform.m[15] = 1.0f;
    ASSERT_TRUE(turnedView.Plain());
    EXPECT_TRUE(turnedView.Tied(quad, 25, 10));
    EXPECT_FALSE(turnedView.Tied(quad, 10, 25));
    // A view that is not plain (a perspective) ties nothing.
    NP2DSDamage::View perspective = view;
    perspective.transform.m[3] = 0.001f;
    ASSERT_FALSE(perspective.Plain());
    EXPECT_FALSE(perspective.Tied(quad, 10, 25));
}

// The tie's distance is a bound that counts: a side 1/128 of a pixel (two
// of the renderer's 1/256 steps) from a pixel's centre ties it, on either
// side of the centre, and one a 1/1024 pixel further does not (every
// coordinate here exact in floats).
TEST(CanvasDamage, ASideExactlyTheTieDistanceFromACentreTiesIt)
{
    const NP2DSDamage::View view = PixelView();
    const float tie = 1.0f / 128.0f, further = tie + 1.0f / 1024.0f;
    const struct
    {
        float left; // the quad's left side, at pixel column 10's centre (10.5) and beside it
        bool tied;
    } cases[] = {
        {10.5f + tie, true},
        {10.5f - tie, true},
        {10.5f + further, false},
        {10.5f - further, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        // Rows 20 to 36: pixel row 28's centre lies 7.5/16 of the side along.
        EXPECT_EQ(view.Tied(QuadPrim(c.left, 20.0f, 30.0f, 36.0f), 10, 28), c.tied);
    }
}

// Up to kMaxChanged primitives left unmatched are compared; one more, and
// the frame is drawn whole unfinished.
TEST(CanvasDamage, AtMostTheLimitOfChangedPrimitivesIsCompared)
{
    for (const size_t moved : {NP2DSCanvas::kMaxChanged / 2, NP2DSCanvas::kMaxChanged / 2 + 1}) {
        SCOPED_TRACE(moved);
        std::vector<Prim> before, after;
        for (size_t i = 0; i < moved; ++i) {
            const float x = static_cast<float>(i % 500);
            before.push_back(QuadPrim(x, 100, x + 1, 101));
            after.push_back(QuadPrim(x, 200, x + 1, 201)); // each moved: two unmatched
        }
        std::vector<NPRect> changed;
        EXPECT_EQ(NP2DSDamage::Changed(before, after, PixelView(), NP2DSCanvas::kMaxChanged, changed),
                  2 * moved <= NP2DSCanvas::kMaxChanged);
    }
}

// Changes whose primitives lie apart but whose window rectangles meet once
// each has its pixel's margin are redrawn as one: a pixel is never redrawn
// in two passes.
TEST(CanvasDamage, ChangesWhoseMarginsMeetAreOneRectangle)
{
    const Prim wide = QuadPrim(0, 0, 100, 10), tall = QuadPrim(101, 0, 110, 100), far = QuadPrim(400, 400, 410, 410);
    std::vector<NPRect> changed;
    ASSERT_TRUE(NP2DSDamage::Changed({}, {wide, tall, far}, PixelView(), NP2DSCanvas::kMaxChanged, changed));
    ASSERT_EQ(changed.size(), 3u);
    EXPECT_TRUE(changed[0].Meets(changed[1]));
    const std::vector<NPRect> gathered = NP2DSDamage::Gather(changed, NP2DSCanvas::kMaxBoxes);
    ASSERT_EQ(gathered.size(), 2u);
    EXPECT_TRUE(Holds(gathered[0], changed[0].Union(changed[1])));
    EXPECT_FALSE(gathered[0].Meets(gathered[1]));
}

// ------------------------------------------------------ the canvas on screen

constexpr int kWidth = 96;
constexpr int kHeight = 64;

// A sprite of the test scene.
struct Sprite
{
    float x0, y0, x1, y1;
    uint8_t r, g, b, a;
    bool blended;
    bool textured;
    bool shown = true;
    bool line = false;
};

// A board screen in small: a mark in the window's rim, an opaque backdrop a
// little inside the window (the held clear narrowed to the rim round it), a
// grid of blended textured tiles, a head-up bar, a moving sprite, a line.
struct Scene
{
    std::vector<Sprite> sprites;
    bool flushMidFrame = false;

    static Scene Board()
    {
        Scene s;
        s.sprites.push_back({0, 56, 4, 60, 255, 255, 255, 255, false, false});
        s.sprites.push_back({4, 10, kWidth - 4, kHeight - 3, 40, 60, 90, 255, false, true});
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 5; ++col) {
                const float x = 8.0f + 14.0f * static_cast<float>(col), y = 14.0f + 14.0f * static_cast<float>(row);
                s.sprites.push_back({x, y, x + 16, y + 16, 255, 255, 255, 200, true, true});
            }
        s.sprites.push_back({0, 0, kWidth, 8, 250, 200, 20, 160, true, false});          // head-up bar
        s.sprites.push_back({30.5f, 40, 44.5f, 54, 255, 90, 90, 255, false, true});      // moving, half-pixel edges
        s.sprites.push_back({10, 58, 80, 58, 0, 255, 0, 255, false, false, true, true}); // a line
        return s;
    }
    static constexpr size_t kMark = 0;
    static constexpr size_t kTile = 2; // first tile
    static constexpr size_t kBar = 17;
    static constexpr size_t kMoving = 18;
};

enum class Drawn
{
    kWhole,
    kPartial,
    kUnchanged,
};

class Canvas : public BatcherFixture
{
protected:
    explicit Canvas(bool depthBuffer = false) : BatcherFixture(kWidth, kHeight, depthBuffer) {}

    void SetUp() override
    {
        BatcherFixture::SetUp();
        m_slot = NP2DSTextureCache::sInstance->GetCommonTextureID(4, 4, NPPixelFormat::kRGBA8888);
        Upload(0);
    }
    void TearDown() override
    {
        canvas.reset();
        BatcherFixture::TearDown();
    }

public:
    // The texture's pixels, a pattern shifted by `seed`, alpha varying.
    void Upload(int seed)
    {
        uint8_t texels[64];
        for (int i = 0; i < 16; ++i) {
            texels[4 * i] = static_cast<uint8_t>(37 * i + seed * 11);
            texels[4 * i + 1] = static_cast<uint8_t>(91 * i + 13);
            texels[4 * i + 2] = static_cast<uint8_t>(151 * i + seed * 57);
            texels[4 * i + 3] = static_cast<uint8_t>(i % 4 == 0 ? 255 : 120 + 8 * i);
        }
        auto* texture = static_cast<NPCommonTexture*>(NP2DSTextureCache::sInstance->GetTexture(m_slot));
        texture->Upload(NPRect(0, 0, 4, 4), texels);
    }

protected:
    void Add(const Scene& scene)
    {
        for (size_t i = 0; i < scene.sprites.size(); ++i) {
            const Sprite& s = scene.sprites[i];
            if (!s.shown)
                continue;
            Vertex v[4];
            Quad(v, s.x0, s.y0, s.x1, s.y1, s.r, s.g, s.b, s.a);
            if (s.line) {
                v[1] = v[3];
                Step().AddNALine(v);
            } else if (s.blended) {
                Step().AddHARect(v, s.textured ? m_slot : NP2DSRenderStep::kNoTexture,
                                 s.textured ? NP2DSRenderStep::kModulate : NP2DSRenderStep::kVtx, 0, GL_SRC_ALPHA,
                                 GL_ONE_MINUS_SRC_ALPHA);
            } else {
                Step().AddNARect(v, s.textured ? m_slot : NP2DSRenderStep::kNoTexture,
                                 s.textured ? NP2DSRenderStep::kModulate : NP2DSRenderStep::kVtx, 0);
            }
            if (scene.flushMidFrame && i == Scene::kMark)
                Step().RenderImmediate();
        }
    }

    // The frame drawn straight to the window, as without a canvas.
    std::vector<uint32_t> Direct(const Scene& scene)
    {
        NPRender::ResetState();
        NPRender::ClearBeforeFirstDraw(NPRender::kClearColor, NPColor::Black, 1.0f, 0);
        Add(scene);
        Step().RenderImmediate();
        NPRender::FinishClear();
        return Frame();
    }

    static void Magenta()
    {
        glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // The frame drawn through the canvas, the window holding something
    // else (magenta) before, or what it held when it is kept.
    std::vector<uint32_t> Through(const Scene& scene, bool windowKept = false)
    {
        if (!windowKept)
            Magenta();
        NPRender::ResetState();
        EXPECT_TRUE(canvas->BeginFrame());
        NPRender::ClearBeforeFirstDraw(NPRender::kClearColor, NPColor::Black, 1.0f, 0);
        Add(scene);
        canvas->EndFrame(Step());
        GLint bound = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(bound, 0);
        return Frame();
    }

    static bool Whole(const std::vector<NPRect>& rects)
    {
        return rects.size() == 1 && rects[0] == NPRect(0, 0, kWidth, kHeight);
    }

    // What the screen shows after the window system copies the rectangles
    // given (rows from the top) from the window's buffer to it.
    static void Show(std::vector<uint32_t>& screen, const std::vector<uint32_t>& buffer,
                     const std::vector<NPRect>& rects)
    {
        screen.resize(buffer.size(), 0);
        for (const NPRect& r : rects)
            for (int y = std::max(r.top, 0); y < std::min(r.bottom, kHeight); ++y)
                for (int x = std::max(r.left, 0); x < std::min(r.right, kWidth); ++x)
                    screen[static_cast<size_t>(y * kWidth + x)] = buffer[static_cast<size_t>(y * kWidth + x)];
    }

    static std::string FirstDifference(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want)
    {
        for (size_t i = 0; i < got.size() && i < want.size(); ++i)
            if (got[i] != want[i])
                return "pixel " + std::to_string(i % kWidth) + "," + std::to_string(i / kWidth) + " is " +
                       std::to_string(got[i]) + ", drawn directly " + std::to_string(want[i]);
        return got.size() == want.size() ? "" : "sizes differ";
    }

public:
    // Frames of the scene, each changed from the one before as its case
    // says, through the canvas and straight to the window: the same pixels
    // every frame, drawn as the case expects.
    struct FrameCase
    {
        const char* what;
        std::function<void(Scene&, Canvas&)> change;
        Drawn drawn;
        size_t boxes = 0; // at least so many boxes a partial frame is redrawn in
    };
protected:
    // With the window kept, the window is never cleared between frames and
    // the canvas draws into it only where the frame changed: the direct
    // frames are drawn first, the scene then played again from its start.
    void Play(const std::vector<FrameCase>& frames, bool windowKept = false)
    {
        std::vector<std::vector<uint32_t>> directs;
        if (windowKept) {
            Scene scene = Scene::Board();
            for (const FrameCase& f : frames) {
                f.change(scene, *this);
                directs.push_back(Direct(scene));
            }
            Upload(0);
            Magenta();
        }
        canvas = std::make_unique<NP2DSCanvas>(windowKept ? NP2DSCanvas::Mode::kKeptWindow
                                                          : NP2DSCanvas::Mode::kTexture);
        Scene scene = Scene::Board();
        // What a kept window's screen shows: only the rectangles the canvas
        // tells are copied to it from the window's buffer.
        std::vector<uint32_t> screen;
        for (size_t i = 0; i < frames.size(); ++i) {
            const FrameCase& f = frames[i];
            SCOPED_TRACE(f.what);
            f.change(scene, *this);
            const std::vector<uint32_t> direct = windowKept ? directs[i] : Direct(scene);
            const NP2DSCanvas::Stats before = canvas->GetStats();
            const std::vector<uint32_t> through = Through(scene, windowKept);
            EXPECT_EQ(FirstDifference(through, direct), "");
            const std::vector<NPRect> shown = canvas->WindowChanged();
            if (!windowKept || f.drawn == Drawn::kWhole)
                EXPECT_TRUE(Whole(shown));
            Show(screen, through, shown);
            EXPECT_EQ(FirstDifference(screen, direct), "") << "on the screen";
            const NP2DSCanvas::Stats& after = canvas->GetStats();
            EXPECT_EQ(after.whole - before.whole, f.drawn == Drawn::kWhole ? 1u : 0u);
            EXPECT_EQ(after.partial - before.partial, f.drawn == Drawn::kPartial ? 1u : 0u);
            EXPECT_EQ(after.unchanged - before.unchanged, f.drawn == Drawn::kUnchanged ? 1u : 0u);
            if (f.drawn == Drawn::kPartial) {
                int area = 0;
                for (const NPRect& r : canvas->GetLastRedrawn())
                    area += r.Width() * r.Height();
                EXPECT_LT(area, kWidth * kHeight / 2);
                EXPECT_GE(canvas->GetLastRedrawn().size(), f.boxes);
            }
            if (f.drawn == Drawn::kUnchanged && windowKept)
                EXPECT_TRUE(shown.empty());
        }
    }

    std::unique_ptr<NP2DSCanvas> canvas;
    uint32_t m_slot = 0;
};

const std::vector<Canvas::FrameCase>& BoardFrames()
{
    static const std::vector<Canvas::FrameCase> frames = {
        {"the first frame", [](Scene&, Canvas&) {}, Drawn::kWhole},
        {"nothing changed", [](Scene&, Canvas&) {}, Drawn::kUnchanged},
        {"a sprite moved: its old place repainted",
         [](Scene& s, Canvas&) {
             s.sprites[Scene::kMoving].x0 += 5;
             s.sprites[Scene::kMoving].x1 += 5;
         },
         Drawn::kPartial},
        {"a tile hidden: the backdrop under it again",
         [](Scene& s, Canvas&) { s.sprites[Scene::kTile + 6].shown = false; }, Drawn::kPartial},
        {"the tile shown again, another one fading",
         [](Scene& s, Canvas&) {
             s.sprites[Scene::kTile + 6].shown = true;
             s.sprites[Scene::kTile + 2].a = 90;
         },
         Drawn::kPartial},
        {"the head-up bar recoloured over the tiles and the rim",
         [](Scene& s, Canvas&) { s.sprites[Scene::kBar].g = 90; }, Drawn::kPartial},
        {"a sprite moved into the cleared rim",
         [](Scene& s, Canvas&) {
             s.sprites[Scene::kMoving].x0 = kWidth - 10.0f;
             s.sprites[Scene::kMoving].x1 = kWidth + 3.0f;
         },
         Drawn::kPartial},
        {"the mark and the moving sprite changed far apart",
         [](Scene& s, Canvas&) {
             s.sprites[Scene::kMark].g = 20;
             s.sprites[Scene::kMoving].x0 -= 30;
             s.sprites[Scene::kMoving].x1 -= 30;
         },
         Drawn::kPartial, 2},
        {"two overlapping tiles swap their order",
         [](Scene& s, Canvas&) { std::swap(s.sprites[Scene::kTile], s.sprites[Scene::kTile + 1]); }, Drawn::kPartial},
        {"the texture's pixels uploaded again: every textured sprite", [](Scene&, Canvas& c) { c.Upload(3); },
         Drawn::kWhole},
        {"nothing changed after a whole frame", [](Scene&, Canvas&) {}, Drawn::kUnchanged},
        {"a flush of its own before the frame's last: drawn whole", [](Scene& s, Canvas&) { s.flushMidFrame = true; },
         Drawn::kWhole},
        {"the frame after it is drawn whole too", [](Scene& s, Canvas&) { s.flushMidFrame = false; }, Drawn::kWhole},
        {"a change over most of the screen: drawn whole",
         [](Scene& s, Canvas&) {
             s.sprites.push_back({2, 2, kWidth - 2, kHeight - 2, 0, 0, 255, 60, true, false});
         },
         Drawn::kWhole},
        {"it goes again", [](Scene& s, Canvas&) { s.sprites.pop_back(); }, Drawn::kWhole},
        {"the view moved: drawn whole",
         [](Scene&, Canvas&) { NPRender::GetCamera()->GetOrthoProjection().Ortho2D(kWidth + 8.0f, kHeight, 0, 1000); },
         Drawn::kWhole},
        {"the view back",
         [](Scene&, Canvas&) { NPRender::GetCamera()->GetOrthoProjection().Ortho2D(kWidth, kHeight, 0, 1000); },
         Drawn::kWhole},
        {"a last small move",
         [](Scene& s, Canvas&) {
             s.sprites[Scene::kMoving].x0 -= 20;
             s.sprites[Scene::kMoving].x1 -= 20;
         },
         Drawn::kPartial},
    };
    return frames;
}

TEST_F(Canvas, FramesRedrawnWhereTheyChangedHaveTheDirectFramesPixels)
{
    Play(BoardFrames());
}

class CanvasWithDepth : public Canvas
{
protected:
    CanvasWithDepth() : Canvas(true) {}
};

// A window with a depth buffer: the batcher tests depth in the canvas as in
// the window.
TEST_F(CanvasWithDepth, FramesRedrawnWhereTheyChangedHaveTheDirectFramesPixels)
{
    Play(BoardFrames());
}

// A window that keeps its frame (shown by copying, never swapped): each
// frame is drawn into it only where it changed, those boxes are what is
// shown, and the window holds every frame's pixels.
TEST_F(Canvas, AKeptWindowIsRedrawnOnlyWhereTheFrameChangedAndHoldsEveryFrame)
{
    Play(BoardFrames(), true);
}

// What the canvas did not put in a kept window makes it draw and show the
// whole frame again: a draw into the window after the canvas's frame, a
// frame drawn without the canvas.
TEST_F(Canvas, AKeptWindowIsDrawnWholeAfterWhatTheCanvasDidNotDraw)
{
    canvas = std::make_unique<NP2DSCanvas>(NP2DSCanvas::Mode::kKeptWindow);
    Scene scene = Scene::Board();
    const auto moveALittle = [&scene] {
        scene.sprites[Scene::kMoving].x0 += 3;
        scene.sprites[Scene::kMoving].x1 += 3;
    };

    Through(scene);
    EXPECT_TRUE(Whole(canvas->WindowChanged()));
    moveALittle();
    Through(scene, true);
    EXPECT_FALSE(canvas->WindowChanged().empty());
    EXPECT_FALSE(Whole(canvas->WindowChanged()));

    // A draw into the window after the frame: the window is shown whole,
    // and the next frame drawn whole.
    moveALittle();
    Through(scene, true);
    Vertex v[4];
    Quad(v, 0, 0, 6, 6, 0, 255, 255, 255);
    Step().AddNARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, 0);
    Step().RenderImmediate();
    EXPECT_TRUE(Whole(canvas->WindowChanged()));
    moveALittle();
    std::vector<uint32_t> direct = Direct(scene);
    EXPECT_EQ(FirstDifference(Through(scene), direct), "");
    EXPECT_TRUE(Whole(canvas->WindowChanged()));

    // A frame drawn without the canvas (a viewport off the corner).
    glViewport(8, 0, kWidth - 8, kHeight);
    NPRender::ResetState();
    EXPECT_FALSE(canvas->BeginFrame());
    Add(scene);
    canvas->EndFrame(Step());
    glViewport(0, 0, kWidth, kHeight);
    EXPECT_TRUE(Whole(canvas->WindowChanged()));
    moveALittle();
    direct = Direct(scene);
    EXPECT_EQ(FirstDifference(Through(scene), direct), "");
    EXPECT_TRUE(Whole(canvas->WindowChanged()));
}

// Off, the canvas draws every frame straight to the window, whole, and
// shows it whole.
TEST_F(Canvas, OffDrawsEveryFrameStraightToTheWindow)
{
    canvas = std::make_unique<NP2DSCanvas>(NP2DSCanvas::Mode::kOff);
    for (int frame = 0; frame < 2; ++frame) {
        Magenta();
        NPRender::ResetState();
        EXPECT_FALSE(canvas->BeginFrame());
        NPRender::ClearBeforeFirstDraw(NPRender::kClearColor, NPColor::Black, 1.0f, 0);
        Add(Scene::Board());
        canvas->EndFrame(Step());
        const std::vector<uint32_t> through = Frame();
        EXPECT_EQ(FirstDifference(through, Direct(Scene::Board())), "");
        const std::vector<NPRect> shown = canvas->WindowChanged();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(Holds(shown[0], NPRect(0, 0, kWidth, kHeight)));
    }
    const NP2DSCanvas::Stats& stats = canvas->GetStats();
    EXPECT_EQ(stats.whole + stats.partial + stats.unchanged, 0u);
}

// The frame drawn whole off the window, for a check of what the window
// shows, has the pixels of the frame drawn straight to the window, on a
// frame redrawn only where it changed too; a frame that flushed before its
// last flush is not whole there, and waits for the next.
TEST_F(Canvas, TheWholePictureIsTheFrameDrawnStraightToTheWindow)
{
    for (const NP2DSCanvas::Mode mode : {NP2DSCanvas::Mode::kTexture, NP2DSCanvas::Mode::kKeptWindow}) {
        SCOPED_TRACE(mode == NP2DSCanvas::Mode::kTexture ? "texture" : "kept window");
        const bool kept = mode == NP2DSCanvas::Mode::kKeptWindow;
        canvas = std::make_unique<NP2DSCanvas>(mode);
        // Before any frame: the whole window (whatever its size) to show.
        const std::vector<NPRect> before = canvas->WindowChanged();
        ASSERT_EQ(before.size(), 1u);
        EXPECT_TRUE(before[0].left <= 0 && before[0].top <= 0 && before[0].right >= kWidth &&
                    before[0].bottom >= kHeight);
        Scene scene = Scene::Board();
        Through(scene, kept);
        EXPECT_EQ(canvas->GetWholePicture(), nullptr) << "not asked for";
        scene.sprites[Scene::kMoving].x0 += 2.5f;
        scene.sprites[Scene::kMoving].x1 += 2.5f;
        scene.flushMidFrame = true;
        canvas->WantWholePicture();
        Through(scene, kept);
        EXPECT_EQ(canvas->GetWholePicture(), nullptr);
        scene.flushMidFrame = false;
        // The frame after it (drawn whole), then one redrawn where it changed.
        for (const bool whole : {true, false}) {
            SCOPED_TRACE(whole ? "drawn whole" : "drawn where it changed");
            if (!whole) {
                canvas->WantWholePicture();
                scene.sprites[Scene::kMoving].x0 += 2.5f;
                scene.sprites[Scene::kMoving].x1 += 2.5f;
            }
            const NP2DSCanvas::Stats before = canvas->GetStats();
            // What the canvas drew is the direct frame (the frame tests above).
            std::vector<uint32_t> rgb = Through(scene, kept);
            EXPECT_EQ(canvas->GetStats().whole, before.whole + (whole ? 1 : 0));
            const NP2DSCanvas::Picture* picture = canvas->GetWholePicture();
            ASSERT_NE(picture, nullptr);
            ASSERT_EQ(picture->width, kWidth);
            ASSERT_EQ(picture->height, kHeight);
            for (uint32_t& pixel : rgb)
                pixel = ((pixel & 0xFFu) << 16) | (pixel & 0xFF00u) | ((pixel >> 16) & 0xFFu);
            EXPECT_EQ(FirstDifference(picture->pixels, rgb), "");
        }
        // Asked once: the next frame draws none.
        Through(scene, kept);
        EXPECT_EQ(canvas->GetWholePicture(), nullptr);
    }
}

// A frame that changed nothing costs a kept window no OpenGL call: no draw,
// no clear (not even one scissored to nothing, which is still a pass over
// the screen on a software renderer), no scissor; and shows nothing.
// A frame drawn in passes: the batcher plans the flush's draw calls once,
// each held primitive in one of them (as many in each as it draws), and a
// pass issues only the calls flagged for it, one OpenGL draw each, clearing
// depth inside the pass where the planned calls test it (a window with a
// depth buffer), nothing where they do not; the plan goes with the passes.
void PassesIssueThePlannedCalls(NP2DSRenderStep& step, const std::function<void()>& add, bool depthBuffer)
{
    NPRender::ResetState();
    add();
    std::vector<NP2DSDamage::Prim> held;
    step.CollectHeld(held);
    step.BeginPasses();
    const size_t calls = step.GetPassDrawCount();
    ASSERT_GT(calls, 2u);
    const std::vector<uint16_t> drawOf = step.PassDrawOfHeld();
    ASSERT_EQ(drawOf.size(), held.size());
    std::vector<size_t> inCall(calls, 0);
    for (uint16_t d : drawOf) {
        ASSERT_LT(d, calls);
        ++inCall[d];
    }
    for (size_t d = 0; d < calls; ++d)
        EXPECT_EQ(inCall[d], step.GetPassDraw(d).count) << "call " << d;
    bool tested = false;
    for (size_t d = 0; d < calls; ++d)
        tested = tested || step.GetPassDraw(d).depthTest;
    EXPECT_EQ(tested, depthBuffer);
    for (size_t only = 0; only < calls; only += calls - 1) {
        std::vector<bool> selected(calls, false);
        selected[only] = true;
        g_glDraws = g_glClears = 0;
        step.RenderPass(selected);
        EXPECT_EQ(g_glDraws, 1) << "call " << only;
        EXPECT_EQ(g_glClears, tested ? 1 : 0) << "call " << only;
    }
    g_glDraws = 0;
    step.RenderPass(std::vector<bool>(calls, false));
    EXPECT_EQ(g_glDraws, 0);
    step.EndPasses();
    EXPECT_EQ(step.GetPassDrawCount(), 0u);
    EXPECT_EQ(step.GetVertexCount(), 0u);

    // The passes over, primitives added go to the next flush as before it:
    // an opaque quad over the whole screen drops what it hides.
    add();
    const uint32_t dropped = step.GetHiddenDropCount();
    NP2DSRenderPool::Vertex cover[4];
    BatcherFixture::Quad(cover, 0, 0, static_cast<float>(NPRender::GetResolutionW()),
                         static_cast<float>(NPRender::GetResolutionH()), 9, 9, 9, 255);
    step.AddNARect(cover, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, 0);
    EXPECT_GT(step.GetHiddenDropCount(), dropped);
    step.Clear();

    // Without the depth test (a control drawn through a perspective), no
    // planned call tests depth, whatever the flush before it marked.
    add();
    step.SetZTest(false);
    const uint32_t depthFree = step.GetDepthFreeFlushCount();
    step.BeginPasses();
    for (size_t d = 0; d < step.GetPassDrawCount(); ++d)
        EXPECT_FALSE(step.GetPassDraw(d).depthTest) << "call " << d;
    EXPECT_EQ(step.GetDepthFreeFlushCount(), depthFree);
    step.EndPasses();
    step.SetZTest(true);
}

TEST_F(Canvas, APassIssuesOnlyTheFlushsPlannedCallsFlaggedForIt)
{
    PassesIssueThePlannedCalls(Step(), [this] { Add(Scene::Board()); }, false);
}

TEST_F(CanvasWithDepth, APassIssuesOnlyTheFlushsPlannedCallsFlaggedForIt)
{
    PassesIssueThePlannedCalls(Step(), [this] { Add(Scene::Board()); }, true);
}

TEST_F(Canvas, AnUnchangedFrameMakesNoOpenGLCall)
{
    canvas = std::make_unique<NP2DSCanvas>(NP2DSCanvas::Mode::kKeptWindow);
    const Scene scene = Scene::Board();
    Through(scene);
    const std::vector<uint32_t> before = Frame();
    NPRender::ResetState();
    ASSERT_TRUE(canvas->BeginFrame());
    NPRender::ClearBeforeFirstDraw(NPRender::kClearColor, NPColor::Black, 1.0f, 0);
    Add(scene);
    g_glCalls = 0;
    const uint64_t cached = NPRenderState::Current().GetCallCount();
    canvas->EndFrame(Step());
    EXPECT_EQ(g_glCalls, 0);
    EXPECT_EQ(NPRenderState::Current().GetCallCount(), cached);
    EXPECT_EQ(canvas->GetStats().unchanged, 1u);
    EXPECT_TRUE(canvas->WindowChanged().empty());
    EXPECT_EQ(FirstDifference(Frame(), before), "");
    // Nothing held is left for the next frame.
    EXPECT_EQ(Step().GetVertexCount(), 0u);
    EXPECT_EQ(NPRenderState::Current().GetDeferredClear(), 0u);
}

TEST_F(Canvas, AViewportOffTheWindowCornerDrawsStraightToTheWindow)
{
    canvas = std::make_unique<NP2DSCanvas>(NP2DSCanvas::Mode::kTexture);
    glViewport(8, 0, kWidth - 8, kHeight);
    NPRender::ResetState();
    EXPECT_FALSE(canvas->BeginFrame());
    NPRender::ClearBeforeFirstDraw(NPRender::kClearColor, NPColor::Black, 1.0f, 0);
    Add(Scene::Board());
    canvas->EndFrame(Step());
    glViewport(0, 0, kWidth, kHeight);
    EXPECT_EQ(Step().GetVertexCount(), 0u);
    EXPECT_EQ(NPRenderState::Current().GetDeferredClear(), 0u);
    const NP2DSCanvas::Stats& stats = canvas->GetStats();
    EXPECT_EQ(stats.whole + stats.partial + stats.unchanged, 0u);
    // The next frame on the window's viewport starts whole.
    EXPECT_EQ(FirstDifference(Through(Scene::Board()), Direct(Scene::Board())), "");
    EXPECT_EQ(canvas->GetStats().whole, 1u);
}


// ------------------------------------------------ a box drawn by the flush's calls

// Falling stars of the result page, one texture and program, as the game
// drew them in a frame the screen check found wrong (positions to the last
// bit): the last one crosses the window's top edge, and the twelfth has its
// left edge a five-hundredth of a pixel from a pixel's centre.
struct FallingStar
{
    struct
    {
        float x, y, u, v;
        uint32_t rgba;
    } v[4];
};
const FallingStar kFallingStars[] = {
    {{{0x1.8e72fcp+9, 0x1.4a03d8p+8, 0x0p+0, 0x1p+0, 0xd8e7b0ff},
      {0x1.9969ep+9, 0x1.34160ep+8, 0x1p+0, 0x0p+0, 0xd8e7b0ff},
      {0x1.8e72fcp+9, 0x1.34160ep+8, 0x0p+0, 0x0p+0, 0xd8e7b0ff},
      {0x1.9969ep+9, 0x1.4a03d8p+8, 0x1p+0, 0x1p+0, 0xd8e7b0ff}}},
    {{{0x1.8d645ep+9, 0x1.3b28d8p+8, 0x0p+0, 0x1p+0, 0xf4b3e5ff},
      {0x1.97ea9ap+9, 0x1.261c64p+8, 0x1p+0, 0x0p+0, 0xf4b3e5ff},
      {0x1.8d645ep+9, 0x1.261c64p+8, 0x0p+0, 0x0p+0, 0xf4b3e5ff},
      {0x1.97ea9ap+9, 0x1.3b28d8p+8, 0x1p+0, 0x1p+0, 0xf4b3e5ff}}},
    {{{0x1.85ffcep+9, 0x1.e067p+7, 0x0p+0, 0x1p+0, 0xefe270ff},
      {0x1.8e847ep+9, 0x1.be543ep+7, 0x1p+0, 0x0p+0, 0xefe270ff},
      {0x1.85ffcep+9, 0x1.be543ep+7, 0x0p+0, 0x0p+0, 0xefe270ff},
      {0x1.8e847ep+9, 0x1.e067p+7, 0x1p+0, 0x1p+0, 0xefe270ff}}},
    {{{0x1.880c1ep+9, 0x1.4dbdd2p+8, 0x0p+0, 0x1p+0, 0xd8b358ff},
      {0x1.9255dap+9, 0x1.392a5ap+8, 0x1p+0, 0x0p+0, 0xd8b358ff},
      {0x1.880c1ep+9, 0x1.392a5ap+8, 0x0p+0, 0x0p+0, 0xd8b358ff},
      {0x1.9255dap+9, 0x1.4dbdd2p+8, 0x1p+0, 0x1p+0, 0xd8b358ff}}},
    {{{0x1.788e36p+9, 0x1.604feap+8, 0x0p+0, 0x1p+0, 0xe8993eff},
      {0x1.81ee1ep+9, 0x1.4d901ap+8, 0x1p+0, 0x0p+0, 0xe8993eff},
      {0x1.788e36p+9, 0x1.4d901ap+8, 0x0p+0, 0x0p+0, 0xe8993eff},
      {0x1.81ee1ep+9, 0x1.604feap+8, 0x1p+0, 0x1p+0, 0xe8993eff}}},
    {{{0x1.78458ap+9, 0x1.d80358p+7, 0x0p+0, 0x1p+0, 0xe3c096ff},
      {0x1.80487cp+9, 0x1.b7f79p+7, 0x1p+0, 0x0p+0, 0xe3c096ff},
      {0x1.78458ap+9, 0x1.b7f79p+7, 0x0p+0, 0x0p+0, 0xe3c096ff},
      {0x1.80487cp+9, 0x1.d80358p+7, 0x1p+0, 0x1p+0, 0xe3c096ff}}},
    {{{0x1.962a7ap+9, 0x1.15c43ap+8, 0x0p+0, 0x1p+0, 0xd4cd3cff},
      {0x1.9ef76cp+9, 0x1.042a58p+8, 0x1p+0, 0x0p+0, 0xd4cd3cff},
      {0x1.962a7ap+9, 0x1.042a58p+8, 0x0p+0, 0x0p+0, 0xd4cd3cff},
      {0x1.9ef76cp+9, 0x1.15c43ap+8, 0x1p+0, 0x1p+0, 0xd4cd3cff}}},
    {{{0x1.88096cp+9, 0x1.d9ec7ep+7, 0x0p+0, 0x1p+0, 0xd4cb46ff},
      {0x1.934166p+9, 0x1.ad0c98p+7, 0x1p+0, 0x0p+0, 0xd4cb46ff},
      {0x1.88096cp+9, 0x1.ad0c98p+7, 0x0p+0, 0x0p+0, 0xd4cb46ff},
      {0x1.934166p+9, 0x1.d9ec7ep+7, 0x1p+0, 0x1p+0, 0xd4cb46ff}}},
    {{{0x1.93e38ap+9, 0x1.440ce2p+8, 0x0p+0, 0x1p+0, 0xfaa77dff},
      {0x1.9fb778p+9, 0x1.2c6506p+8, 0x1p+0, 0x0p+0, 0xfaa77dff},
      {0x1.93e38ap+9, 0x1.2c6506p+8, 0x0p+0, 0x0p+0, 0xfaa77dff},
      {0x1.9fb778p+9, 0x1.440ce2p+8, 0x1p+0, 0x1p+0, 0xfaa77dff}}},
    {{{0x1.94749ep+9, 0x1.f4ed8p+7, 0x0p+0, 0x1p+0, 0xf1fe81ff},
      {0x1.9bbaf8p+9, 0x1.d7d418p+7, 0x1p+0, 0x0p+0, 0xf1fe81ff},
      {0x1.94749ep+9, 0x1.d7d418p+7, 0x0p+0, 0x0p+0, 0xf1fe81ff},
      {0x1.9bbaf8p+9, 0x1.f4ed8p+7, 0x1p+0, 0x1p+0, 0xf1fe81ff}}},
    {{{0x1.9585aep+9, 0x1.1f8654p+8, 0x0p+0, 0x1p+0, 0xe2c18fff},
      {0x1.9fad8ep+9, 0x1.0b3694p+8, 0x1p+0, 0x0p+0, 0xe2c18fff},
      {0x1.9585aep+9, 0x1.0b3694p+8, 0x0p+0, 0x0p+0, 0xe2c18fff},
      {0x1.9fad8ep+9, 0x1.1f8654p+8, 0x1p+0, 0x1p+0, 0xe2c18fff}}},
    {{{0x1.91c03ep+9, 0x1.269212p+8, 0x0p+0, 0x1p+0, 0xf6c3beff},
      {0x1.9be134p+9, 0x1.125026p+8, 0x1p+0, 0x0p+0, 0xf6c3beff},
      {0x1.91c03ep+9, 0x1.125026p+8, 0x0p+0, 0x0p+0, 0xf6c3beff},
      {0x1.9be134p+9, 0x1.269212p+8, 0x1p+0, 0x1p+0, 0xf6c3beff}}},
    {{{0x1.901db6p+9, 0x1.ffd08cp+7, 0x0p+0, 0x1p+0, 0xfdd6b6ff},
      {0x1.978fb6p+9, 0x1.e2088ap+7, 0x1p+0, 0x0p+0, 0xfdd6b6ff},
      {0x1.901db6p+9, 0x1.e2088ap+7, 0x0p+0, 0x0p+0, 0xfdd6b6ff},
      {0x1.978fb6p+9, 0x1.ffd08cp+7, 0x1p+0, 0x1p+0, 0xfdd6b6ff}}},
    {{{0x1.c0dbf4p+9, 0x1.d98cdp+7, 0x0p+0, 0x1p+0, 0xd0da68ff},
      {0x1.cc7ed4p+9, 0x1.ab015p+7, 0x1p+0, 0x0p+0, 0xd0da68ff},
      {0x1.c0dbf4p+9, 0x1.ab015p+7, 0x0p+0, 0x0p+0, 0xd0da68ff},
      {0x1.cc7ed4p+9, 0x1.d98cdp+7, 0x1p+0, 0x1p+0, 0xd0da68ff}}},
    {{{0x1.f0bf5cp+8, 0x1.75468p+5, 0x0p+0, 0x1p+0, 0xdfd0ccff},
      {0x1.025a5p+9, 0x1.ab38ap+4, 0x1p+0, 0x0p+0, 0xdfd0ccff},
      {0x1.f0bf5cp+8, 0x1.ab38ap+4, 0x0p+0, 0x0p+0, 0xdfd0ccff},
      {0x1.025a5p+9, 0x1.75468p+5, 0x1p+0, 0x1p+0, 0xdfd0ccff}}},
    {{{0x1.bdbd52p+9, 0x1.10df9cp+8, 0x0p+0, 0x1p+0, 0xeaedc1ff},
      {0x1.c62c8cp+9, 0x1.000128p+8, 0x1p+0, 0x0p+0, 0xeaedc1ff},
      {0x1.bdbd52p+9, 0x1.000128p+8, 0x0p+0, 0x0p+0, 0xeaedc1ff},
      {0x1.c62c8cp+9, 0x1.10df9cp+8, 0x1p+0, 0x1p+0, 0xeaedc1ff}}},
    {{{0x1.b36e9cp+9, 0x1.67366ep+8, 0x0p+0, 0x1p+0, 0xd8b259ff},
      {0x1.be4ab8p+9, 0x1.517e38p+8, 0x1p+0, 0x0p+0, 0xd8b259ff},
      {0x1.b36e9cp+9, 0x1.517e38p+8, 0x0p+0, 0x0p+0, 0xd8b259ff},
      {0x1.be4ab8p+9, 0x1.67366ep+8, 0x1p+0, 0x1p+0, 0xd8b259ff}}},
    {{{0x1.1827f4p+9, 0x1.870f3p+4, 0x0p+0, 0x1p+0, 0xd0ded7ff},
      {0x1.224a28p+9, 0x1.0b22cp+2, 0x1p+0, 0x0p+0, 0xd0ded7ff},
      {0x1.1827f4p+9, 0x1.0b22cp+2, 0x0p+0, 0x0p+0, 0xd0ded7ff},
      {0x1.224a28p+9, 0x1.870f3p+4, 0x1p+0, 0x1p+0, 0xd0ded7ff}}},
    {{{0x1.c79aecp+9, 0x1.9d31b2p+6, 0x0p+0, 0x1p+0, 0xccf594ff},
      {0x1.d0f83cp+9, 0x1.52472ap+6, 0x1p+0, 0x0p+0, 0xccf594ff},
      {0x1.c79aecp+9, 0x1.52472ap+6, 0x0p+0, 0x0p+0, 0xccf594ff},
      {0x1.d0f83cp+9, 0x1.9d31b2p+6, 0x1p+0, 0x1p+0, 0xccf594ff}}},
    {{{0x1.a7972p+9, 0x1.4adfcp+8, 0x0p+0, 0x1p+0, 0xdef0efff},
      {0x1.b09086p+9, 0x1.38ecf4p+8, 0x1p+0, 0x0p+0, 0xdef0efff},
      {0x1.a7972p+9, 0x1.38ecf4p+8, 0x0p+0, 0x0p+0, 0xdef0efff},
      {0x1.b09086p+9, 0x1.4adfcp+8, 0x1p+0, 0x1p+0, 0xdef0efff}}},
    {{{0x1.785144p+9, 0x1.52c5p+3, 0x0p+0, 0x1p+0, 0xf3afdbff},
      {0x1.841bbcp+9, -0x1.9fd9p+3, 0x1p+0, 0x0p+0, 0xf3afdbff},
      {0x1.785144p+9, -0x1.9fd9p+3, 0x0p+0, 0x0p+0, 0xf3afdbff},
      {0x1.841bbcp+9, 0x1.52c5p+3, 0x1p+0, 0x1p+0, 0xf3afdbff}}},
};
constexpr size_t kTieStar = 11;

class CanvasOverFallingStars : public BatcherFixture
{
protected:
    static constexpr int kScreenW = 960;
    static constexpr int kScreenH = 640;

    CanvasOverFallingStars() : BatcherFixture(kScreenW, kScreenH, false) {}

    void SetUp() override
    {
        BatcherFixture::SetUp();
        m_star = NP2DSTextureCache::sInstance->GetCommonTextureID(4, 4, NPPixelFormat::kRGBA8888);
        const std::vector<uint8_t> white(64, 255);
        static_cast<NPCommonTexture*>(NP2DSTextureCache::sInstance->GetTexture(m_star))
            ->Upload(NPRect(0, 0, 4, 4), white.data());
    }
    void TearDown() override
    {
        canvas.reset();
        BatcherFixture::TearDown();
    }

    // The page's backdrop, the stars (the one at kTieStar tinted by `tint`)
    // and a mark far from them at (markX, 560).
    void Add(uint8_t tint, float markX)
    {
        Vertex v[4];
        Quad(v, 0, 0, kScreenW, kScreenH, 40, 60, 90, 255);
        Step().AddNARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, 0);
        for (size_t s = 0; s < std::size(kFallingStars); ++s) {
            for (int k = 0; k < 4; ++k) {
                const auto& in = kFallingStars[s].v[k];
                v[k] = Vertex();
                v[k].x = in.x;
                v[k].y = in.y;
                v[k].u = in.u;
                v[k].v = in.v;
                v[k].r = static_cast<uint8_t>((in.rgba >> 24) - (s == kTieStar ? tint : 0));
                v[k].g = static_cast<uint8_t>(in.rgba >> 16);
                v[k].b = static_cast<uint8_t>(in.rgba >> 8);
                v[k].a = static_cast<uint8_t>(in.rgba);
            }
            Step().AddHARect(v, m_star, NP2DSRenderStep::kModulate, 1, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        Quad(v, markX, 560, markX + 12, 572, 250, 200, 20, 160);
        Step().AddHARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, 0, GL_SRC_ALPHA,
                         GL_ONE_MINUS_SRC_ALPHA);
    }

    std::vector<uint32_t> Direct(uint8_t tint, float markX)
    {
        NPRender::ResetState();
        NPRender::ClearBeforeFirstDraw(NPRender::kClearColor, NPColor::Black, 1.0f, 0);
        Add(tint, markX);
        Step().RenderImmediate();
        NPRender::FinishClear();
        return Frame();
    }

    std::vector<uint32_t> Through(uint8_t tint, float markX)
    {
        NPRender::ResetState();
        EXPECT_TRUE(canvas->BeginFrame());
        NPRender::ClearBeforeFirstDraw(NPRender::kClearColor, NPColor::Black, 1.0f, 0);
        Add(tint, markX);
        canvas->EndFrame(Step());
        return Frame();
    }

    std::unique_ptr<NP2DSCanvas> canvas;
    uint32_t m_star = 0;
};

// After a frame, the canvas tells the pixels its primitives tie: the star
// whose left side lies 1/500 of a pixel from a pixel column's centres ties
// that column along it, and nothing away from its sides; the next frame's
// primitives replace the last's.
TEST_F(CanvasOverFallingStars, TheLastFramesPrimitivesTellTheTiedPixels)
{
    canvas = std::make_unique<NP2DSCanvas>(NP2DSCanvas::Mode::kTexture);
    Through(0, 100);
    EXPECT_TRUE(canvas->TiedAt(803, 281));
    EXPECT_TRUE(canvas->TiedAt(803, 290));
    EXPECT_FALSE(canvas->TiedAt(804, 281));
    EXPECT_FALSE(canvas->TiedAt(803, 200));
    EXPECT_FALSE(canvas->TiedAt(500, 500));
    // The page's backdrop's sides run along the window's edges, between
    // pixels, through no centre.
    EXPECT_FALSE(canvas->TiedAt(0, 300));
    NPRender::ResetState();
    ASSERT_TRUE(canvas->BeginFrame());
    Vertex v[4];
    Quad(v, 0, 0, kScreenW, kScreenH, 40, 60, 90, 255);
    Step().AddNARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, 0);
    canvas->EndFrame(Step());
    EXPECT_FALSE(canvas->TiedAt(803, 281));
}

// The software renderer draws a primitive on one road or another by what
// else its draw call holds (a star crossing the window's edge among them):
// a box redrawn with a part of one of the flush's draw calls lit a pixel
// column of a star's edge that the frame drawn whole did not, six to nine
// levels apart. A box is redrawn with every draw call of the flush that
// lights it, whole, so the frame redrawn in boxes has the whole frame's
// pixels to the last bit.
TEST_F(CanvasOverFallingStars, BoxesRedrawTheFlushsOwnDrawCalls)
{
    for (const NP2DSCanvas::Mode mode : {NP2DSCanvas::Mode::kTexture, NP2DSCanvas::Mode::kKeptWindow}) {
        SCOPED_TRACE(mode == NP2DSCanvas::Mode::kTexture ? "texture" : "kept window");
        // The second frame drawn straight to the window first: a kept
        // window holds the canvas's frames only while nothing else draws.
        const std::vector<uint32_t> direct = Direct(1, 130);
        canvas = std::make_unique<NP2DSCanvas>(mode);
        Through(0, 100);
        // The tied star recoloured and the mark moved, far apart: two boxes.
        const std::vector<uint32_t> through = Through(1, 130);
        ASSERT_GE(canvas->GetLastRedrawn().size(), 2u);
        size_t differing = 0, first = through.size();
        for (size_t i = 0; i < through.size() && i < direct.size(); ++i)
            if (through[i] != direct[i]) {
                ++differing;
                first = std::min(first, i);
            }
        EXPECT_EQ(differing, 0u) << "first at " << first % kScreenW << "," << first / kScreenW;
    }
}
} // namespace
