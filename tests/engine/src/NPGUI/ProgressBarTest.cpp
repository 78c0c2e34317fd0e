/*
 * Exercises the progress bar twice over: first its stepping logic without drawing, then the
 * rectangles it hands to the renderer. A target set with SetProgress is kept apart from the shown
 * value, which moves by one step of m_fSpeed per Update call until it meets the target. The
 * counting bar and its counting parent let the logic tests see redraws and events as well as
 * values. The drawing tests put a bar on a real desktop, render once and read the bar's back pool.
 * Factories, configuration and the render step are shared by the whole process, so tests that
 * touch them reset them.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "../NP2DSprite/Asset/AssetTexts.h"
#include "DesktopOnGL.h"
#include "GUITestSupport.h"
#include "NP2DSRenderStep.h"
#include "NPGUIClassTable.h"
#include "NPGUILib.h"
#include "NPGUIProgressBar.h"
#include "SpriteFixture.h"

namespace {

// Counts the bar's redraws and the progress events reaching its parent.
struct CountingBar : public NPGUIProgressBar
{
    // Counts first and then forwards, so the bar behaves as it would without the counter.
    void Redraw() override
    {
        ++redraws;
        NPGUIProgressBar::Redraw();
    }
    int redraws = 0;
};

// Stands in as the bar's parent, since that is where the bar's events arrive. A second change or
// done event for the same move shows up as a count that is one too high.
struct ProgressEvents : public NPGUIPanel
{
    void OnEventProgressChanged(NPGUIEventArgs& args) override
    {
        EXPECT_NE(args.sender, nullptr);
        ++changed;
    }
    void OnEventProgressDone(NPGUIEventArgs& args) override
    {
        EXPECT_NE(args.sender, nullptr);
        ++done;
    }
    int changed = 0;
    int done = 0;
};

class ProgressTest : public ::testing::Test
{
protected:
    // The parent owns the bar through NPGUIControlOwned, and the plain pointer is kept just to
    // reach it. GoogleTest builds a new fixture for each test, so counts and values start afresh.
    ProgressTest() { bar = static_cast<CountingBar*>(parent.AddChild(NPGUIControlOwned(new CountingBar()), true)); }
    ProgressEvents parent;
    CountingBar* bar = nullptr;
};

// With a step of 0.1 and a target of 0.35 the shown value goes 0.1, 0.2, 0.3 and then 0.35: the
// fourth step is cut short at the target and reports done.
TEST_F(ProgressTest, RunsUpByTheSpeedAndReportsDoneOnceAtTheTarget)
{
    bar->m_uMode = 0;
    bar->m_fSpeed = 0.1f;
    bar->SetProgress(0.35f);
    EXPECT_EQ(parent.changed, 1);
    EXPECT_EQ(bar->GetShownProgress(), 0.0f) << "running up: a target ahead is not jumped to";
    // Cleared after SetProgress, so that the count holds the redraws caused by Update alone.
    bar->redraws = 0;
    for (int i = 0; i < 3; ++i)
        bar->Update(1.0f / 30.0f);
    // Adding 0.1f three times is not exact in binary, hence the tolerance. The value after the
    // fourth update is compared exactly, because it must be the target itself and not a sum.
    EXPECT_NEAR(bar->GetShownProgress(), 0.30f, 1e-6f);
    EXPECT_EQ(bar->redraws, 3);
    EXPECT_EQ(parent.done, 0);
    bar->Update(1.0f / 30.0f);
    EXPECT_EQ(bar->GetShownProgress(), 0.35f);
    EXPECT_EQ(parent.done, 1);
    for (int i = 0; i < 3; ++i)
        bar->Update(5.0f); // the step does not depend on the frame time
    EXPECT_EQ(parent.done, 1);
    // Three steps and the final one make four. The three long updates after arrival neither redraw
    // nor report done again.
    EXPECT_EQ(bar->redraws, 4);
}

TEST_F(ProgressTest, RunningDownJumpsToAHigherTargetAndRunsDownToALowerOne)
{
    ASSERT_EQ(bar->m_uMode, NPGUIProgressBar::kRunsDown) << "the default mode";
    bar->m_fSpeed = 0.125f; // binary fractions: the steps are exact
    bar->SetProgress(0.6f);
    EXPECT_EQ(bar->GetShownProgress(), 0.6f);
    EXPECT_EQ(parent.changed, 1);
    bar->SetProgress(0.6f);
    EXPECT_EQ(parent.changed, 1) << "an unchanged target does nothing";
    // A higher target again, so the bar jumps to 0.625, from where the way down to 0.125 is four
    // whole steps of 0.125.
    bar->SetProgress(0.625f);
    bar->SetProgress(0.125f);
    // The targets 0.6, 0.625 and 0.125 each count once, and the repeated 0.6 does not.
    EXPECT_EQ(parent.changed, 3);
    // Setting a lower target moves nothing by itself; the way down starts with the next Update.
    EXPECT_EQ(bar->GetShownProgress(), 0.625f);
    int updates = 0;
    // The limit of 10 ends the loop if done is never reported, so a broken bar fails the test and
    // does not hang it.
    while (parent.done == 0 && updates < 10) {
        bar->Update(0.0f);
        ++updates;
    }
    EXPECT_EQ(updates, 4);
    EXPECT_EQ(bar->GetShownProgress(), 0.125f);
}

// A bar with an unknown mode or a useless speed keeps its shown value, asks for no redraw and
// reports no arrival, although its target lies ahead. The case that is not a number needs its own
// row, because each ordered comparison with such a value is false and a plain test for "zero or
// less" would let it pass.
TEST_F(ProgressTest, BarsThatCannotMoveStandStill)
{
    const struct
    {
        const char* name;
        uint8_t mode;
        float speed;
    } cases[] = {
        {"mode above 7", 8, 0.1f},
        {"zero speed", 0, 0.0f},
        {"negative speed", 0, -0.1f},
        {"speed not a number", 0, std::numeric_limits<float>::quiet_NaN()},
    };
    for (const auto& c : cases) {
        // A parent and bar per case, so that counts from one case cannot leak into the next.
        ProgressEvents p;
        auto* b = static_cast<CountingBar*>(p.AddChild(NPGUIControlOwned(new CountingBar()), true));
        b->m_uMode = c.mode;
        b->m_fSpeed = c.speed;
        b->SetProgress(0.5f);
        b->redraws = 0;
        for (int i = 0; i < 5; ++i)
            b->Update(0.1f);
        EXPECT_EQ(b->GetShownProgress(), 0.0f) << c.name;
        EXPECT_EQ(b->redraws, 0) << c.name;
        EXPECT_EQ(p.done, 0) << c.name;
    }
}

TEST_F(ProgressTest, FilesCarryTypeModeSpeedAndTargetButClonesOnlyTheLook)
{
    NPGUIClassTable::RegisterFactories();
    bar->SetName("bar");
    bar->m_uType = 1;
    bar->m_uMode = 5;
    // 0.25 and 0.75 are exact in binary, so the values read back can be compared with EXPECT_EQ.
    bar->m_fSpeed = 0.25f;
    bar->SetProgress(0.75f);
    StringStream bin;
    bar->SaveBinProperty(bin);
    TiXmlElement xml("NPGUIProgressBar");
    bar->SaveXmlProperty(&xml);
    for (bool binary : {false, true}) {
        NPGUIProgressBar read;
        if (binary) {
            StringStream in(bin.Bytes());
            ASSERT_TRUE(read.LoadBinProperty(in));
        } else
            read.LoadXmlProperty(&xml);
        EXPECT_EQ(read.m_uType, 1) << binary;
        EXPECT_EQ(read.m_uMode, 5) << binary;
        EXPECT_EQ(read.m_fSpeed, 0.25f) << binary;
        EXPECT_EQ(read.GetProgress(), 0.75f) << binary;
        EXPECT_EQ(read.GetShownProgress(), 0.0f) << binary << ": loading sets the target only";
    }
    // Tries prefixes of 0, 5, 10 and so on bytes, all shorter than the whole stream. Each must be
    // refused, including the empty one.
    for (size_t cut = 0; cut < bin.Bytes().size(); cut += 5) {
        NPGUIProgressBar damaged;
        StringStream in(bin.Bytes().substr(0, cut));
        EXPECT_FALSE(damaged.LoadBinProperty(in)) << cut;
    }
    // The clone takes over mode and speed but starts with a target of 0, unlike a bar read from a
    // file, which gets its 0.75 back.
    NPGUIControlOwned copy = bar->Clone();
    auto* c = NPObjectRef::DynamicCast<NPGUIProgressBar>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->m_uMode, 5);
    EXPECT_EQ(c->m_fSpeed, 0.25f);
    EXPECT_EQ(c->GetProgress(), 0.0f);
    NPGUIControl::ClearControlFactories();
}

TEST(GUILibProgressBar, BundleCarriesAProgressBarTemplateInEitherForm)
{
    for (bool binary : {false, true}) {
        // The order matters: Reset comes first because it would undo the flag, and the flag must
        // stand before Init loads the library in that form.
        NPConfig::Reset();
        NPConfig::mBinaryLoad = binary;
        NPGUILib::Init();
        auto* bar = NPObjectRef::DynamicCast<NPGUIProgressBar>(NPGUIProgressBar::sGetTemplate("ProgressBar"));
        ASSERT_NE(bar, nullptr) << (binary ? "binary" : "XML");
        EXPECT_EQ(bar->m_uMode, 0);
        EXPECT_FALSE(bar->m_BackFrame.empty());
        NPGUILib::ShutDown();
        NPGUIControl::ClearControlFactories();
    }
    NPConfig::Reset();
}

// Drawing on headless GL: frame 0 is a red 30 x 20 box, stretched over the
// bar; the bar sits at (10, 10) and is 100 x 20.
class ProgressRender : public DesktopOnGL
{
protected:
    ProgressRender() : DesktopOnGL(256, 128) {}
    void SetUp() override
    {
        using namespace AssetTexts;
        SpriteFixture::SetUp();
        StartDesktop(Image(0, "box", 0, 0, 30, 20), Frame(0, "box", ImageRef(7, 0, 0, 0)));
    }
    NPGUIProgressBar* AddBar(uint8_t type, uint8_t mode)
    {
        auto* bar =
            static_cast<NPGUIProgressBar*>(NPGUIDesktop::sInstance->AddChild(NPGUIProgressBar::NewControl(), true));
        PlaceControl(*bar, 10, 10, 100, 20);
        bar->SetBackFrame(NPGUIFrameRef(0, 0));
        bar->m_uType = type;
        bar->m_uMode = mode;
        return bar;
    }
    struct Drawn
    {
        NPRect bounds;
        int alpha;
    };
    // Lists what the bar drew in pool order, which the tests rely on: element 0 is the ghost and
    // element 1 the solid part. The alpha is taken from the first vertex alone.
    static std::vector<Drawn> Elements(NPGUIControl& c)
    {
        std::vector<Drawn> out;
        for (const NP2DSRenderPool::RenderElem* e : c.GetBackPool().GetElements())
            out.push_back({ElementBounds(*e), e->vertices[0].a});
        return out;
    }
};

TEST_F(ProgressRender, ClipBarShowsTheShownPartSolidAndTheRestToTheTargetAsAGhost)
{
    NPGUIProgressBar* bar = AddBar(NPGUIProgressBar::kTypeClip, 0);
    bar->m_fSpeed = 0.3f;
    bar->SetProgress(0.7f);
    bar->Update(0.0f); // shown 0.3
    NPGUIDesktop::sInstance->Render();
    const std::vector<Drawn> drawn = Elements(*bar);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].bounds, NPRect(10, 10, 80, 30)) << "ghost to the target";
    EXPECT_EQ(drawn[0].alpha, 127);
    EXPECT_EQ(drawn[1].bounds, NPRect(10, 10, 40, 30)) << "solid to the shown value";
    EXPECT_EQ(drawn[1].alpha, 255);
    NP2DSRenderStep::sInstance->Clear();
}

// A far-end bar fills from its far end and never draws past it: clipped,
// or squeezed into the filled part.
TEST_F(ProgressRender, FarEndBarsFillFromTheFarEndWithinTheControl)
{
    const struct
    {
        const char* name;
        uint8_t type;
        uint8_t mode;
        NPRect expected;
    } cases[] = {
        {"vertical clip: the bottom quarter", NPGUIProgressBar::kTypeClip,
         NPGUIProgressBar::kFarEnd | NPGUIProgressBar::kVertical, NPRect(10, 25, 110, 30)},
        {"vertical squeeze: the bottom quarter", NPGUIProgressBar::kTypeSqueeze,
         NPGUIProgressBar::kFarEnd | NPGUIProgressBar::kVertical, NPRect(10, 25, 110, 30)},
        {"horizontal clip: the right quarter", NPGUIProgressBar::kTypeClip, NPGUIProgressBar::kFarEnd,
         NPRect(85, 10, 110, 30)},
        {"horizontal squeeze: the right quarter", NPGUIProgressBar::kTypeSqueeze, NPGUIProgressBar::kFarEnd,
         NPRect(85, 10, 110, 30)},
    };
    for (const auto& c : cases) {
        NPGUIProgressBar* bar = AddBar(c.type, c.mode);
        bar->SetProgress(0.25f);
        bar->Update(0.0f);
        // The rectangles below hold for a shown value of 0.25, so the case stops here if one
        // update did not reach it.
        ASSERT_EQ(bar->GetShownProgress(), 0.25f);
        NPGUIDesktop::sInstance->Render();
        const std::vector<Drawn> drawn = Elements(*bar);
        ASSERT_EQ(drawn.size(), 2u) << c.name;
        EXPECT_EQ(drawn[1].bounds, c.expected) << c.name;
        // Removes the bar and empties the render step, so the next case draws on a desktop without
        // leftovers.
        NPGUIDesktop::sInstance->DelChild(bar, true);
        NP2DSRenderStep::sInstance->Clear();
    }
}

TEST_F(ProgressRender, ValuesBeyondTheRangeDrawWithinTheControl)
{
    const struct
    {
        float value;
        NPRect solid;
    } cases[] = {
        {5.0f, NPRect(10, 10, 110, 30)},
        {1e30f, NPRect(10, 10, 110, 30)},
    };
    for (const auto& c : cases) {
        NPGUIProgressBar* bar = AddBar(NPGUIProgressBar::kTypeSqueeze, 0);
        bar->SetProgress(c.value);
        // A step this large reaches either target in one update, so the solid part is drawn from
        // the oversized value and must still end at the control's edge, 110.
        bar->m_fSpeed = 1e30f;
        bar->Update(0.0f);
        NPGUIDesktop::sInstance->Render();
        const std::vector<Drawn> drawn = Elements(*bar);
        ASSERT_EQ(drawn.size(), 2u) << c.value;
        EXPECT_EQ(drawn[1].bounds, c.solid) << c.value;
        NPGUIDesktop::sInstance->DelChild(bar, true);
        NP2DSRenderStep::sInstance->Clear();
    }
    NPGUIProgressBar* bar = AddBar(NPGUIProgressBar::kTypeClip, 0);
    bar->SetProgress(std::numeric_limits<float>::quiet_NaN());
    NPGUIDesktop::sInstance->Render();
    // Accepts both outcomes that look empty: no elements at all, or elements without width.
    for (const Drawn& d : Elements(*bar))
        EXPECT_LE(d.bounds.right - d.bounds.left, 0) << "a value that is not a number shows as empty";
    NP2DSRenderStep::sInstance->Clear();
}

TEST_F(ProgressRender, UnknownTypeOrModeDrawsNoBar)
{
    // One pair puts just the type out of range, the other just the mode, so each check is tried on
    // its own. The target is full, so an empty pool cannot come from an empty bar.
    for (const auto& tm : {std::make_pair(2, 0), std::make_pair(0, 8)}) {
        NPGUIProgressBar* bar = AddBar(static_cast<uint8_t>(tm.first), static_cast<uint8_t>(tm.second));
        bar->SetProgress(1.0f);
        NPGUIDesktop::sInstance->Render();
        EXPECT_TRUE(bar->GetBackPool().GetElements().empty()) << tm.first << " " << tm.second;
        NPGUIDesktop::sInstance->DelChild(bar, true);
        NP2DSRenderStep::sInstance->Clear();
    }
}

} // namespace
