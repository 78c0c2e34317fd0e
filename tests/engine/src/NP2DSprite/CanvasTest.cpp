#include "BatcherFixture.h"

#include <algorithm>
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

struct ChangeCase
{
    const char* what;
    std::vector<Prim> before;
    std::vector<Prim> after;
    bool compared;            // false: too many changes to compare
    bool empty;               // nothing changed
    NP2DSDamage::Box must;    // what the changed box must hold at least
    NP2DSDamage::Box mustNot; // a box it must not reach (empty: none)
};

NP2DSDamage::Box BoxOf(float left, float top, float right, float bottom)
{
    NP2DSDamage::Box box;
    box.left = left;
    box.top = top;
    box.right = right;
    box.bottom = bottom;
    box.empty = false;
    return box;
}

bool Holds(const NP2DSDamage::Box& outer, const NP2DSDamage::Box& inner)
{
    return inner.empty || (!outer.empty && outer.left <= inner.left && outer.top <= inner.top &&
                           outer.right >= inner.right && outer.bottom >= inner.bottom);
}

bool Reaches(const NP2DSDamage::Box& a, const NP2DSDamage::Box& b)
{
    return !a.empty && !b.empty && a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// What changed from before to after, as one box round every change; false
// when too much changed to compare.
bool ChangedBox(const std::vector<Prim>& before, const std::vector<Prim>& after, NP2DSDamage::Box& changed)
{
    std::vector<NP2DSDamage::Box> boxes;
    const bool compared = NP2DSDamage::Changed(before, after, NP2DSCanvas::kMaxChanged, boxes);
    changed = NP2DSDamage::Box();
    for (const NP2DSDamage::Box& box : boxes)
        changed.Add(box);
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
    const NP2DSDamage::Box none;
    const std::vector<ChangeCase> cases = {
        {"the same frame", {a, b, c}, {a, b, c}, true, true, none, none},
        {"an actor moved: old and new place",
         {a, b, c},
         {a, QuadPrim(22, 0, 32, 10), c},
         true,
         false,
         BoxOf(20, 0, 32, 10),
         BoxOf(40, 0, 50, 10)},
        {"an actor hidden in the middle: its old place only",
         {a, b, c, d},
         {a, c, d},
         true,
         false,
         BoxOf(20, 0, 30, 10),
         BoxOf(40, 0, 70, 10)},
        {"an actor shown: its new place only",
         {a, c, d},
         {a, b, c, d},
         true,
         false,
         BoxOf(20, 0, 30, 10),
         BoxOf(40, 0, 70, 10)},
        {"the last actor hidden", {a, b, c}, {a, b}, true, false, BoxOf(40, 0, 50, 10), BoxOf(0, 0, 30, 10)},
        {"the first actor shown", {b, c}, {a, b, c}, true, false, BoxOf(0, 0, 10, 10), BoxOf(20, 0, 50, 10)},
        {"recoloured in place",
         {a, b, c},
         {a, QuadPrim(20, 0, 30, 10, 90), c},
         true,
         false,
         BoxOf(20, 0, 30, 10),
         BoxOf(40, 0, 50, 10)},
        {"its texture's pixels uploaded again",
         {a, b, c},
         {a, QuadPrim(20, 0, 30, 10, 200, 5), c},
         true,
         false,
         BoxOf(20, 0, 30, 10),
         BoxOf(0, 0, 10, 10)},
        // Where the two overlap the one on top changes sides.
        {"two overlapping actors swap their order",
         {under, over},
         {over, under},
         true,
         false,
         BoxOf(20, 30, 40, 40),
         none},
        {"everything new, beyond what is worth comparing", many, manyMoved, false, false, none, none},
        {"a frame from nothing", {}, {a, b}, true, false, BoxOf(0, 0, 30, 10), none},
        {"a frame to nothing", {a, b}, {}, true, false, BoxOf(0, 0, 30, 10), none},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        NP2DSDamage::Box changed;
        ASSERT_EQ(ChangedBox(c.before, c.after, changed), c.compared);
        if (!c.compared)
            continue;
        EXPECT_EQ(changed.empty, c.empty);
        EXPECT_TRUE(Holds(changed, c.must));
        EXPECT_FALSE(Reaches(changed, c.mustNot));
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
        std::vector<NP2DSDamage::Box> changed;
        size_t most;
        size_t boxes; // how many come out
    } cases[] = {
        {"nothing", {}, 4, 0},
        {"one", {BoxOf(10, 10, 20, 20)}, 4, 1},
        {"two far apart", {BoxOf(0, 0, 10, 10), BoxOf(500, 300, 520, 320)}, 4, 2},
        {"two overlapping", {BoxOf(0, 0, 10, 10), BoxOf(5, 5, 15, 15)}, 4, 1},
        {"two side by side: one box round them adds nothing", {BoxOf(0, 0, 10, 10), BoxOf(10, 0, 20, 10)}, 4, 1},
        {"a small one a little apart from a large one", {BoxOf(0, 0, 100, 100), BoxOf(101, 0, 110, 100)}, 4, 2},
        {"the clock's bar, the score, a star and the bomb bar",
         {BoxOf(20, 10, 350, 70), BoxOf(400, 10, 560, 70), BoxOf(600, 200, 660, 260), BoxOf(20, 560, 340, 620),
          BoxOf(610, 210, 650, 250)},
         4, 4},
        {"more far apart than boxes allowed",
         {BoxOf(0, 0, 10, 10), BoxOf(100, 0, 110, 10), BoxOf(200, 0, 210, 10), BoxOf(300, 0, 310, 10)}, 2, 2},
        {"gathered boxes that come to meet are one",
         {BoxOf(0, 0, 10, 10), BoxOf(40, 0, 50, 10), BoxOf(0, 0, 50, 10)}, 4, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<NP2DSDamage::Box> gathered = NP2DSDamage::Gather(c.changed, c.most);
        EXPECT_EQ(gathered.size(), c.boxes);
        EXPECT_LE(gathered.size(), c.most);
        for (const NP2DSDamage::Box& change : c.changed)
            EXPECT_TRUE(std::any_of(gathered.begin(), gathered.end(),
                                    [&](const NP2DSDamage::Box& g) { return Holds(g, change); }));
        for (size_t i = 0; i < gathered.size(); ++i)
            for (size_t j = i + 1; j < gathered.size(); ++j)
                EXPECT_FALSE(Reaches(gathered[i], gathered[j])) << i << " meets " << j;
    }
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

    static bool Same(const std::vector<NP2DSCanvas::Rect>& a, const std::vector<NP2DSCanvas::Rect>& b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].width != b[i].width || a[i].height != b[i].height)
                return false;
        return true;
    }
    static bool Whole(const std::vector<NP2DSCanvas::Rect>& boxes)
    {
        return Same(boxes, {NP2DSCanvas::Rect{0, 0, kWidth, kHeight}});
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
        canvas = std::make_unique<NP2DSCanvas>();
        canvas->SetWindowKept(windowKept);
        Scene scene = Scene::Board();
        for (size_t i = 0; i < frames.size(); ++i) {
            const FrameCase& f = frames[i];
            SCOPED_TRACE(f.what);
            f.change(scene, *this);
            const std::vector<uint32_t> direct = windowKept ? directs[i] : Direct(scene);
            const NP2DSCanvas::Stats before = canvas->GetStats();
            const std::vector<uint32_t> through = Through(scene, windowKept);
            EXPECT_EQ(FirstDifference(through, direct), "");
            std::vector<NP2DSCanvas::Rect> shown;
            EXPECT_TRUE(canvas->TakeShown(shown));
            if (!windowKept || f.drawn == Drawn::kWhole)
                EXPECT_TRUE(Whole(shown));
            else
                EXPECT_TRUE(Same(shown, canvas->GetLastRedrawnBoxes()));
            const NP2DSCanvas::Stats& after = canvas->GetStats();
            EXPECT_EQ(after.whole - before.whole, f.drawn == Drawn::kWhole ? 1u : 0u);
            EXPECT_EQ(after.partial - before.partial, f.drawn == Drawn::kPartial ? 1u : 0u);
            EXPECT_EQ(after.unchanged - before.unchanged, f.drawn == Drawn::kUnchanged ? 1u : 0u);
            if (f.drawn == Drawn::kPartial) {
                int area = 0;
                for (const NP2DSCanvas::Rect& r : canvas->GetLastRedrawnBoxes())
                    area += r.width * r.height;
                EXPECT_LT(area, kWidth * kHeight / 2);
                EXPECT_GE(canvas->GetLastRedrawnBoxes().size(), f.boxes);
            }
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
    canvas = std::make_unique<NP2DSCanvas>();
    canvas->SetWindowKept(true);
    Scene scene = Scene::Board();
    std::vector<NP2DSCanvas::Rect> shown;
    const auto moveALittle = [&scene] {
        scene.sprites[Scene::kMoving].x0 += 3;
        scene.sprites[Scene::kMoving].x1 += 3;
    };

    Through(scene);
    EXPECT_TRUE(canvas->TakeShown(shown));
    EXPECT_TRUE(Whole(shown));
    moveALittle();
    Through(scene, true);
    EXPECT_TRUE(canvas->TakeShown(shown));
    EXPECT_FALSE(shown.empty());
    EXPECT_FALSE(Whole(shown));

    // A draw into the window after the frame: the window is shown whole,
    // and the next frame drawn whole.
    moveALittle();
    Through(scene, true);
    Vertex v[4];
    Quad(v, 0, 0, 6, 6, 0, 255, 255, 255);
    Step().AddNARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, 0);
    Step().RenderImmediate();
    EXPECT_FALSE(canvas->TakeShown(shown));
    moveALittle();
    std::vector<uint32_t> direct = Direct(scene);
    EXPECT_EQ(FirstDifference(Through(scene), direct), "");
    EXPECT_TRUE(canvas->TakeShown(shown));
    EXPECT_TRUE(Whole(shown));

    // A frame drawn without the canvas (a viewport off the corner).
    glViewport(8, 0, kWidth - 8, kHeight);
    NPRender::ResetState();
    EXPECT_FALSE(canvas->BeginFrame());
    Add(scene);
    canvas->EndFrame(Step());
    glViewport(0, 0, kWidth, kHeight);
    EXPECT_FALSE(canvas->TakeShown(shown));
    moveALittle();
    direct = Direct(scene);
    EXPECT_EQ(FirstDifference(Through(scene), direct), "");
    EXPECT_TRUE(canvas->TakeShown(shown));
    EXPECT_TRUE(Whole(shown));

    // Each frame is taken once.
    EXPECT_FALSE(canvas->TakeShown(shown));
}

TEST_F(Canvas, AViewportOffTheWindowCornerDrawsStraightToTheWindow)
{
    canvas = std::make_unique<NP2DSCanvas>();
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

} // namespace
