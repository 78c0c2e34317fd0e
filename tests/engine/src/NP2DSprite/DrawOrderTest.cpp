#include "NP2DSDrawOrder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Vertex = NP2DSDrawOrder::Vertex;
using Pack = NP2DSDrawOrder::Pack;

// A submitted primitive: its pack (blended or not, and which), its kind and
// where it lies.
struct Sub
{
    bool blended;
    uint16_t pack;
    uint32_t kind;
    float x0, y0, x1, y1;
};

// Packs holding primitives as the batcher holds them: each primitive's
// vertices in one table in submission order, each pack pointing at its own.
class Held
{
public:
    explicit Held(const std::vector<Sub>& subs) : m_vertices(new Vertex[subs.size() * 4 + 4])
    {
        Vertex* next = m_vertices.get();
        for (const Sub& s : subs) {
            Quad(next, s.x0, s.y0, s.x1, s.y1);
            Pack* packs = s.blended ? ha : na;
            uint16_t& count = s.blended ? haCount : naCount;
            count = std::max<uint16_t>(count, static_cast<uint16_t>(s.pack + 1));
            Pack& p = packs[s.pack];
            p.kind = s.kind;
            p.elements[p.elementCount++] = next;
            next += NP2DSDrawOrder::VerticesOf(s.kind);
        }
    }

    // Corners top-left, bottom-right, bottom-left, top-right, as the
    // batcher's quads; a line from the top-left to the bottom-right corner.
    static void Quad(Vertex* v, float x0, float y0, float x1, float y1)
    {
        const float xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y1, y1, y0};
        for (int i = 0; i < 4; ++i) {
            v[i] = Vertex();
            v[i].x = xs[i];
            v[i].y = ys[i];
        }
    }

    Pack na[NP2DSRenderStep::kMaxNAPacks];
    Pack ha[8];
    uint16_t naCount = 0;
    uint16_t haCount = 0;

private:
    std::unique_ptr<Vertex[]> m_vertices;
};

constexpr uint32_t kRect = NP2DSRenderStep::kRect, kPoly = NP2DSRenderStep::kPoly, kLine = NP2DSRenderStep::kLine;

NP2DSDrawOrder::Screen ScreenOf(float width, float height, float eyeX = 0.0f, float eyeY = 0.0f)
{
    NP2DSDrawOrder::Screen screen;
    screen.width = width;
    screen.height = height;
    screen.eyeX = eyeX;
    screen.eyeY = eyeY;
    return screen;
}

// An opaque quad drops what lies inside it (triangles and quads, never
// lines, which may light pixels beside their box), keeping the order of the
// rest; only a large quad is worth the look, and one over the whole screen
// the camera looks at drops everything.
TEST(DrawOrder, AnOpaqueQuadDropsWhatLiesInsideIt)
{
    Held held({
        {false, 0, kRect, 10, 10, 20, 20}, // inside
        {false, 0, kRect, 5, 10, 20, 20},  // reaches out on the left
        {true, 0, kPoly, 30, 30, 40, 40},  // inside, blended
        {true, 1, kLine, 12, 12, 18, 18},  // a line inside
        {false, 1, kRect, 10, 10, 50, 50}, // on the edges: inside
        {false, 1, kRect, 10, 10, 50.5f, 50},
    });
    Vertex cover[4];
    Held::Quad(cover, 10, 10, 50, 50);
    EXPECT_EQ(NP2DSDrawOrder::DropInside(cover, held.na, held.naCount), 2u);
    EXPECT_EQ(NP2DSDrawOrder::DropInside(cover, held.ha, held.haCount), 1u);
    ASSERT_EQ(held.na[0].elementCount, 1);
    EXPECT_EQ(held.na[0].elements[0][0].x, 5.0f);
    ASSERT_EQ(held.na[1].elementCount, 1);
    EXPECT_EQ(held.na[1].elements[0][1].x, 50.5f);
    EXPECT_EQ(held.ha[0].elementCount, 0);
    EXPECT_EQ(held.ha[1].elementCount, 1);

    const struct
    {
        const char* what;
        float x0, y0, x1, y1;
        NP2DSDrawOrder::Screen screen;
        bool worth, covers;
    } quads[] = {
        {"small", 0, 0, 10, 10, ScreenOf(100, 80), false, false},
        {"an eighth of the screen", 0, 0, 50, 20, ScreenOf(100, 80), true, false},
        {"the screen", 0, 0, 100, 80, ScreenOf(100, 80), true, true},
        {"the screen, drawn right to left", 100, 80, 0, 0, ScreenOf(100, 80), true, true},
        {"more than the screen", -5, -5, 105, 85, ScreenOf(100, 80), true, true},
        {"the screen, the camera moved", 0, 0, 100, 80, ScreenOf(100, 80, 1, 0), true, false},
        {"where the moved camera looks", 10, 5, 110, 85, ScreenOf(100, 80, 10, 5), true, true},
        {"a row short", 0, 0, 100, 79, ScreenOf(100, 80), true, false},
    };
    for (const auto& q : quads) {
        SCOPED_TRACE(q.what);
        Vertex v[4];
        Held::Quad(v, q.x0, q.y0, q.x1, q.y1);
        EXPECT_TRUE(NP2DSDrawOrder::AxisAligned(v));
        EXPECT_EQ(NP2DSDrawOrder::WorthALook(v, q.screen), q.worth);
        EXPECT_EQ(NP2DSDrawOrder::CoversScreen(v, q.screen), q.covers);
    }
    Vertex skewed[4];
    Held::Quad(skewed, 0, 0, 100, 80);
    skewed[2].x = 1.0f;
    EXPECT_FALSE(NP2DSDrawOrder::AxisAligned(skewed));
}

// The pixels a held clear may spare under an opaque quad: those whose
// centres lie inside it by a sixteenth of a pixel, rows from the top, on
// the screen the camera looks at; and the largest such quad of the
// unblended ones is the one that spares most.
TEST(DrawOrder, AnOpaqueQuadCoversThePixelsWhoseCentresLieInside)
{
    const struct
    {
        float x0, y0, x1, y1;
        NP2DSDrawOrder::Screen screen;
        NPRect covered;
    } quads[] = {
        {0, 0, 100, 80, ScreenOf(100, 80), NPRect(0, 0, 100, 80)},
        {10, 20, 30, 40, ScreenOf(100, 80), NPRect(10, 20, 30, 40)},
        {10.5f, 20.5f, 30.5f, 40.5f, ScreenOf(100, 80), NPRect(11, 21, 30, 40)},
        {10.4f, 20.4f, 30.6f, 40.6f, ScreenOf(100, 80), NPRect(10, 20, 31, 41)},
        {10.47f, 20.47f, 30.53f, 40.53f, ScreenOf(100, 80), NPRect(11, 21, 30, 40)}, // within a sixteenth
        {10, 20, 30, 40, ScreenOf(100, 80, 5, 10), NPRect(5, 10, 25, 30)},
        {-20, -20, 200, 200, ScreenOf(100, 80), NPRect(0, 0, 100, 80)},
        {10.6f, 0, 10.9f, 80, ScreenOf(100, 80), NPRect::Empty},
    };
    for (const auto& q : quads) {
        SCOPED_TRACE(std::to_string(q.x0) + "," + std::to_string(q.y0));
        Vertex v[4];
        Held::Quad(v, q.x0, q.y0, q.x1, q.y1);
        const NPRect covered = NP2DSDrawOrder::Covered(v, q.screen);
        EXPECT_EQ(covered.IsEmpty(), q.covered.IsEmpty());
        if (!q.covered.IsEmpty())
            EXPECT_EQ(covered, q.covered) << covered.left << "," << covered.top << " " << covered.right << ","
                                          << covered.bottom;
    }

    Held held({
        {false, 0, kRect, 0, 0, 60, 60},
        {false, 1, kRect, 0, 0, 90, 70},  // the largest
        {false, 2, kPoly, 0, 0, 100, 80}, // not a quad
        {false, 0, kRect, 0, 0, 5, 5},
    });
    const Vertex* largest = NP2DSDrawOrder::LargestOpaqueQuad(held.na, held.naCount, ScreenOf(100, 80));
    ASSERT_NE(largest, nullptr);
    EXPECT_EQ(largest[1].x, 90.0f);
    Held small({{false, 0, kRect, 0, 0, 5, 5}});
    EXPECT_EQ(NP2DSDrawOrder::LargestOpaqueQuad(small.na, small.naCount, ScreenOf(100, 80)), nullptr);
}

// Packs draw unblended first, then blended; the depth test is needed only
// by the packs of a pair that overlaps and would come out of submission
// order, and by every pack when the look grows too long.
TEST(DrawOrder, OnlyPacksThatOverlapOutOfOrderNeedTheDepthTest)
{
    const struct
    {
        const char* what;
        std::vector<Sub> subs;
        std::vector<bool> naDepth, haDepth;
    } cases[] = {
        {"apart, out of order", {{false, 1, kRect, 0, 0, 10, 10}, {false, 0, kRect, 20, 0, 30, 10}}, {false, false}, {}},
        {"overlapping, in order",
         {{false, 0, kRect, 0, 0, 10, 10}, {false, 1, kRect, 5, 5, 15, 15}},
         {false, false},
         {}},
        {"overlapping, out of order",
         {{false, 1, kRect, 0, 0, 10, 10}, {false, 0, kRect, 5, 5, 15, 15}},
         {true, true},
         {}},
        {"touching edges only, out of order",
         {{false, 1, kRect, 0, 0, 10, 10}, {false, 0, kRect, 10, 0, 20, 10}},
         {false, false},
         {}},
        {"a line beside, out of order: its pixels may reach over",
         {{false, 1, kLine, 0, 0, 10, 10}, {false, 0, kRect, 10.5f, 0, 20, 10}},
         {true, true},
         {}},
        {"blended over opaque, in order",
         {{false, 0, kRect, 0, 0, 10, 10}, {true, 0, kRect, 5, 5, 15, 15}},
         {false},
         {false}},
        {"opaque over a blended one that is not first",
         {{false, 0, kRect, 50, 50, 60, 60}, {true, 0, kRect, 0, 0, 10, 10}, {false, 0, kRect, 5, 5, 15, 15}},
         {true},
         {true}},
        {"blended packs before every opaque one draw first",
         {{true, 0, kRect, 0, 0, 10, 10}, {false, 0, kRect, 5, 5, 15, 15}},
         {false},
         {false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Held held(c.subs);
        const uint16_t lead = NP2DSDrawOrder::CountLeadHAPacks(held.na, held.naCount, held.ha, held.haCount);
        bool na[NP2DSRenderStep::kMaxNAPacks] = {}, ha[8] = {};
        const bool any =
            NP2DSDrawOrder::MarkDepthPacks(held.na, held.naCount, held.ha, held.haCount, lead, 1000, na, ha);
        bool want = false;
        for (size_t i = 0; i < c.naDepth.size(); ++i) {
            EXPECT_EQ(na[i], c.naDepth[i]) << "unblended pack " << i;
            want = want || c.naDepth[i];
        }
        for (size_t i = 0; i < c.haDepth.size(); ++i) {
            EXPECT_EQ(ha[i], c.haDepth[i]) << "blended pack " << i;
            want = want || c.haDepth[i];
        }
        EXPECT_EQ(any, want);
    }

    // A look longer than allowed: every pack takes the test.
    Held many({{false, 1, kRect, 0, 0, 1, 1},
               {false, 1, kRect, 2, 0, 3, 1},
               {false, 1, kRect, 4, 0, 5, 1},
               {false, 0, kRect, 20, 0, 30, 10}});
    bool na[NP2DSRenderStep::kMaxNAPacks] = {}, ha[8] = {};
    EXPECT_TRUE(NP2DSDrawOrder::MarkDepthPacks(many.na, many.naCount, many.ha, many.haCount, 0, 2, na, ha));
    EXPECT_TRUE(na[0] && na[1]);
    EXPECT_FALSE(NP2DSDrawOrder::MarkDepthPacks(many.na, many.naCount, many.ha, many.haCount, 0, 3, na, ha));
}

// An opaque primitive added over a held blended one (after the leading
// blended packs) needs the depth test to stay above it.
TEST(DrawOrder, AnOpaquePrimitiveOverABlendedOneIsSeen)
{
    Held held({{true, 0, kRect, 0, 0, 10, 10}, {false, 0, kRect, 40, 40, 50, 50}, {true, 1, kRect, 20, 20, 30, 30}});
    const uint16_t lead = NP2DSDrawOrder::CountLeadHAPacks(held.na, held.naCount, held.ha, held.haCount);
    EXPECT_EQ(lead, 1);
    Vertex v[4];
    Held::Quad(v, 25, 25, 35, 35);
    EXPECT_TRUE(NP2DSDrawOrder::OverlapsBlended(v, kRect, held.ha, held.haCount, lead, 100));
    Held::Quad(v, 5, 5, 8, 8); // over the leading pack only: drawn after it anyway
    EXPECT_FALSE(NP2DSDrawOrder::OverlapsBlended(v, kRect, held.ha, held.haCount, lead, 100));
    Held::Quad(v, 25, 25, 35, 35);
    EXPECT_FALSE(NP2DSDrawOrder::OverlapsBlended(v, kRect, held.ha, held.haCount, lead, 0));
    // With nothing unblended held, every blended pack comes first.
    Held blendedOnly({{true, 0, kRect, 0, 0, 10, 10}, {true, 1, kRect, 20, 20, 30, 30}});
    EXPECT_EQ(NP2DSDrawOrder::CountLeadHAPacks(blendedOnly.na, blendedOnly.naCount, blendedOnly.ha,
                                               blendedOnly.haCount),
              2);
}

// Linear filtering may give way to nearest only where every pixel centre
// samples a texel centre: a quad one texel a pixel, unmirrored, on whole
// pixels and texels, in a view of the resolution's pixels.
TEST(DrawOrder, NearestFilteringOnlyWhereEveryPixelSamplesATexelCentre)
{
    const struct
    {
        const char* what;
        float x0, y0, x1, y1, u0, v0, u1, v1;
        bool exact;
    } quads[] = {
        {"one texel a pixel", 10, 20, 42, 36, 0, 0, 0.5f, 0.25f, true},
        {"a part on whole texels", 10, 20, 26, 28, 0.25f, 0.5f, 0.5f, 0.625f, true},
        {"a half-pixel corner", 10.5f, 20, 42.5f, 36, 0, 0, 0.5f, 0.25f, false},
        {"a half-texel corner", 10, 20, 42, 36, 0.5f / 64, 0, 0.5f + 0.5f / 64, 0.25f, false},
        {"scaled", 10, 20, 74, 52, 0, 0, 0.5f, 0.25f, false},
        {"mirrored", 42, 20, 10, 36, 0, 0, 0.5f, 0.25f, false},
    };
    for (const auto& q : quads) {
        SCOPED_TRACE(q.what);
        Vertex v[4];
        Held::Quad(v, q.x0, q.y0, q.x1, q.y1);
        const float us[4] = {q.u0, q.u1, q.u0, q.u1}, vs[4] = {q.v0, q.v1, q.v1, q.v0};
        for (int i = 0; i < 4; ++i) {
            v[i].u = us[i];
            v[i].v = vs[i];
        }
        EXPECT_EQ(NP2DSDrawOrder::TexelExact(v, 64, 64), q.exact);
    }
    EXPECT_TRUE(NP2DSDrawOrder::PixelExactView(100, 80, ScreenOf(100, 80, 3, -2)));
    EXPECT_FALSE(NP2DSDrawOrder::PixelExactView(200, 160, ScreenOf(100, 80)));
    EXPECT_FALSE(NP2DSDrawOrder::PixelExactView(100, 80, ScreenOf(100, 80, 0.5f, 0)));
    EXPECT_FALSE(NP2DSDrawOrder::PixelExactView(100, 80, ScreenOf(100, 80, 0, 0.25f)));
    EXPECT_FALSE(NP2DSDrawOrder::PixelExactView(0, 0, ScreenOf(0, 0)));
}

// Drawn untested, the held primitives go in submission order, each run of
// one pack's consecutive primitives with one call; a pass draws only those
// selected, and a canvas's pass selects those whose lit rectangle meets its
// box.
TEST(DrawOrder, UntestedDrawsKeepTheSubmissionOrderInRuns)
{
    Held held({
        {false, 0, kRect, 0, 0, 1, 1}, // 0
        {false, 0, kRect, 0, 0, 1, 1}, // 1
        {true, 0, kRect, 0, 0, 1, 1},  // 2
        {false, 1, kPoly, 0, 0, 1, 1}, // 3
        {false, 0, kRect, 0, 0, 1, 1}, // 4
        {true, 0, kRect, 0, 0, 1, 1},  // 5
        {true, 0, kRect, 0, 0, 1, 1},  // 6
    });
    const std::vector<NP2DSDrawOrder::Held> order =
        NP2DSDrawOrder::InOrder(held.na, held.naCount, held.ha, held.haCount);
    ASSERT_EQ(order.size(), 7u);
    for (size_t i = 1; i < order.size(); ++i)
        EXPECT_LT(order[i - 1].at, order[i].at);
    const uint16_t blended = NP2DSRenderStep::kMaxNAPacks;
    const std::vector<std::pair<uint16_t, uint16_t>> places = {{0, 0}, {0, 1}, {blended, 0}, {1, 0},
                                                               {0, 2}, {blended, 1}, {blended, 2}};
    for (size_t i = 0; i < places.size(); ++i) {
        EXPECT_EQ(order[i].pack, places[i].first) << i;
        EXPECT_EQ(order[i].index, places[i].second) << i;
    }

    const auto runsOf = [&](const std::vector<bool>* selected) {
        std::string text;
        for (const NP2DSDrawOrder::Run& r : NP2DSDrawOrder::Runs(order, selected))
            text += std::to_string(r.pack) + ":" + std::to_string(r.first) + "+" + std::to_string(r.count) + " ";
        return text;
    };
    EXPECT_EQ(runsOf(nullptr), "0:0+2 20:0+1 1:0+1 0:2+1 20:1+2 ");
    const std::vector<bool> some = {true, false, true, true, true, false, true};
    EXPECT_EQ(runsOf(&some), "0:0+1 20:0+1 1:0+1 0:2+1 20:2+1 ");
    const std::vector<bool> none(7, false);
    EXPECT_EQ(runsOf(&none), "");

    std::vector<bool> drawn;
    NP2DSDrawOrder::PassSelection({NPRect(0, 0, 10, 10), NPRect(10, 0, 20, 10), NPRect::Empty, NPRect(5, 5, 30, 30)},
                                  NPRect(8, 2, 10, 6), drawn);
    EXPECT_EQ(drawn, (std::vector<bool>{true, false, false, true}));
}

} // namespace
