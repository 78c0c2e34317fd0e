/*
 * Puts picture controls on a 256 x 128 GUI desktop, renders or updates it, and checks where and in
 * which colour they are drawn, when their pools are rebuilt and how their actors play. The fixture
 * writes the assets and starts the desktop; a test then adds controls, calls Render or Update, and
 * reads the control's back pool, the screen or the actor. Vertices gather in the one shared
 * NP2DSRenderStep until they are flushed or cleared, so tests that leave some behind end with
 * Clear.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../NP2DSprite/Asset/AssetTexts.h"
#include "DesktopOnGL.h"
#include "GUITestSupport.h"
#include "NPGUIActorRef.h"
#include "NP2DSRenderStep.h"
#include "NPCamera.h"
#include "NPRender.h"
#include "SpriteFixture.h"

using namespace AssetTexts;

namespace {
// A 256 x 128 screen and GUI desktop; frame 0 of the frame file is a red
// 30 x 20 box, frame 1 its nine-slice form; actor 0 shows frame 0 for
// three ticks, actor 1 the same with the event "go" on its first key.
class ControlRender : public DesktopOnGL
{
protected:
    ControlRender() : DesktopOnGL(256, 128) {}
    void SetUp() override
    {
        SpriteFixture::SetUp();
        std::string nine;
        for (int i = 0; i < 9; ++i)
            nine += ImageRef(7, 0, 0, 0);
        StartDesktop(Image(0, "box", 0, 0, 30, 20),
                     Frame(0, "box", ImageRef(7, 0, 0, 0)) + Frame(1, "nine", nine, "<AcceptScale>True</AcceptScale>"),
                     Actor(0, "blink", Layer("l", Key(11, 0, 0) + Key(11, 0, 2))) +
                         Actor(1, "blink go", Layer("l", Key(11, 0, 0, "<Event>go</Event>") + Key(11, 0, 2))));
    }
    NPGUIControl* Add(NPGUIControl& parent, float x, float y, float w, float h)
    {
        NPGUIControl* c = parent.AddChild(NPGUIPicture::NewControl(), true);
        PlaceControl(*c, x, y, w, h);
        return c;
    }
    static NPRect Bounds(const NP2DSRenderPool& pool) { return PoolBounds(pool); }
    NPGUIDesktop& Desktop() { return *NPGUIDesktop::sInstance; }
};

struct CountingPicture : public NPGUIPicture
{
    void RenderBack() override
    {
        ++backs;
        NPGUIPicture::RenderBack();
    }
    int backs = 0;
};

TEST_F(ControlRender, BackFramesArePlacedByDrawAlignAndPadding)
{
    const struct
    {
        const char* name;
        uint8_t align;
        bool inner;
        uint32_t frame;
        // With a 30 x 20 box in a 101 x 40 control, centring gives x = 10 + (101 - 30) / 2 = 45.5,
        // and 45 is expected: the odd width shows that the half pixel is dropped, as rounding the
        // vertex would have given 46. With the padding, 10 + 3 = 13, 20 + 5 = 25, 110 - 7 = 103
        // and 60 - 11 = 49.
        NPRect expected; // absolute; the control sits at (10, 20)
    } cases[] = {
        {"centred at natural size", 1, false, 0, NPRect(45, 30, 75, 50)},
        {"stretched", 0, false, 0, NPRect(10, 20, 111, 60)},
        {"top-left at natural size", 2, false, 0, NPRect(10, 20, 40, 40)},
        // Padding 3 left, 5 top, 7 right, 11 bottom: each side its own.
        {"stretched inside the padding", 0, true, 0, NPRect(13, 25, 103, 49)},
        {"nine-slice inside the padding", 0, true, 1, NPRect(13, 25, 103, 49)},
    };
    for (const auto& c : cases) {
        NPGUIControl* pic = Add(Desktop(), 10, 20, c.inner ? 100 : 101, 40);
        // This rectangle holds four paddings, not corners. It is set in every case but counts only
        // with m_bDrawInner, as the plain stretched case still fills 10 to 111.
        pic->m_ClientPD = NPRect(3, 5, 7, 11);
        pic->m_bDrawInner = c.inner;
        pic->m_uDrawAlign = c.align;
        pic->SetBackFrame(NPGUIFrameRef(0, c.frame));
        Desktop().Render();
        // An empty pool has to stop the test here: PoolBounds would return its inverted start
        // rectangle, a misleading failure.
        ASSERT_FALSE(pic->GetBackPool().GetElements().empty()) << c.name;
        EXPECT_EQ(Bounds(pic->GetBackPool()), c.expected) << c.name;
        Desktop().DelChild(pic, true);
        NP2DSRenderStep::sInstance->Clear();
    }
}

TEST_F(ControlRender, ColourFillCarriesTheInheritedOpacityAndGrey)
{
    NPGUIControl* parent = Add(Desktop(), 0, 0, 200, 100);
    parent->m_fAlpha = 0.5f;
    NPGUIControl* fill = Add(*parent, 10, 10, 50, 20);
    fill->m_bDrawColor = true;
    fill->m_Color = NPColor(1, 0, 0, 1);
    // Works out the inherited values for the parent and what lies below it, so the 0.5 set above
    // reaches the fill before it is drawn.
    parent->RecalcRecur();
    Desktop().Render();
    ASSERT_EQ(fill->GetBackPool().GetElements().size(), 1u);
    const NP2DSRenderPool::Vertex& v = fill->GetBackPool().GetElements()[0]->vertices[0];
    EXPECT_EQ(fill->GetRenderRealColor(), NPColor(1, 0, 0, 0.5f));
    EXPECT_EQ(v.r, 255);
    EXPECT_EQ(v.g, 0);
    // 0.5 * 255 is 127.5, cut to 127.
    EXPECT_EQ(v.a, 127);
    EXPECT_EQ(Bounds(fill->GetBackPool()), NPRect(10, 10, 60, 30));
    fill->SetEnable(false);
    Desktop().Render();
    // Read from the pool again, since drawing the disabled control may have replaced the element
    // that v refers to.
    const NP2DSRenderPool::Vertex& g = fill->GetBackPool().GetElements()[0]->vertices[0];
    EXPECT_EQ(g.r, g.g) << "drawn in grey";
    NP2DSRenderStep::sInstance->Clear();
}

TEST_F(ControlRender, PoolsAreRebuiltOnlyWhenRedrawIsPending)
{
    auto* pic = static_cast<CountingPicture*>(Desktop().AddChild(NPGUIControlOwned(new CountingPicture()), true));
    PlaceControl(*pic, 0, 0, 50, 50);
    pic->SetBackFrame(NPGUIFrameRef(0, 0));
    Desktop().Render();
    Desktop().Render();
    // The first render draws the new control; the second finds nothing pending and leaves the pool
    // as it is.
    EXPECT_EQ(pic->backs, 1);
    pic->Redraw();
    Desktop().Render();
    EXPECT_EQ(pic->backs, 2);
    NP2DSRenderStep::sInstance->Clear();
}

TEST_F(ControlRender, ChildrenOutsideTheirClipOrHiddenAreNotDrawn)
{
    NPGUIControl* clipper = Add(Desktop(), 0, 0, 100, 100);
    auto* outside = static_cast<CountingPicture*>(clipper->AddChild(NPGUIControlOwned(new CountingPicture()), true));
    PlaceControl(*outside, 150, 0, 20, 20);
    auto* hidden = static_cast<CountingPicture*>(clipper->AddChild(NPGUIControlOwned(new CountingPicture()), true));
    PlaceControl(*hidden, 10, 0, 20, 20);
    hidden->SetVisible(false);
    auto* shown = static_cast<CountingPicture*>(clipper->AddChild(NPGUIControlOwned(new CountingPicture()), true));
    PlaceControl(*shown, 10, 0, 20, 20);
    Desktop().Render();
    EXPECT_EQ(outside->backs, 0);
    EXPECT_EQ(hidden->backs, 0);
    EXPECT_EQ(shown->backs, 1);
    // (155, 5) is within the outside control's own rectangle, 150 to 170 by 0 to 20, but the
    // clipper ends at 100 and clipping holds for hit tests too, which leaves the desktop itself.
    EXPECT_EQ(Desktop().GetControlAtPosition(NPVector2(155, 5)), &Desktop()) << "nor hit";
    NP2DSRenderStep::sInstance->Clear();
}

TEST_F(ControlRender, RenderedWindowShowsOnScreen)
{
    NPGUIControl* fill = Add(Desktop(), 20, 30, 40, 20);
    fill->m_bDrawColor = true;
    fill->m_Color = NPColor(0, 0, 1, 1);
    ClearScreen();
    Desktop().Render();
    NP2DSRenderStep::sInstance->RenderImmediate();
    // Pixels are packed with alpha in the top byte and red in the lowest, so opaque blue reads
    // 0xFFFF0000. (30, 40) is inside the fill, 20 to 60 by 30 to 50; (10, 40) is left of it and
    // keeps the cleared black.
    EXPECT_EQ(gl.PixelFromTop(30, 40), 0xFFFF0000u);
    EXPECT_EQ(gl.PixelFromTop(10, 40), 0xFF000000u);
}

TEST_F(ControlRender, RotatedControlFlushesAroundItself)
{
    // The first child is in front, so drawn last.
    NPGUIControl* turned = Add(Desktop(), 50, 0, 40, 40);
    turned->m_bDrawColor = true;
    turned->m_Angle = NPVector3(0, 0, 30);
    turned->RecalcRecur();
    NPGUIControl* plain = Add(Desktop(), 0, 0, 40, 40);
    plain->m_bDrawColor = true;
    Desktop().Render();
    // The plain control is queued first, so its vertices too must be gone: nothing may remain in
    // the step once the rotated one is done.
    EXPECT_EQ(NP2DSRenderStep::sInstance->GetVertexCount(), 0u) << "flushed after the rotated control";
    EXPECT_TRUE(NP2DSRenderStep::sInstance->GetZTest());
    // The flat projection of the desktop must be in place again, or whatever is drawn next would
    // go through the wrong one.
    EXPECT_EQ(NPRender::GetCamera()->GetProjection(), [] {
        NPMatrix4x4 m;
        m.Ortho2D(256, 128, 0, 1000);
        return m;
    }());
}

TEST_F(ControlRender, UpdateEndsAHideActorAndHidesTheControl)
{
    NPGUIControl* pic = Add(Desktop(), 0, 0, 40, 40);
    auto actor = NPMakeOwned<NPGUIActorRef>(0, 0, NPGUIEvent::Hide, true);
    // The control takes the actor over and the local pointer is empty from here, so the check at
    // the end reads it from the control's list.
    pic->AddFireAnim(std::move(actor));
    pic->Hide(true);
    // The hide waits for the actor tied to the Hide event: the control stays visible until that
    // has played.
    EXPECT_TRUE(pic->m_bVisible);
    for (int i = 0; i < 20 && pic->m_bVisible; ++i)
        Desktop().Update(0.05f);
    EXPECT_FALSE(pic->m_bVisible);
    EXPECT_FALSE(pic->GetFireAnimList()[0]->m_bPlaying);
}

// An actor the test owns: the control letting go of it does not end it, so
// what the control does with it afterwards is defined.
struct KeptActor : public NPGUIActorRef
{
    using NPGUIActorRef::NPGUIActorRef;
    void DeleteThis() override {}
};

// Records the actors its fire events carry; when asked, drops its actors as
// one of them stops.
struct FiringPicture : public NPGUIPicture
{
    void OnEventAnimStop(NPGUIEventArgs& args) override
    {
        if (dropOnStop)
            DelFireAnimList();
        NPGUIPicture::OnEventAnimStop(args);
    }
    void OnEventAnimFire(NPGUIEventArgs& args) override
    {
        fired.push_back(args.actor);
        NPGUIPicture::OnEventAnimFire(args);
    }
    bool dropOnStop = false;
    std::vector<const NPGUIActorRef*> fired;
};

// A playing actor whose key events fall into an update raises the fire
// event with itself; one without events, or one its stop handler took off
// the control in that update, raises none.
TEST_F(ControlRender, PlayingActorRaisesItsKeyEventsUnlessItsStopDroppedIt)
{
    const struct
    {
        uint32_t actorId;
        bool dropOnStop;
        size_t fires;
    } cases[] = {{1, false, 1}, {0, false, 0}, {1, true, 0}};
    for (const auto& c : cases) {
        auto* pic = new FiringPicture();
        Desktop().AddChild(NPGUIControlOwned(pic), true);
        pic->dropOnStop = c.dropOnStop;
        auto actor = std::make_unique<KeptActor>(0, c.actorId, NPGUIEvent::MouseClick, true);
        // Two owners hold the same actor here. That works only because KeptActor ignores
        // DeleteThis, so the unique_ptr alone destroys it.
        pic->AddFireAnim(NPOwned<NPGUIActorRef>(actor.get()));
        NPGUIEventArgs click(pic);
        pic->HandleEvent(NPGUIEvent::MouseClick, click);
        pic->Update(1.0f); // the whole actor: its keys' events, then its end
        EXPECT_FALSE(actor->m_bPlaying);
        EXPECT_EQ(pic->fired.size(), c.fires) << "actor " << c.actorId << (c.dropOnStop ? ", dropped" : "");
        // The size check above does not end the test, so the index needs its own guard.
        if (c.fires != 0 && !pic->fired.empty())
            EXPECT_EQ(pic->fired[0], actor.get());
        Desktop().DelChild(pic, true); // before the actor ends
    }
}

// A playing actor is scaled as the desktop is; one of a control whose size
// does not stretch takes the smaller axis's scale on both.
TEST_F(ControlRender, ActorOfAnUnstretchedControlTakesTheSmallerScale)
{
    const struct
    {
        NPVector2 design; // the GUI desktop is 256 x 128
        bool stretch;
        // Each scale is 256 x 128 over the design size. 128 x 32 gives 2 and 4, so an unstretched
        // control takes 2 on both axes; 256 x 64 gives 1 and 2, so it takes 1. The z scale stays
        // 1.
        NPVector3 scale;
    } cases[] = {
        {NPVector2(128, 128), true, NPVector3(2, 1, 1)},
        {NPVector2(128, 128), false, NPVector3(1, 1, 1)},
        {NPVector2(256, 64), false, NPVector3(1, 1, 1)},
        {NPVector2(128, 32), false, NPVector3(2, 2, 1)},
    };
    for (const auto& c : cases) {
        NPConfig::mOriDesktop = c.design;
        NPGUIControl* pic = Add(Desktop(), 0, 0, 40, 40);
        pic->m_bAcceptSZLS = c.stretch;
        pic->AddFireAnim(NPMakeOwned<NPGUIActorRef>(21, 0, NPGUIEvent::MouseClick, true));
        NPGUIEventArgs click(pic);
        pic->HandleEvent(NPGUIEvent::MouseClick, click);
        Desktop().Render();
        const NPGUIActorRef& actor = *pic->GetFireAnimList()[0];
        EXPECT_EQ(actor.WorldScale, c.scale) << c.design.x << " x " << c.design.y << (c.stretch ? " stretched" : "");
        EXPECT_EQ(actor.Filter, c.scale == NPVector3(1, 1, 1) ? 0u : 1u);
        Desktop().DelChild(pic, true);
    }
    NPConfig::mOriDesktop = NPVector2(256, 128);
    NP2DSRenderStep::sInstance->Clear();
}
} // namespace
