/*
 * Checks what frames, frame references and actors hand to the render step, and in some tests which
 * pixels come out. SetUp() builds a chain of assets in which actor keys name frames and frames
 * name images of one two-coloured texture. Drawing queues primitives in the NP2DSRenderStep
 * singleton, where GetDrawSequence() counts them. That count keeps growing until the queue is
 * cleared, so the tests call Clear() between checks. Tests that look at pixels clear the screen,
 * render, and call RenderImmediate() before reading them back.
 */
#include "AssetTexts.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "NP2DSActorRef.h"
#include "NP2DSFrame.h"
#include "NP2DSFrameDraw.h"
#include "NP2DSFrameFile.h"
#include "NP2DSFrameFileMgr.h"
#include "NP2DSFrameRef.h"
#include "NP2DSImageFile.h"
#include "NP2DSImageFileMgr.h"
#include "NP2DSTextureCache.h"
#include "NP2DSRenderStep.h"
#include "NPConfig.h"
#include "SpriteFixture.h"

using namespace AssetTexts;

namespace {
// A 32 x 32 texture: left half red, right half green. Image 0 is the red
// 16 x 16 square, image 1 the green one.
class Draw : public SpriteFixture
{
protected:
    // The files refer to each other by the Guids 7 (images), 11 (frames) and 21 (actors), so the
    // catalogue must list them under these numbers. Everything is written before Start().
    void SetUp() override
    {
        SpriteFixture::SetUp();
        // Colours are packed with alpha in the top byte and red in the lowest: 0xFF0000FF is
        // opaque red and 0xFF00FF00 opaque green.
        WritePng("Image/tex.png", 32, 32, [](int x, int) { return x < 16 ? 0xFF0000FFu : 0xFF00FF00u; });
        Write("Image/img.xml", ImageFile(Root() + "Image/", "tex.png",
                                         Image(0, "red", 0, 0, 16, 16) + Image(1, "green", 16, 0, 16, 16)));
        std::string nine;
        for (int i = 0; i < 9; ++i)
            nine += ImageRef(7, i % 2, 0, 0);
        // Four slices instead of nine, for the case of an incomplete nine-slice frame.
        std::string four;
        for (int i = 0; i < 4; ++i)
            four += ImageRef(7, 0, 0, 0);
        // In frame 1 an image reference's position is its language: 0 shows red, 1 shows green.
        // Frames 2 and 3 accept scaling and so draw as slices. The image in frame 4 carries an
        // outline of its own.
        Write(
            "Sprite/a.xml",
            FrameFile(
                Frame(0, "red", ImageRef(7, 0, 0, 0)) +
                Frame(1, "lang", ImageRef(7, 0, 0, 0) + ImageRef(7, 1, 0, 0), "<MulLanguage>True</MulLanguage>") +
                Frame(2, "nine", nine, "<AcceptScale>True</AcceptScale>") +
                Frame(3, "four", four, "<AcceptScale>True</AcceptScale>") +
                Frame(4, "outlined",
                      ImageRef(7, 0, 0, 0, "<OLInfo><Outline>True</Outline><OutlineWidth>1</OutlineWidth></OLInfo>")) +
                Frame(5, "green", ImageRef(7, 1, 0, 0))));
        // Looping actors that settle: red for four ticks, then green for
        // good; the same gliding 32 pixels right over those four ticks.
        const std::string glide = "<Smooth>True</Smooth><LocalTrans x=\"0\" y=\"0\" z=\"0\"/>";
        // The last key lies at tick 4, which is also the loop start. Tick 5 passes the length and
        // goes back to 4, where the green key is still current, so the actor keeps looping without
        // changing its picture.
        Write("Action/act.xml",
              ActorFile(Actor(0, "settles", Layer("body", Key(11, 0, 0) + Key(11, 5, 4)), true, 4) +
                        Actor(1, "glides",
                              Layer("body", Key(11, 0, 0, glide) +
                                                Key(11, 5, 4, "<LocalTrans x=\"32\" y=\"0\" z=\"0\"/>")),
                              true, 4)));
        WriteCatalogue(Meta(7, "Image/", "img.xml"), Meta(11, "Sprite/", "a.xml"), Meta(21, "Action/", "act.xml"));
        Start();
    }

    NP2DSRenderStep& Step() { return *NP2DSRenderStep::sInstance; }
    NP2DSFrame* FrameOf(uint32_t id) { return NP2DSFrameFileMgr::sInstance->GetFile(0)->GetFrame(id); }
};

TEST_F(Draw, FrameReferenceRecordsOnceWhileNothingMoves)
{
    NP2DSFrameRef ref(nullptr);
    ref.SetFrame(0, 0);
    ref.Render();
    ref.Render();
    // Recording and drawing are counted apart: the second Render() reuses the recording, so that
    // count stays 1, but it still queues its primitive, which makes 2.
    EXPECT_EQ(ref.GetRecordCount(), 1u);
    EXPECT_EQ(Step().GetDrawSequence(), 2);
    ref.LocalTrans = NPVector3(4, 0, 0);
    // The position is a plain field, so the change has to be announced for the next Render() to
    // record again.
    ref.SetLocalChanged();
    ref.Render();
    EXPECT_EQ(ref.GetRecordCount(), 2u);
    // The same frame again changes nothing; a new frame records anew.
    ref.SetFrame(0, 0);
    ref.Render();
    EXPECT_EQ(ref.GetRecordCount(), 2u);
    ref.SetFrame(0, 1);
    ref.Render();
    EXPECT_EQ(ref.GetRecordCount(), 3u);
    // The render step is shared, so what was queued here is dropped before the test ends.
    Step().Clear();
}

// An actor that has settled on its last key frame draws from its recorded
// drawing instead of making its frame anew each update, and is drawn as a
// fresh instance at the same point of its play would be when it then moves
// or plays again.
TEST_F(Draw, SettledActorKeepsItsDrawingAndIsDrawnRightWhenMovedOrPlayedAgain)
{
    // Each step changes the long-lived instance, then it updates by 50 ms.
    struct Change
    {
        const char* what;
        std::function<void(NP2DSActorRef&)> change;
        // Whether this step's Render() must raise the record count of the layer's frame reference.
        // It is checked for actor 0 only, as the gliding actor also records while it moves.
        bool recordsAnew;
        bool red; // else green
    };
    auto moveTo = [](float x) {
        // The returned function takes x by value because it runs long after moveTo() has returned.
        return [x](NP2DSActorRef& a) {
            a.LocalTrans = NPVector3(x, 8, 0);
            a.SetLocalChanged();
        };
    };
    auto none = [](NP2DSActorRef&) {};
    // With 60 ms ticks, the 50 ms updates reach 50, 100, 150 and 200 ms, that is ticks 0 to 3, for
    // the four red steps. The fifth reaches 250 ms, tick 4, and turns green. At 300 ms tick 5
    // passes the length and the clock returns to 240 ms, so the later steps swing between 240 and
    // 290 ms, both tick 4.
    const std::vector<Change> steps = {
        {"starts", none, true, true},
        {"red", none, false, true},
        {"red", none, false, true},
        {"red", none, false, true},
        {"turns green", none, true, false},
        {"settled", none, false, false},
        {"settled", none, false, false},
        {"moved", moveTo(20), true, false},
        {"settled there", none, false, false},
        {"played again",
         [](NP2DSActorRef& a) {
             // With the clock back at 0, the update of this same step lands on tick 0 and shows
             // red again. The instance is still playing after Reset(), so it needs no new start.
             a.m_uElapsed = 0;
             a.Reset();
         },
         true, true},
        {"moved while red", moveTo(4), true, true},
        {"red there", none, false, true},
    };
    for (uint32_t actor : {0u, 1u}) {
        NP2DSActorRef ref(nullptr);
        ref.SetActor(0, actor);
        ref.m_bPlaying = true;
        for (const Change& step : steps) {
            SCOPED_TRACE(std::string(actor == 0 ? "settles: " : "glides: ") + step.what);
            step.change(ref);
            // Clock and position are noted after the change but before the update, so that the
            // fresh instance below can repeat exactly the same 50 ms.
            const uint32_t elapsed = ref.m_uElapsed;
            const NPVector3 at = ref.LocalTrans;
            ref.Update(0.05f);
            const NP2DSFrameRef* temp = ref.GetTempFrameRef(0);
            ASSERT_NE(temp, nullptr);
            // Read after the update and before Render(), so a difference later on comes from this
            // one draw.
            const uint32_t records = temp->GetRecordCount();
            ClearScreen();
            ref.Render();
            Step().RenderImmediate();
            const std::vector<uint32_t> drawn = gl.PixelsFromTop();
            const uint32_t colour = step.red ? RGBA(255, 0, 0, 255) : RGBA(0, 255, 0, 255);
            // This asks merely that the expected colour appears somewhere; where it appears is
            // settled by the comparison with the fresh instance.
            EXPECT_NE(std::count(drawn.begin(), drawn.end(), colour), 0);
            // A gliding actor records anew at every tick of its glide.
            if (actor == 0)
                EXPECT_EQ(temp->GetRecordCount() != records, step.recordsAnew);

            // Made without picking any key frame: its first update makes
            // each layer's frame from nothing.
            NP2DSActorRef fresh(0, actor, nullptr);
            fresh.m_bPlaying = true;
            fresh.m_uElapsed = elapsed;
            fresh.LocalTrans = at;
            fresh.SetLocalChanged();
            fresh.Update(0.05f);
            ClearScreen();
            fresh.Render();
            Step().RenderImmediate();
            // The whole screen is compared, so a kept drawing with a stale position or colour
            // would show. Wrapping the comparison in EXPECT_TRUE keeps a failure from printing
            // both pixel arrays.
            EXPECT_TRUE(drawn == gl.PixelsFromTop());
            EXPECT_EQ(fresh.m_uTick, ref.m_uTick);
        }
    }
}

TEST_F(Draw, LanguageFramesDrawOnlyTheCurrentLanguage)
{
    struct Case
    {
        uint16_t language;
        uint16_t primitives;
    };
    // The frame holds images for languages 0 and 1. Language 2 has none, and nothing is drawn for
    // it: no other language stands in.
    const Case cases[] = {{0, 1}, {1, 1}, {2, 0}};
    for (const Case& c : cases) {
        NPConfig::mGlobalLang = c.language;
        NP2DSFrameRef ref(nullptr);
        ref.SetFrame(0, 1);
        ref.Render();
        EXPECT_EQ(Step().GetDrawSequence(), c.primitives) << c.language;
        Step().Clear();
        // Drawing the frame directly, without a reference, must make the same language choice.
        NP2DSFrameDraw::DrawFrame(FrameOf(1), NPMatrix4x4::Identity, NPColor::White, 1, 0, 0, 0);
        EXPECT_EQ(Step().GetDrawSequence(), c.primitives) << c.language;
        Step().Clear();
        // The outline follows the same choice: eight copies of the one drawn.
        ref.OLInfo.outline = true;
        ref.Render();
        // One image with its eight copies makes 9 for languages 0 and 1; for language 2 there is
        // nothing to outline, so the count stays 0.
        EXPECT_EQ(Step().GetDrawSequence(), 9 * c.primitives) << c.language;
        Step().Clear();
    }
}

TEST_F(Draw, OutlineDrawsEightCopiesUnlessTheParentOutlines)
{
    NP2DSFrameRef ref(nullptr);
    ref.SetFrame(0, 0);
    ref.OLInfo.outline = true;
    ref.OLInfo.outlineWidth = 2;
    ref.Render();
    // Eight offset copies plus the image itself.
    EXPECT_EQ(Step().GetDrawSequence(), 9);
    Step().Clear();

    // The parameters a parent passes down. Since the parent already outlines, the reference draws
    // once, although its own outline is still switched on.
    NP2DSTransRef::RParam parent;
    parent.OLInfo.outline = true;
    ref.SubRender(NPMatrix4x4::Identity, parent);
    EXPECT_EQ(Step().GetDrawSequence(), 1);
    Step().Clear();
}

TEST_F(Draw, AnOutlinedFrameReferenceSuppressesItsImagesOwnOutlines)
{
    NP2DSFrameRef ref(nullptr);
    ref.SetFrame(0, 4);
    ref.Render(); // the image outlines itself: 8 + 1
    EXPECT_EQ(Step().GetDrawSequence(), 9);
    Step().Clear();
    ref.OLInfo.outline = true;
    ref.Render(); // the reference outlines: 8 copies + 1, none of their own
    // If the image added its own outline to each of the nine draws, the count would be 81.
    EXPECT_EQ(Step().GetDrawSequence(), 9);
    Step().Clear();
}

TEST_F(Draw, ImageFilesNamingOneTextureShareItsSlot)
{
    // Names the same path and file as the first image file but with the managed flag off, so a
    // shared slot shows up as a changed flag.
    Write("Image/again.xml", "<SCTexList SCTexManaged=\"False\" SCTexAuto=\"False\" SCTexIndex=\"0\"><SCTex Path=\"" +
                                 Root() + "Image/\" File=\"tex.png\"/></SCTexList>");
    // Loading the first file here puts its texture in the cache before the second file names it.
    const NP2DSImageFile* first = NP2DSImageFileMgr::sInstance->GetFile(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(NP2DSTextureCache::sInstance->GetWrap(first->GetTextures()[0])->managed, 1);
    // The file loaded last decides the slot's managed flag.
    NP2DSImageFile again(5, "again");
    ASSERT_TRUE(again.LoadXml(Root() + "Image/again.xml"));
    EXPECT_EQ(again.GetTextures(), first->GetTextures());
    // Both files hold the same slot, so the first file's texture now reads as unmanaged as well.
    EXPECT_EQ(NP2DSTextureCache::sInstance->GetWrap(again.GetTextures()[0])->managed, 0);
}

TEST_F(Draw, NineSliceFramesDrawOnlyStretched)
{
    NP2DSFrameRef ref(nullptr);
    ref.SetFrame(0, 2);
    ref.Render();
    // A frame that accepts scaling has no unstretched form, so a plain Render() queues nothing.
    EXPECT_EQ(Step().GetDrawSequence(), 0);

    NP2DSFrameDraw::DrawFrameStrench(FrameOf(2), NPRect(0, 0, 60, 60), NPMatrix4x4::Identity, NPColor::White, 1, 0, 0,
                                     0);
    EXPECT_EQ(Step().GetDrawSequence(), 9);
    Step().Clear();
    // A frame of four slices draws the four it has.
    NP2DSFrameDraw::DrawFrameStrench(FrameOf(3), NPRect(0, 0, 60, 60), NPMatrix4x4::Identity, NPColor::White, 1, 0, 0,
                                     0);
    EXPECT_EQ(Step().GetDrawSequence(), 4);
    Step().Clear();
    NP2DSFrameDraw::DrawFrameStrench(FrameOf(0), NPRect(0, 0, 60, 60), NPMatrix4x4::Identity, NPColor::White, 1, 0, 0,
                                     0);
    // The reverse case: frame 0 does not accept scaling, so the stretched draw queues nothing for
    // it.
    EXPECT_EQ(Step().GetDrawSequence(), 0);
}

TEST_F(Draw, FrameReferenceReachesTheScreen)
{
    ClearScreen();
    NP2DSFrameRef ref(nullptr);
    ref.SetFrame(0, 0);
    // Moved by 8, the 16 x 16 red square covers 8 to 24 on both axes. Pixel (12, 12) lies within
    // it, and (40, 40) keeps the black of the cleared screen.
    ref.WorldTrans = NPVector3(8, 8, 0);
    ref.SetWorldChanged();
    ref.TexEnv = 1;
    ref.Render();
    Step().RenderImmediate();
    EXPECT_EQ(gl.PixelFromTop(12, 12), RGBA(255, 0, 0, 255));
    EXPECT_EQ(gl.PixelFromTop(40, 40), RGBA(0, 0, 0, 255));
}
} // namespace
