/*
 * Renders picture controls on a small desktop and reads back the draws each one recorded: their
 * number, bounds, texture, program and texture coordinates. One control picks an entry from a list
 * by index and draws it over a background, the other shows a texture it creates from pixels and
 * must release. A changed property takes effect with the next render, so the tests set, render and
 * then look at the pool. The file tests need no screen and check how entries survive XML, binary
 * data and cloning.
 */
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "../NP2DSprite/Asset/AssetTexts.h"
#include "DesktopOnGL.h"
#include "GUITestSupport.h"
#include "NP2DSFrameFileMgr.h"
#include "NP2DSRenderStep.h"
#include "NP2DSTextureCache.h"
#include "NPGUIFrameRef.h"
#include "NPGUILib.h"
#include "NPGUIPictureCondition.h"
#include "NPGUIRemotePicture.h"
#include "NPXmlHelper.h"
#include "SpriteFixture.h"

namespace {
// A 256 x 128 screen and desktop; frame 0 of the frame file is a 30 x 20
// box, frame 1 a 10 x 10 one.
class Picture : public DesktopOnGL
{
protected:
    Picture() : DesktopOnGL(256, 128) {}
    void SetUp() override
    {
        using namespace AssetTexts;
        SpriteFixture::SetUp();
        // Frame 0 refers to image 0 and frame 1 to image 1, which gives the frames their sizes of
        // 30 x 20 and 10 x 10.
        StartDesktop(Image(0, "box", 0, 0, 30, 20) + Image(1, "small", 0, 0, 10, 10),
                     Frame(0, "box", ImageRef(7, 0, 0, 0)) + Frame(1, "small", ImageRef(7, 1, 0, 0)));
    }
    void TearDown() override
    {
        // Emptied while the desktop still stands, so that the render step keeps no draws of
        // controls about to be destroyed.
        NP2DSRenderStep::sInstance->Clear();
        DesktopOnGL::TearDown();
    }
    // The desktop owns the new control. The pointer returned is valid until DelChild or the end of
    // the test.
    template <class T>
    T* Add(float x, float y, float w, float h)
    {
        T* c = static_cast<T*>(Desktop().AddChild(T::NewControl(), true));
        PlaceControl(*c, x, y, w, h);
        return c;
    }
    static NPRect Bounds(const NP2DSRenderPool::RenderElem& e) { return ElementBounds(e); }
    NPGUIDesktop& Desktop() { return *NPGUIDesktop::sInstance; }
};

// The background is draw 0 and the entry, if there is one, draw 1. An index that selects no entry
// leaves the background alone. The entry is stretched over its target whatever the size of its
// frame, here 30 x 20.
TEST_F(Picture, ConditionDrawsTheSelectedEntryOverItsBackground)
{
    const struct
    {
        const char* name;
        uint32_t index;
        bool inner;
        size_t draws;
        NPRect entry; // absolute; the picture sits at (10, 20), 100 x 40
    } cases[] = {
        {"nothing selected", NPGUIPictureCondition::kNoIndex, false, 1, NPRect()},
        {"index past the entries", 2, false, 1, NPRect()},
        {"entry 1 over the whole control", 1, false, 2, NPRect(10, 20, 110, 60)},
        // Padding 3 left, 5 top, 7 right, 11 bottom: each side its own.
        {"entry 0 inside the padding", 0, true, 2, NPRect(13, 25, 103, 49)},
    };
    for (const auto& c : cases) {
        NPGUIPictureCondition* pic = Add<NPGUIPictureCondition>(10, 20, 100, 40);
        // Set in all four cases, though it shrinks the entry in the last one only: 10 + 3, 20 + 5,
        // 110 - 7 and 60 - 11 give (13, 25, 103, 49). Four different pads would expose sides that
        // were mixed up.
        pic->m_ClientPD = NPRect(3, 5, 7, 11);
        pic->m_bDrawInner = c.inner;
        pic->SetBackFrame(NPGUIFrameRef(0, 1));
        pic->m_RenderDataList = {{NPColor::White, NPGUIFrameRef(0, 0)}, {NPColor(1, 0, 0, 1), NPGUIFrameRef(0, 0)}};
        pic->SetIndex(c.index);
        Desktop().Render();
        const auto& elements = pic->GetBackPool().GetElements();
        ASSERT_EQ(elements.size(), c.draws) << c.name;
        if (c.draws == 2) {
            EXPECT_EQ(Bounds(*elements[1]), c.entry) << c.name;
        }
        Desktop().DelChild(pic, true);
        NP2DSRenderStep::sInstance->Clear();
    }
}

TEST_F(Picture, FrameReferenceNamingNoFrameLoadsNoFile)
{
    NP2DSFrameFileMgr& frames = *NP2DSFrameFileMgr::sInstance;
    // This query only looks and does not load, as the second null below confirms. The file found
    // at the end must therefore have been loaded by GetFrame.
    ASSERT_EQ(frames.GetLoadedFileIfAny(0), nullptr);
    EXPECT_EQ(NPGUIFrameRef(0, NPGUIFrameRef::kNone).GetFrame(), nullptr);
    EXPECT_EQ(frames.GetLoadedFileIfAny(0), nullptr);
    EXPECT_NE(NPGUIFrameRef(0, 0).GetFrame(), nullptr);
    EXPECT_NE(frames.GetLoadedFileIfAny(0), nullptr) << "a named frame loads its file on demand";
}

TEST_F(Picture, ConditionRedrawsOnlyWhenTheIndexChanges)
{
    NPGUIPictureCondition* pic = Add<NPGUIPictureCondition>(0, 0, 50, 50);
    pic->m_RenderDataList.resize(2);
    pic->SetIndex(1);
    // Rendering uses up the redraw request of the first SetIndex. Setting the same index again
    // must not make a new one, or the control would be redrawn for nothing.
    Desktop().Render();
    EXPECT_FALSE(pic->WasRedrawPending());
    pic->SetIndex(1);
    EXPECT_FALSE(pic->WasRedrawPending());
    EXPECT_EQ(pic->GetIndex(), 1u);
    pic->SetIndex(0);
    EXPECT_TRUE(pic->WasRedrawPending());
}

TEST(PictureConditionFile, EntriesTravelThroughXmlBinaryAndClones)
{
    NPGUIPictureCondition source;
    source.m_uIndex = 1;
    source.m_RenderDataList = {{NPColor(1, 0.5f, 1, 1), NPGUIFrameRef(3, 9)}, {NPColor::White, NPGUIFrameRef(3, 4)}};

    TiXmlDocument doc;
    // The document takes ownership of the element, so it is not deleted here.
    doc.LinkEndChild(new TiXmlElement("NPGUIPictureCondition"));
    source.SaveXmlProperty(doc.FirstChildElement());
    NPGUIPictureCondition xml;
    xml.LoadXmlProperty(doc.FirstChildElement());

    StringStream out;
    source.SaveBinProperty(out);
    StringStream in(out.Bytes());
    NPGUIPictureCondition bin;
    ASSERT_TRUE(bin.LoadBinProperty(in));

    NPGUIPictureCondition clone;
    // The clone starts with five entries of its own and must end with two: cloning replaces the
    // list and does not append to it.
    clone.m_RenderDataList.resize(5);
    clone.CloningProperty(&source);

    for (const NPGUIPictureCondition* c : {&xml, &bin, &clone}) {
        EXPECT_EQ(c->m_uIndex, 1u);
        ASSERT_EQ(c->m_RenderDataList.size(), 2u);
        EXPECT_EQ(c->m_RenderDataList[0].m_Color, NPColor(1, 0.5f, 1, 1));
        // The file travels as its GUID; without loaded frame files only the
        // id comes back.
        EXPECT_EQ(c->m_RenderDataList[0].m_Frame.m_uFrameID, 9u);
        EXPECT_EQ(c->m_RenderDataList[1].m_Frame.m_uFrameID, 4u);
    }

    // Each length short of the whole stream must fail, from 0 bytes on, even where the index had
    // already been readable.
    for (size_t n = 0; n < out.Bytes().size(); ++n) {
        StringStream cut(out.Bytes().substr(0, n));
        NPGUIPictureCondition damaged;
        EXPECT_FALSE(damaged.LoadBinProperty(cut)) << n << " bytes";
        EXPECT_EQ(damaged.m_uIndex, NPGUIPictureCondition::kNoIndex) << "nothing kept from a short stream";
        EXPECT_TRUE(damaged.m_RenderDataList.empty());
    }
}

TEST(PictureConditionFile, XmlEntriesWithoutColourAreWhiteAndAMissingListKeepsTheEntries)
{
    TiXmlDocument doc;
    // The two children have different names and both count as entries. The first has a frame but
    // no colour, the second has neither, so it gets the invalid frame reference.
    ASSERT_TRUE(NPXmlHelper::ParseText(doc, R"(<NPGUIPictureCondition><Index>0</Index>
        <RenderDataList><Item><Frame Frameid="6"/></Item><RenderData/></RenderDataList></NPGUIPictureCondition>)"));
    NPGUIPictureCondition pic;
    pic.LoadXmlProperty(doc.FirstChildElement());
    ASSERT_EQ(pic.m_RenderDataList.size(), 2u) << "item names are not checked";
    EXPECT_EQ(pic.m_RenderDataList[0].m_Frame.m_uFrameID, 6u);
    EXPECT_EQ(pic.m_RenderDataList[0].m_Color, NPColor::White);
    EXPECT_EQ(pic.m_RenderDataList[1].m_Frame, NPGUIFrameRef::Invalid);

    TiXmlDocument bare;
    ASSERT_TRUE(NPXmlHelper::ParseText(bare, "<NPGUIPictureCondition><Index>1</Index></NPGUIPictureCondition>"));
    // Loads into the same object as before. An absent list is not an empty one: the index changes
    // from 0 to 1 while the two entries of the first load stay.
    pic.LoadXmlProperty(bare.FirstChildElement());
    EXPECT_EQ(pic.m_uIndex, 1u);
    EXPECT_EQ(pic.m_RenderDataList.size(), 2u);
}

TEST_F(Picture, RemoteDrawsItsSourceRectangleStretchedOverTheControl)
{
    NPGUIRemotePicture* pic = Add<NPGUIRemotePicture>(10, 20, 100, 40);
    pic->SetBackFrame(NPGUIFrameRef(0, 1));
    Desktop().Render();
    // Without a texture the control draws its back frame. Once it has one, the count below is
    // still 1, so the texture takes the place of the back frame and is not laid over it.
    ASSERT_EQ(pic->GetBackPool().GetElements().size(), 1u);
    EXPECT_EQ(Bounds(*pic->GetBackPool().GetElements()[0]), NPRect(10, 20, 110, 60)) << "a plain picture at first";

    const std::vector<uint32_t> pixels(8 * 4, 0xFF00FF00u);
    pic->CreateTexture(8, 4, NPPixelFormat::kRGBA8888, pixels.data());
    const uint32_t id = pic->GetTextureID();
    ASSERT_NE(id, NPGUIRemotePicture::kNoTexture);
    pic->SetSrcRT(NPRect(0, 0, 5, 2));
    Desktop().Render();
    const auto& elements = pic->GetBackPool().GetElements();
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0]->texture, id);
    EXPECT_EQ(elements[0]->program, 0u) << "white draws the texture untinted";
    EXPECT_EQ(Bounds(*elements[0]), NPRect(10, 20, 110, 60));
    // The source is 5 of the texture's 8 pixels wide, so the right edge is at 0.625, while the
    // bounds still cover the whole control.
    EXPECT_FLOAT_EQ(elements[0]->vertices[1].u, 5.0f / 8.0f) << "the source rectangle's right edge";

    pic->m_fAlpha = 0.5f;
    // m_fAlpha is a plain field, so the recalculation has to follow by hand to bring the new
    // opacity into the next render.
    pic->RecalcRecur();
    Desktop().Render();
    ASSERT_EQ(pic->GetBackPool().GetElements().size(), 1u);
    EXPECT_EQ(pic->GetBackPool().GetElements()[0]->program, 1u) << "half opacity modulates by the colour";
}

// A source rectangle empty on either axis shows nothing of the texture (a
// stretch by 1/0 would put the draw nowhere).
TEST_F(Picture, RemoteWithASourceRectangleEmptyOnEitherAxisDrawsNothing)
{
    NPGUIRemotePicture* pic = Add<NPGUIRemotePicture>(10, 20, 100, 40);
    const std::vector<uint32_t> pixels(8 * 4, 0xFF00FF00u);
    pic->CreateTexture(8, 4, NPPixelFormat::kRGBA8888, pixels.data());
    ASSERT_NE(pic->GetTextureID(), NPGUIRemotePicture::kNoTexture);
    // Empty in width, in height and in both: 2 - 2, 1 - 1, and 3 - 3 twice.
    for (const NPRect& source : {NPRect(2, 0, 2, 3), NPRect(0, 1, 5, 1), NPRect(3, 3, 3, 3)}) {
        // Each pass first records a real draw, so the empty pool afterwards shows that the change
        // of rectangle removed it, not that nothing had been drawn yet.
        pic->SetSrcRT(NPRect(0, 0, 5, 2));
        Desktop().Render();
        ASSERT_EQ(pic->GetBackPool().GetElements().size(), 1u);
        pic->SetSrcRT(source);
        Desktop().Render();
        EXPECT_TRUE(pic->GetBackPool().GetElements().empty())
            << source.left << "," << source.top << "," << source.right << "," << source.bottom;
    }
}

TEST_F(Picture, RemoteSourceRectangleRedrawsOnlyWhenItChanges)
{
    NPGUIRemotePicture* pic = Add<NPGUIRemotePicture>(0, 0, 50, 50);
    pic->SetSrcRT(NPRect(0, 0, 4, 4));
    Desktop().Render();
    pic->SetSrcRT(NPRect(0, 0, 4, 4));
    EXPECT_FALSE(pic->WasRedrawPending());
    // One side differs by a single pixel, which is enough to ask for a redraw.
    pic->SetSrcRT(NPRect(0, 0, 4, 3));
    EXPECT_TRUE(pic->WasRedrawPending());
}

TEST_F(Picture, RemoteTextureIsReleasedOnDeleteReplaceAndDestruction)
{
    NP2DSTextureCache& cache = *NP2DSTextureCache::sInstance;
    const uint32_t pixel = 0xFFFFFFFFu;
    NPGUIRemotePicture* pic = Add<NPGUIRemotePicture>(0, 0, 50, 50);
    pic->CreateTexture(1, 1, NPPixelFormat::kRGBA8888, &pixel);
    const uint32_t first = pic->GetTextureID();
    ASSERT_NE(cache.GetTexture(first), nullptr);
    pic->CreateTexture(1, 1, NPPixelFormat::kRGBA8888, &pixel);
    // The cache may give the freed id to the new texture. The old id must therefore be known to
    // the cache exactly when the picture now holds that same id.
    EXPECT_EQ(cache.GetTexture(first) != nullptr, pic->GetTextureID() == first) << "the old texture is gone";
    pic->DeleteTexture();
    EXPECT_EQ(pic->GetTextureID(), NPGUIRemotePicture::kNoTexture);
    EXPECT_EQ(cache.GetTexture(first), nullptr);
    // Deleting again with no texture held must do no harm.
    pic->DeleteTexture();

    pic->CreateTexture(1, 1, NPPixelFormat::kRGBA8888, &pixel);
    const uint32_t last = pic->GetTextureID();
    Desktop().DelChild(pic, true);
    EXPECT_EQ(cache.GetTexture(last), nullptr) << "destruction releases it";
}

// A picture whose texture is deleted draws as a plain picture again from
// the next frame on, not the draw it recorded of the texture it let go.
TEST_F(Picture, RemoteDrawsAsAPlainPictureOnceItsTextureIsDeleted)
{
    NPGUIRemotePicture* pic = Add<NPGUIRemotePicture>(10, 20, 100, 40);
    pic->SetBackFrame(NPGUIFrameRef(0, 1));
    Desktop().Render();
    ASSERT_EQ(pic->GetBackPool().GetElements().size(), 1u);
    // Remembered from the first render, to tell at the end that the back frame is drawn again.
    const uint32_t plain = pic->GetBackPool().GetElements()[0]->texture;
    const uint32_t pixel = 0xFFFFFFFFu;
    pic->CreateTexture(1, 1, NPPixelFormat::kRGBA8888, &pixel);
    pic->SetSrcRT(NPRect(0, 0, 1, 1));
    Desktop().Render();
    ASSERT_EQ(pic->GetBackPool().GetElements().size(), 1u);
    // Makes sure the texture had really been drawn, otherwise the last check would pass without
    // the picture ever having switched.
    ASSERT_EQ(pic->GetBackPool().GetElements()[0]->texture, pic->GetTextureID());
    pic->DeleteTexture();
    Desktop().Render();
    ASSERT_EQ(pic->GetBackPool().GetElements().size(), 1u);
    EXPECT_EQ(pic->GetBackPool().GetElements()[0]->texture, plain);
}

TEST_F(Picture, RemoteRefusesTexturesWithoutSizeOrPixelFormat)
{
    const uint32_t pixel = 0;
    const struct
    {
        const char* name;
        unsigned long w, h;
        NPPixelFormat::Code format;
    } cases[] = {
        {"no width", 0, 4, NPPixelFormat::kRGBA8888},
        {"no height", 4, 0, NPPixelFormat::kRGBA8888},
        {"absurd size", 1ul << 20, 1ul << 20, NPPixelFormat::kRGBA8888},
        {"no format", 1, 1, NPPixelFormat::kNone},
    };
    NPGUIRemotePicture* pic = Add<NPGUIRemotePicture>(0, 0, 50, 50);
    for (const auto& c : cases) {
        // Each case begins with a working texture. A refused call must not leave it in place, so
        // the id has to end as kNoTexture and not as the earlier one.
        pic->CreateTexture(1, 1, NPPixelFormat::kRGBA8888, &pixel);
        // The buffer holds a single pixel, so the bad sizes have to be refused before any pixel is
        // read. The large one asks for 2^40 pixels, a product that would wrap to 0 in 32 bits.
        pic->CreateTexture(c.w, c.h, c.format, &pixel);
        EXPECT_EQ(pic->GetTextureID(), NPGUIRemotePicture::kNoTexture) << c.name;
    }
}
TEST(PictureFile, BundleCarriesConditionAndRemotePictureTemplatesInEitherForm)
{
    for (bool binary : {false, true}) {
        // The form is chosen between Reset and Init, since Init loads the templates. Both forms
        // must give the same badge with two entries and a remote picture of the right type.
        NPConfig::Reset();
        NPConfig::mBinaryLoad = binary;
        NPGUILib::Init();
        const auto* badge =
            dynamic_cast<const NPGUIPictureCondition*>(NPGUIPictureCondition::sGetTemplate("StateBadge"));
        ASSERT_NE(badge, nullptr) << (binary ? "binary" : "XML");
        EXPECT_EQ(badge->m_RenderDataList.size(), 2u);
        EXPECT_NE(dynamic_cast<const NPGUIRemotePicture*>(NPGUIRemotePicture::sGetTemplate("Avatar")), nullptr);
        NPGUILib::ShutDown();
        // The factories are cleared after each shutdown, so that the next Init begins from the
        // same state. The last Reset leaves the default configuration to the tests that follow.
        NPGUIControl::ClearControlFactories();
    }
    NPConfig::Reset();
}
} // namespace
