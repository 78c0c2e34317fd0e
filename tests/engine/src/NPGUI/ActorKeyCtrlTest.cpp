/*
 * Plays keyframe tracks on GUI controls and checks the values, clock and events that result. A
 * test gives a controller its keys, starts it with SetPlay and passes seconds to Update, which
 * turns the summed whole milliseconds into a frame of 33 ms and writes the blended values to the
 * control. Keys must be in place and play switched on before Update has anything to show. Move
 * controllers belong to a panel, while scroll controllers are built on a control; play, stop and
 * wrap events are counted in a Played through handlers that the controller owns.
 */
#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "NPGUIActorKeyCtrlMove.h"
#include "NPGUIActorKeyCtrlScroll.h"
#include "NPGUIActorKeyData.h"
#include "NPGUIEventHandler.h"
#include "NPGUIPanel.h"
#include "NPGUIScrollPanel.h"

namespace {
class Counter : public NPGUIEventHandler
{
public:
    explicit Counter(int* n) : m_n(n) {}
    void Invoke(NPGUIEventArgs&) override { ++*m_n; }

private:
    // Not owned: the integer must still exist whenever the handler is invoked.
    int* m_n;
};

// Counts position changes and still passes each one to the base class, so the panel reacts as
// usual.
class CountingPanel : public NPGUIPanel
{
public:
    void OnRenderPTChanged(NPGUIEventArgs& args) override
    {
        ++moves;
        NPGUIPanel::OnRenderPTChanged(args);
    }
    int moves = 0;
};

// Fills the alpha track only. The other tracks stay empty, so alpha is the one value that these
// keys animate, from 0 to 1 over ten frames, or 330 ms.
NPGUIActorKeyData Fade(bool soft, bool loop)
{
    NPGUIActorKeyData d;
    d.Soft = soft;
    d.Loop = loop;
    d.Frame = {0, 10};
    d.Alpha = {0.0f, 1.0f};
    return d;
}

struct Played
{
    int play = 0;
    int stop = 0;
    int wrap = 0;
};

// Each handler is handed over by unique_ptr, so the controller destroys it, while the counts stay
// with the caller.
void Bind(NPGUIActorKeyCtrlBase& ctrl, Played& p)
{
    ctrl.SetPlayHandler(std::make_unique<Counter>(&p.play));
    ctrl.SetStopHandler(std::make_unique<Counter>(&p.stop));
    ctrl.SetWrapHandler(std::make_unique<Counter>(&p.wrap));
}

// The controllers' member handler calls its member only when both the
// target and the member are set.
struct HandlerTarget
{
    void Hit(NPGUIEventArgs& args) { ++args.param1; }
};

// A missing target or member must make Invoke do nothing; param1 then keeps its initial 0.
TEST(GUIEventHandler, MemberHandlerNeedsItsTargetAndItsMember)
{
    HandlerTarget target;
    using Handler = NPGUIEventHandlerMem<HandlerTarget>;
    const struct
    {
        HandlerTarget* target;
        Handler::Member member;
        uint32_t calls;
    } cases[] = {{&target, &HandlerTarget::Hit, 1}, {nullptr, &HandlerTarget::Hit, 0}, {&target, nullptr, 0}};
    for (const auto& c : cases) {
        NPGUIEventArgs args;
        Handler(c.target, c.member).Invoke(args);
        EXPECT_EQ(args.param1, c.calls) << (c.target ? "target" : "no target") << (c.member ? ", member" : "");
    }
}

// At 165 ms the frame is 165 / 33 = 5, half way between the keys. Linear blending gives 0.5; the
// soft form follows a quarter sine wave, and sin(0.5 * 90 degrees) is 0.7071.
TEST(ActorKeyCtrl, InterpolatesLinearlyOrEased)
{
    const struct
    {
        bool soft;
        float expected;
    } cases[] = {{false, 0.5f}, {true, 0.70710677f}};
    for (const auto& c : cases) {
        NPGUIPanel panel;
        NPGUIActorKeyCtrlMove& ctrl = panel.GetMoveCtrl();
        ctrl.SetActorKeyVec(Fade(c.soft, false));
        ctrl.SetPlay(true);
        ctrl.Update(0.165f);
        EXPECT_EQ(ctrl.GetFrame(), 5u);
        EXPECT_NEAR(panel.m_fAlpha, c.expected, 1e-5f) << "soft " << c.soft;
    }
}

// Frame 10 lasts from 330 to 362 ms, so the end comes at 363 ms, when the frame becomes 11.
// Without loop the last key's value stays and play stops; with loop the value returns to key 0 and
// play goes on.
TEST(ActorKeyCtrl, EndsOnTheFirstUpdatePastTheLastKey)
{
    const struct
    {
        bool loop;
        float alpha;
        bool playing;
        int stops;
        int wraps;
    } cases[] = {{false, 1.0f, false, 1, 0}, {true, 0.0f, true, 0, 1}};
    for (const auto& c : cases) {
        NPGUIPanel panel;
        NPGUIActorKeyCtrlMove& ctrl = panel.GetMoveCtrl();
        Played p;
        ctrl.SetActorKeyVec(Fade(false, c.loop));
        Bind(ctrl, p);
        ctrl.SetPlay(true);
        ctrl.Update(0.362f);
        EXPECT_EQ(p.stop + p.wrap, 0) << "362 ms is still key 10";
        ctrl.Update(0.001f);
        EXPECT_EQ(panel.m_fAlpha, c.alpha) << "loop " << c.loop;
        EXPECT_EQ(ctrl.IsPlaying(), c.playing);
        EXPECT_EQ(p.stop, c.stops);
        EXPECT_EQ(p.wrap, c.wraps);
        // One second takes the looping controller past its end again, which must still not count
        // as a stop.
        ctrl.Update(1.0f);
        EXPECT_EQ(p.stop, c.stops == 0 ? 0 : 1) << "a stopped controller calls nothing more";
    }
}

// Each step is cut to whole milliseconds before it is added. Two steps of 16 ms make 32, still
// frame 0, and three make 48, frame 1. A step of 0.9 ms adds 0, so even a thousand of them leave
// the clock at the start.
TEST(ActorKeyCtrl, ClockDropsFractionsOfAMillisecondPerUpdate)
{
    const struct
    {
        float step;
        int updates;
        uint32_t frame;
    } cases[] = {{0.016f, 0, 0}, {0.016f, 2, 0}, {0.016f, 3, 1}, {0.0009f, 1000, 0}};
    for (const auto& c : cases) {
        NPGUIPanel panel;
        NPGUIActorKeyCtrlMove& ctrl = panel.GetMoveCtrl();
        ctrl.SetActorKeyVec(Fade(false, false));
        ctrl.SetPlay(true);
        for (int i = 0; i < c.updates; ++i)
            ctrl.Update(c.step);
        EXPECT_EQ(ctrl.GetFrame(), c.frame) << c.step << " x " << c.updates;
    }
}

TEST(ActorKeyCtrl, NegativeOrAbsurdStepsAddNothing)
{
    // 5.0e6 seconds is 5e9 ms, more than 32 bits hold. Converting such a value, a negative one or
    // NaN to an unsigned integer is undefined in C++, so the step has to be refused before the
    // conversion.
    for (float step : {-0.05f, 5.0e6f, -INFINITY, NAN}) {
        NPGUIPanel panel;
        NPGUIActorKeyCtrlMove& ctrl = panel.GetMoveCtrl();
        ctrl.SetActorKeyVec(Fade(false, false));
        ctrl.SetPlay(true);
        ctrl.Update(0.1f);
        ctrl.Update(step);
        EXPECT_EQ(ctrl.GetTime(), 100u) << step;
        EXPECT_TRUE(ctrl.IsPlaying()) << step;
    }
}

TEST(ActorKeyCtrl, PlayAndStopHandlersRunOnChangesOnly)
{
    NPGUIPanel panel;
    NPGUIActorKeyCtrlMove& ctrl = panel.GetMoveCtrl();
    Played p;
    Bind(ctrl, p);
    // The controller is not playing yet, so this is no change and must not call the stop handler.
    ctrl.SetPlay(false);
    ctrl.SetPlay(true);
    ctrl.SetPlay(true);
    EXPECT_EQ(p.play, 1);
    EXPECT_EQ(p.stop, 0);
    ctrl.SetPlay(false);
    EXPECT_EQ(p.stop, 1);
    ctrl.SetPlay(true);
    // Neither Reset nor Clear may report a stop, although the controller was playing: the stop
    // count is still 1 at the end.
    ctrl.Reset();
    ctrl.Clear();
    ctrl.SetPlay(true);
    ctrl.SetPlay(false);
    EXPECT_EQ(p.play, 2) << "Clear dropped the handlers";
    EXPECT_EQ(p.stop, 1);
}

TEST(ActorKeyCtrl, EveryTrackBlendsEachComponentAndHoldsItsLastKey)
{
    // Keys out of order at tick 2 blend key 1 towards key 0 by 0.2; past
    // the last key the last key holds. w is key 0's weight.
    const struct
    {
        std::vector<uint32_t> frames;
        float step;
        float w;
    } cases[] = {{{10, 0}, 0.066f, 0.2f}, {{0, 10}, 0.4f, 0.0f}};
    const NPGUIUnitVec2 trans[] = {NPGUIUnitVec2(0.1f, 1.0f, 0.2f, 2.0f), NPGUIUnitVec2(0.5f, 5.0f, 0.6f, 6.0f)};
    const NPColor color[] = {NPColor(0.0f, 0.2f, 0.4f, 0.6f), NPColor(1.0f, 0.7f, 0.9f, 0.1f)};
    const NPVector2 scale[] = {NPVector2(1.0f, 2.0f), NPVector2(3.0f, 5.0f)};
    const NPVector3 angle[] = {NPVector3(10.0f, 20.0f, 30.0f), NPVector3(40.0f, 60.0f, 80.0f)};
    // Starts at key 1 and moves towards key 0 by w. For red, with keys 0 and 1 and w 0.2, this
    // gives 1 + 0.2 * (0 - 1) = 0.8.
    const auto mix = [](float k0, float k1, float w) { return k1 + w * (k0 - k1); };
    for (const auto& c : cases) {
        NPGUIPanel panel;
        NPGUIActorKeyCtrlMove& ctrl = panel.GetMoveCtrl();
        NPGUIActorKeyData d;
        // The keys are read in list order and not sorted, so with {10, 0} the segment runs from
        // the second entry back to the first.
        d.Frame = c.frames;
        d.Trans = {trans[0], trans[1]};
        d.Color = {color[0], color[1]};
        d.Scale = {scale[0], scale[1]};
        d.Angle = {angle[0], angle[1]};
        ctrl.SetActorKeyVec(d);
        ctrl.SetPlay(true);
        // 0.066 s is frame 2, a fifth of the ten frames; 0.4 s is frame 12, past both keys.
        ctrl.Update(c.step);
        // Both arrays list the components in the same order, because the loop below compares them
        // by index.
        const float got[] = {panel.m_RenderPT.x.k, panel.m_RenderPT.x.b, panel.m_RenderPT.y.k, panel.m_RenderPT.y.b,
                             panel.m_Color.r,      panel.m_Color.g,      panel.m_Color.b,      panel.m_Color.a,
                             panel.m_Scale.x,      panel.m_Scale.y,      panel.m_Angle.x,      panel.m_Angle.y,
                             panel.m_Angle.z};
        const float want[] = {mix(trans[0].x.k, trans[1].x.k, c.w), mix(trans[0].x.b, trans[1].x.b, c.w),
                              mix(trans[0].y.k, trans[1].y.k, c.w), mix(trans[0].y.b, trans[1].y.b, c.w),
                              mix(color[0].r, color[1].r, c.w),     mix(color[0].g, color[1].g, c.w),
                              mix(color[0].b, color[1].b, c.w),     mix(color[0].a, color[1].a, c.w),
                              mix(scale[0].x, scale[1].x, c.w),     mix(scale[0].y, scale[1].y, c.w),
                              mix(angle[0].x, angle[1].x, c.w),     mix(angle[0].y, angle[1].y, c.w),
                              mix(angle[0].z, angle[1].z, c.w)};
        for (size_t k = 0; k < std::size(want); ++k)
            EXPECT_NEAR(got[k], want[k], 1e-4f) << "component " << k << ", key 0's weight " << c.w;
    }
}

TEST(ActorKeyCtrl, KeyDataDiffersWhenAnyOneFieldDiffers)
{
    using Change = void (*)(NPGUIActorKeyData&);
    // Each change touches a single field, and for a track its last element, so a comparison that
    // skips a field or stops before the end of a vector fails here.
    const Change changes[] = {
        [](NPGUIActorKeyData& d) { d.Soft = !d.Soft; },
        [](NPGUIActorKeyData& d) { d.Loop = !d.Loop; },
        [](NPGUIActorKeyData& d) { d.Frame.back() = 11; },
        [](NPGUIActorKeyData& d) { d.Trans.back().x.k = 0.5f; },
        [](NPGUIActorKeyData& d) { d.Scale.back().y = 2.0f; },
        [](NPGUIActorKeyData& d) { d.Alpha.back() = 0.5f; },
        [](NPGUIActorKeyData& d) { d.Color.back().g = 0.5f; },
        [](NPGUIActorKeyData& d) { d.Angle.back().z = 45.0f; },
    };
    NPGUIActorKeyData base = Fade(false, false);
    // Every track needs elements here, as back() on an empty vector is undefined.
    base.Trans = {NPGUIUnitVec2(), NPGUIUnitVec2()};
    base.Scale = {NPVector2(1.0f, 1.0f), NPVector2(1.0f, 1.0f)};
    base.Color = {NPColor(), NPColor()};
    base.Angle = {NPVector3(0.0f, 0.0f, 0.0f), NPVector3(0.0f, 0.0f, 0.0f)};
    EXPECT_EQ(base, NPGUIActorKeyData(base));
    for (size_t k = 0; k < std::size(changes); ++k) {
        NPGUIActorKeyData other = base;
        changes[k](other);
        EXPECT_NE(base, other) << "field " << k;
    }
}

// With m_uAlignHorz set to 2 the animation leaves x alone and moves y only. Key 0's x differs from
// the panel's, so a move at time 0 would show that x had been taken from the key. At frame 5, y is
// half way from 0.2 to 0.4, which is 0.3 and the first real change.
TEST(ActorKeyCtrl, AlignmentKeepsItsAxisAndEqualValuesChangeNothing)
{
    CountingPanel panel;
    panel.m_uAlignHorz = 2;
    panel.m_RenderPT = NPGUIUnitVec2(0.1f, 0.0f, 0.2f, 0.0f);
    NPGUIActorKeyData d;
    d.Frame = {0, 10};
    d.Trans = {NPGUIUnitVec2(0.5f, 1.0f, 0.2f, 0.0f), NPGUIUnitVec2(0.9f, 3.0f, 0.4f, 0.0f)};
    d.Alpha = {1.0f, 1.0f};
    NPGUIActorKeyCtrlMove& ctrl = panel.GetMoveCtrl();
    ctrl.SetActorKeyVec(d);
    ctrl.SetPlay(true);
    EXPECT_EQ(panel.moves, 0);
    ctrl.Update(0.0f);
    EXPECT_EQ(panel.moves, 0) << "key 0 has the control's own y";
    ctrl.Update(0.165f);
    EXPECT_EQ(panel.moves, 1);
    EXPECT_EQ(panel.m_RenderPT.x, NPGUIUnit(0.1f, 0.0f));
    EXPECT_FLOAT_EQ(panel.m_RenderPT.y.k, 0.3f);
}

// A track is used only when it has exactly one value per key; otherwise the panel keeps its alpha
// of 1. These cases write the controller's fields directly, without SetActorKeyVec.
TEST(ActorKeyCtrl, ValuesThatDoNotMatchTheKeysAreNotRead)
{
    const struct
    {
        std::vector<uint32_t> frames;
        std::vector<float> alpha;
        float expected;
    } cases[] = {
        {{0, 10}, {0.3f}, 1.0f},             // too short: not animated
        {{0, 10}, {0.3f, 0.4f, 0.5f}, 1.0f}, // too long: not animated
        {{5, 10}, {0.2f, 0.4f}, 0.2f},       // first key above 0: key 0 held
        {{10, 0}, {0.6f, 0.8f}, 0.76f},      // keys out of order: read in range, then ended
        {{1, 0}, {0.6f, 0.8f}, 0.8f},        // keys out of order, both passed: the last key read holds
    };
    for (const auto& c : cases) {
        NPGUIPanel panel;
        NPGUIActorKeyCtrlMove& ctrl = panel.GetMoveCtrl();
        ctrl.m_keyFrames = c.frames;
        ctrl.m_alpha = c.alpha;
        ctrl.SetPlay(true);
        // This is frame 2. For keys {10, 0} the result is 0.8 + 0.2 * (0.6 - 0.8) = 0.76.
        ctrl.Update(0.066f);
        EXPECT_FLOAT_EQ(panel.m_fAlpha, c.expected) << c.frames.front() << "," << c.alpha.size();
    }
}
} // namespace

namespace {
// m_bSoft must not matter here: the scroll value is eased and the bar's alpha is linear in both
// runs. The two controllers share one panel, and each writes its own axis.
TEST(ActorKeyCtrl, ScrollGlideAlwaysEasesAndTheBarFadesLinearly)
{
    for (bool soft : {false, true}) {
        NPGUIScrollPanel s;
        NPGUIActorKeyCtrlVScroll vertical(&s);
        NPGUIActorKeyCtrlHScroll horizontal(&s);
        for (NPGUIActorKeyCtrlScroll* c :
             {static_cast<NPGUIActorKeyCtrlScroll*>(&vertical), static_cast<NPGUIActorKeyCtrlScroll*>(&horizontal)}) {
            c->m_bSoft = soft;
            c->m_keyFrames = {0, 10};
            c->m_values = {0, 100};
            c->m_barAlpha = {1.0f, 0.0f};
            c->SetPlay(true);
            c->Update(0.165f);
        }
        EXPECT_EQ(s.GetVScrollValue(), 70) << "70.71 truncated, soft " << soft;
        EXPECT_EQ(s.GetHScrollValue(), 70);
        EXPECT_FLOAT_EQ(s.GetVScrollBarAlpha(), 0.5f);
        EXPECT_FLOAT_EQ(s.GetHScrollBarAlpha(), 0.5f);
        vertical.Clear();
        EXPECT_TRUE(vertical.m_values.empty());
    }
}

TEST(ActorKeyCtrl, ScrollGlidesTowardsAKeyListedEarlierAndTheBarEndsOnItsLastKey)
{
    NPGUIScrollPanel s;
    NPGUIActorKeyCtrlVScroll glide(&s);
    glide.m_keyFrames = {10, 0};
    glide.m_values = {0, 100};
    glide.SetPlay(true);
    glide.Update(0.066f);
    // The eased fifth is sin(18 degrees) = 0.309, an offset of -30.9 from 100. The offset is cut
    // to -30 before it is added, giving 70; cutting the sum instead would give 69.
    EXPECT_EQ(s.GetVScrollValue(), 70) << "100 eased a fifth of the way to 0 is 69.1, cut towards 100";

    // This controller has bar keys and no scroll values, as the one above has the reverse: either
    // track works without the other.
    NPGUIActorKeyCtrlVScroll fade(&s);
    fade.m_keyFrames = {0, 10};
    fade.m_barAlpha = {1.0f, 0.0f};
    fade.SetPlay(true);
    fade.Update(0.165f);
    // The clock reaches 365 ms, frame 11, so the last key's alpha is taken as it is, and the
    // comparison can be exact.
    fade.Update(0.2f);
    EXPECT_EQ(s.GetVScrollBarAlpha(), 0.0f) << "past the last key the bar takes its alpha";
}

// A panel that cannot scroll is accepted as a target: the clock runs on and play continues, with
// no scroll value to write.
TEST(ActorKeyCtrl, ScrollControllerOnAPlainControlChangesNothing)
{
    NPGUIPanel plain;
    NPGUIActorKeyCtrlVScroll c(&plain);
    c.m_keyFrames = {0, 10};
    c.m_values = {0, 100};
    c.SetPlay(true);
    c.Update(0.165f);
    EXPECT_TRUE(c.IsPlaying());
}
} // namespace
