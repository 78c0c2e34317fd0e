/*
 * Draws an animated sprite actor and a line of text through the engine's own path, then judges
 * both by the pixels that reach the screen. The fixture writes a texture and three XML files that
 * refer to each other by catalogue id: action 21 names sprite file 11, whose frames name image
 * file 7. The test then repeats one cycle: Update moves the actor's clock, Frame draws, and pixels
 * are read back.
 */
#include "FontFixture.h"
#include "NP2DSActorRef.h"

namespace {
// An actor whose one layer shows a red square from tick 0 and a green one
// from tick 2, and a line of text, drawn on a 128 x 64 screen.
class Screen : public FontFixture
{
protected:
    Screen() : FontFixture(128, 64) {}

    void SetUp() override
    {
        FontFixture::SetUp();
        // Pixels hold red in the lowest byte, so 0xFF0000FF is opaque red: the left half is image
        // 0 and the right half image 1.
        WritePng("Image/tex.png", 32, 32, [](int x, int) { return x < 16 ? 0xFF0000FFu : 0xFF00FF00u; });
        Write("Image/img.xml", "<SCTexList SCTexIndex=\"0\"><SCTex Path=\"" + Root() +
                                   "Image/\" File=\"tex.png\"/></SCTexList>"
                                   "<ImageList><Image ID=\"0\" SrcW=\"16\" SrcH=\"16\"/><Image ID=\"1\" SrcX=\"16\" "
                                   "SrcW=\"16\" SrcH=\"16\"/></ImageList>");
        Write(
            "Sprite/a.xml",
            "<FrameList><Frame ID=\"0\"><ImageRefList><ImageRef Resfile=\"7\" Imageid=\"0\"/></ImageRefList></Frame>"
            "<Frame ID=\"1\"><ImageRefList><ImageRef Resfile=\"7\" Imageid=\"1\"/></ImageRefList></Frame></FrameList>");
        // The last key is at tick 4, beyond the 150 ms the test plays, so the loop does not wrap
        // during it.
        Write("Action/act.xml",
              "<ActorList><Actor ID=\"0\" Name=\"blink\"><Loop>True</Loop><LayerList><Layer Name=\"l\">"
              "<FrameRef Resfile=\"11\" Frameid=\"0\"><Time>0</Time><TexEnv>1</TexEnv></FrameRef>"
              "<FrameRef Resfile=\"11\" Frameid=\"1\"><Time>2</Time><TexEnv>1</TexEnv></FrameRef>"
              "<FrameRef Resfile=\"11\" Frameid=\"1\"><Time>4</Time><TexEnv>1</TexEnv></FrameRef>"
              "</Layer></LayerList></Actor></ActorList>");
        // The library is stopped before the catalogue is replaced and started after it, so that it
        // starts with the new ids.
        NP2DSLib::ShutDown();
        WriteCatalogue(Meta(7, "Image/", "img.xml"), Meta(11, "Sprite/", "a.xml"), Meta(21, "Action/", "act.xml"));
        NP2DSLib::Init();
    }

    void Frame(NP2DSActorRef& actor, const std::wstring& text)
    {
        // Without the clear, pixels of the previous frame would be counted again.
        ClearScreen();
        actor.Render();
        NPFontDraw draw;
        Font().DrawTextW(text, NPFontInfo(0, 20), draw, NPRect(40, 10, 128, 64), false, false, NPVector2());
        Step().RenderImmediate();
    }

    // Pixels of the box (x0, y0)-(x1, y1) whose red, green and blue are all
    // above 128.
    int BrightPixels(int x0, int y0, int x1, int y1) const
    {
        int count = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const uint32_t p = gl.PixelFromTop(x, y);
                // Needing all three channels keeps the pure red or green square out of the count.
                count += (p & 0xFF) > 128 && ((p >> 8) & 0xFF) > 128 && ((p >> 16) & 0xFF) > 128;
            }
        }
        return count;
    }
};

TEST_F(Screen, AnimatedActorAndALineOfTextReachThePixels)
{
    NP2DSActorRef actor(0, 0, nullptr);
    actor.WorldTrans = NPVector3(8, 8, 0);
    actor.SetWorldChanged();
    actor.m_bPlaying = true;

    actor.Update(0.05f); // tick 0: red
    Frame(actor, L"Hi");
    EXPECT_EQ(gl.PixelFromTop(15, 15), RGBA(255, 0, 0, 255));
    // This point is 22 pixels from (8, 8) on both axes, out of reach of a 16-pixel square.
    EXPECT_EQ(gl.PixelFromTop(30, 30), RGBA(0, 0, 0, 255));
    const int textPixels = BrightPixels(40, 10, 128, 64);
    EXPECT_GT(textPixels, 20);
    EXPECT_EQ(BrightPixels(0, 40, 38, 64), 0);

    actor.Update(0.05f);
    actor.Update(0.05f); // 150 ms: tick 2, green
    Frame(actor, L"Hi");
    EXPECT_EQ(gl.PixelFromTop(15, 15), RGBA(0, 255, 0, 255));
    // The same text must light the same number of pixels whatever image the actor shows.
    EXPECT_EQ(BrightPixels(40, 10, 128, 64), textPixels);

    // A longer text lights more of the screen.
    Frame(actor, L"Hi there");
    EXPECT_GT(BrightPixels(40, 10, 128, 64), textPixels);
}
} // namespace
