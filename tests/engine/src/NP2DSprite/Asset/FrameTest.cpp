/*
 * Checks what a frame file works out from its image references, such as boundings, the image file
 * list, colliders and quad corners, and how a frame reference copies and blends those images.
 * Load() takes a test from frame texts to a loaded file: it writes them, lists them in the
 * catalogue, starts the library and asks for table entry 0. Expected numbers follow from the image
 * sizes written in SetUp(), so changing a size there changes the results below. Frames are read
 * from XML except where a test switches NPConfig to binary loading.
 */
#include <tinyxml.h>

#include "AssetTexts.h"
#include "NP2DSCollider.h"
#include "NP2DSFrame.h"
#include "NP2DSFrameFile.h"
#include "NP2DSFrameFileMgr.h"
#include "NP2DSFrameRef.h"
#include "NP2DSImageFileMgr.h"
#include "NP2DSImageRef.h"
#include "NPConfig.h"
#include "SpriteFixture.h"

using namespace AssetTexts;

namespace {
// Image file GUID 7: image 0 is 30 x 40; images 1..3 are 8, 20, 8 wide and
// 6, 20, 6 high (the nine-slice pieces: 1 corners, 2 edges/centre).
class Frames : public SpriteFixture
{
protected:
    // Writes just the image file. Start() is left to Load() or to the test, so that a test can
    // first add files and entries of its own.
    void SetUp() override
    {
        SpriteFixture::SetUp();
        Write("Image/img.xml",
              ImageFile(Root() + "Image/", "tex.png",
                        Image(0, "box", 0, 0, 30, 40) + Image(1, "corner", 0, 0, 8, 6) + Image(2, "mid", 0, 0, 20, 20) +
                            Image(3, "side", 0, 0, 8, 20) + Image(4, "top", 0, 0, 20, 6)));
    }

    // The result is null when the file does not load, hence the ASSERT_NE after each call. The
    // manager keeps the file, so callers don't delete it.
    NP2DSFrameFile* Load(const std::string& frames)
    {
        Write("Sprite/a.xml", FrameFile(frames));
        WriteCatalogue(Meta(7, "Image/", "img.xml"), Meta(11, "Sprite/", "a.xml"), "");
        Start();
        return NP2DSFrameFileMgr::sInstance->GetFile(0);
    }

    // Gives the first count pieces in row order, so a short count leaves out the end: 4 yields
    // corner, top, corner and the left side.
    static std::string NineSlice(int count)
    {
        // Row order: corner, top, corner / side, mid, side / corner, top, corner.
        const int images[9] = {1, 4, 1, 3, 2, 3, 1, 4, 1};
        std::string refs;
        for (int i = 0; i < count; ++i)
            refs += ImageRef(7, images[i], 0, 0);
        return refs;
    }
};

TEST_F(Frames, BoundingIsTheUnionOfTheImagesReachingToTheOrigin)
{
    struct Case
    {
        float x, y;
        NPRect expected;
    };
    // The box is 30 x 40. At (10, 20) it spans 10 to 40 and 20 to 60, and the bounding is
    // stretched back to the origin. At (-5, -5) it already contains the origin, so nothing is
    // added.
    const Case cases[] = {
        {10, 20, NPRect(0, 0, 40, 60)},
        {-5, -5, NPRect(-5, -5, 25, 35)},
        {0, 0, NPRect(0, 0, 30, 40)},
    };
    std::string frames;
    for (int i = 0; i < 3; ++i)
        frames += Frame(i, "f", ImageRef(7, 0, cases[i].x, cases[i].y));
    // Two images: the union of both.
    frames += Frame(3, "two", ImageRef(7, 0, 10, 20) + ImageRef(7, 0, -5, -5));
    NP2DSFrameFile* file = Load(frames);
    ASSERT_NE(file, nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(file->GetFrame(i)->GetBounding(), cases[i].expected) << i;
    // Left and top come from the image at (-5, -5), right and bottom from the one at (10, 20).
    EXPECT_EQ(file->GetFrame(3)->GetBounding(), NPRect(-5, -5, 40, 60));
}

TEST_F(Frames, NineSliceBoundingIsTheMiddleRowAndColumn)
{
    NP2DSFrameFile* file = Load(Frame(0, "nine", NineSlice(9), "<AcceptScale>True</AcceptScale>") +
                                Frame(1, "four", NineSlice(4), "<AcceptScale>True</AcceptScale>") +
                                Frame(2, "none", "", "<AcceptScale>True</AcceptScale>"));
    ASSERT_NE(file, nullptr);
    // The middle row is side, mid, side: 8 + 20 + 8 = 36 wide. The middle column is top, mid, top:
    // 6 + 20 + 6 = 32 high. Image offsets and the corner pieces play no part.
    EXPECT_EQ(file->GetFrame(0)->GetBounding(), NPRect(0, 0, 36, 32));
    // Missing slices count as size 0: widths 8 + 0 + 0, heights 6 + 0 + 0.
    EXPECT_EQ(file->GetFrame(1)->GetBounding(), NPRect(0, 0, 8, 6));
    EXPECT_EQ(file->GetFrame(2)->GetBounding(), NPRect(0, 0, 0, 0));
}

TEST_F(Frames, CustomBoundingIsKeptAndBinaryFilesKeepWhatTheyStore)
{
    NP2DSFrameFile* file =
        Load(Frame(0, "custom", ImageRef(7, 0, 10, 20),
                   "<Bounding LT=\"1\" TP=\"2\" RT=\"3\" BM=\"4\"/><BoundCustom>True</BoundCustom>") +
             Frame(1, "computed", ImageRef(7, 0, 10, 20), "<Bounding LT=\"1\" TP=\"2\" RT=\"3\" BM=\"4\"/>"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetFrame(0)->GetBounding(), NPRect(1, 2, 3, 4));
    // The text gives frame 1 the same Bounding but no BoundCustom, so the stored numbers are
    // ignored and the bounding is computed from the image.
    EXPECT_EQ(file->GetFrame(1)->GetBounding(), NPRect(0, 0, 40, 60));

    // A binary file is read with the bounding it stores, even uncustom.
    file->GetFrame(1)->Bounding = NPRect(9, 9, 9, 9);
    // The nines differ from the computed (0, 0, 40, 60), so getting them back later proves that
    // they were read from the binary file.
    file->GetFrame(1)->BoundCustom = true;
    ASSERT_TRUE(file->SaveBin(Root() + "Sprite/a.xml.bin"));
    // The file has to be dropped for the next GetFile() to read the binary form. The old pointer
    // must not be used until it is assigned again.
    NP2DSFrameFileMgr::sInstance->DelFileAll();
    NPConfig::mBinaryLoad = true;
    file = NP2DSFrameFileMgr::sInstance->GetFile(0);
    ASSERT_NE(file, nullptr);
    // With the flag cleared, the nines can no longer be explained by the custom setting; a frame
    // read from binary keeps its stored bounding regardless.
    file->GetFrame(1)->BoundCustom = false;
    EXPECT_EQ(file->GetFrame(1)->GetBounding(), NPRect(9, 9, 9, 9));
}

TEST_F(Frames, ImageFileListComesFromTheFramesWhenTheFileGivesNone)
{
    Write("Image/other.xml", ImageFile(Root() + "Image/", "tex2.png", Image(0, "o", 0, 0, 1, 1)));
    Write("Sprite/a.xml", FrameFile(Frame(0, "a", ImageRef(9, 0, 0, 0) + ImageRef(7, 0, 0, 0)) +
                                    Frame(1, "b", ImageRef(7, 0, 0, 0) + ImageRef(99, 0, 0, 0))));
    WriteCatalogue(Meta(7, "Image/", "img.xml") + Meta(9, "Image/", "other.xml"), Meta(11, "Sprite/", "a.xml"), "");
    Start();
    NP2DSFrameFile* file = NP2DSFrameFileMgr::sInstance->GetFile(0);
    ASSERT_NE(file, nullptr);
    // The list holds table indices in order of first use: Guid 9 is entry 1, Guid 7 is entry 0 and
    // appears once despite its second use. Guid 99 has no entry and stays in the list as all bits
    // set.
    EXPECT_EQ(file->GetImageFiles(), (std::vector<uint32_t>{1, 0, 0xFFFFFFFFu}));
    // Loading the frame file must have loaded both image files, as this query does not load them
    // itself.
    EXPECT_NE(NP2DSImageFileMgr::sInstance->GetLoadedFileIfAny(0), nullptr);
    EXPECT_NE(NP2DSImageFileMgr::sInstance->GetLoadedFileIfAny(1), nullptr);
}

TEST_F(Frames, OnlyTypeZeroCollidersAreHit)
{
    NP2DSFrameFile* file =
        Load(Frame(0, "hit", ImageRef(7, 0, 0, 0),
                   "<ColliderList><Collider Name=\"a\" Type=\"0\" LT=\"0\" TP=\"0\" RT=\"10\" BM=\"10\"/>"
                   "<Collider Name=\"b\" Type=\"1\" LT=\"20\" TP=\"0\" RT=\"30\" BM=\"10\"/></ColliderList>"));
    ASSERT_NE(file, nullptr);
    NP2DSFrameRef ref(nullptr);
    ref.SetFrame(0, 0);
    ref.LocalTrans = NPVector3(100, 100, 0);
    ref.SetLocalChanged();
    // The hit test works on final positions, so the new placement has to be carried into the final
    // matrix first.
    ref.CalFinalM(NPMatrix4x4::Identity);
    struct Case
    {
        int x, y;
        bool inside;
    };
    // Collider a now covers 100 to 110 on both axes, with left and top included and right and
    // bottom excluded: 109 hits, 110 does not. Point (125, 105) lies in collider b, whose type 1
    // keeps it from being hit. The image itself covers (110, 105), but images don't count.
    const Case cases[] = {{100, 100, true}, {109, 109, true}, {110, 105, false}, {99, 100, false}, {125, 105, false}};
    for (const Case& c : cases)
        EXPECT_EQ(ref.WasPointInside(c.x, c.y), c.inside) << c.x << "," << c.y;
    // A collider that cannot be hit is still loaded and kept in the frame's list.
    EXPECT_EQ(file->GetFrame(0)->GetColliders()[1]->GetName(), "b");
}

TEST_F(Frames, ReferencesPreferTheOlderAttributesAndDefaultTheirQuad)
{
    Write("Image/img2.xml", ImageFile(Root() + "Image/", "t2.png", Image(5, "five", 0, 0, 12, 14)));
    NP2DSFrameFile* file = Load(Frame(
        0, "refs",
        // Path/File/ID name img.xml image 0; Resfile/Imageid win.
        "<ImageRef Path=\"" + Root() +
            "Image/\" File=\"img.xml\" ID=\"0\" Resfile=\"7\" Imageid=\"2\"/>"
            // Freedom with only PolyVtx1 given: the others come from the image.
            "<ImageRef Resfile=\"7\" Imageid=\"0\"><Freedom>True</Freedom><PolyVtx1 x=\"50\" y=\"60\"/></ImageRef>"
            "<ImageRef Resfile=\"7\" Imageid=\"0\"><Freedom>True</Freedom><PolyVtx0 x=\"0\" y=\"0\"/>"
            "<PolyVtx1 x=\"10\" y=\"20\"/><PolyVtx2 x=\"0\" y=\"20\"/><PolyVtx3 x=\"10\" y=\"0\"/></ImageRef>"));
    ASSERT_NE(file, nullptr);
    const auto& refs = file->GetFrame(0)->GetImageRefs();
    ASSERT_EQ(refs.size(), 3u);
    // Imageid 2 wins over ID 0, so the bounding below is that of the 20 x 20 image, not of the
    // box.
    EXPECT_EQ(refs[0]->m_uImageID, 2u);
    EXPECT_EQ(refs[0]->GetOrignBounding(), NPRect(0, 0, 20, 20));
    // Corners run left top, right bottom, left bottom, right top. Only corner 1 was given; the
    // others fall back to the 30 x 40 image, giving (0, 0), (0, 40) and (30, 0).
    EXPECT_EQ(refs[1]->GetPolyVtx(0), NPVector2(0, 0));
    EXPECT_EQ(refs[1]->GetPolyVtx(1), NPVector2(50, 60));
    EXPECT_EQ(refs[1]->GetPolyVtx(2), NPVector2(0, 40));
    EXPECT_EQ(refs[1]->GetPolyVtx(3), NPVector2(30, 0));
    // With a free quad the bounding follows its corners, 10 x 20, instead of the image size.
    EXPECT_EQ(refs[2]->GetOrignBounding(), NPRect(0, 0, 10, 20));
}

TEST_F(Frames, FrameReferenceCopiesFollowTheFrame)
{
    NP2DSFrameFile* file = Load(Frame(0, "three", ImageRef(7, 0, 0, 0) + ImageRef(7, 1, 1, 0) + ImageRef(7, 2, 2, 0)) +
                                Frame(1, "five",
                                      ImageRef(7, 0, 0, 0) + ImageRef(7, 0, 0, 0) + ImageRef(7, 0, 0, 0) +
                                          ImageRef(7, 0, 0, 0) + ImageRef(7, 0, 0, 0)));
    ASSERT_NE(file, nullptr);
    NP2DSFrameRef ref(nullptr);
    ref.SetFrame(0, 1);
    ASSERT_EQ(ref.GetCopies().size(), 5u);
    // The addresses are remembered to recognise the copies that survive the change to a frame with
    // fewer images.
    const NP2DSImageRef* fourth = ref.GetCopies()[3];
    const NP2DSImageRef* fifth = ref.GetCopies()[4];
    ref.SetFrame(0, 0);
    // The first two copies went; the last three were kept and re-cloned.
    ASSERT_EQ(ref.GetCopies().size(), 3u);
    EXPECT_EQ(ref.GetCopies()[1], fourth);
    EXPECT_EQ(ref.GetCopies()[2], fifth);
    // The object is the same but its content is new: it now shows the third image of frame 0, at
    // that image's own offset.
    EXPECT_EQ(ref.GetCopies()[2]->m_uImageID, 2u);
    EXPECT_EQ(ref.GetCopies()[2]->LocalTrans, NPVector3(2, 0, 0));
    // All bits set for file and frame means no frame: the copies go and the bounding becomes
    // empty.
    ref.SetFrame(0xFFFFFFFFu, 0xFFFFFFFFu);
    EXPECT_TRUE(ref.GetCopies().empty());
    EXPECT_EQ(ref.GetOrignBounding(), NPRect(0, 0, 0, 0));
}

TEST_F(Frames, MorphBlendsOnlyFreeQuads)
{
    const std::string quad0 = "<Freedom>True</Freedom><PolyVtx0 x=\"0\" y=\"0\"/>";
    const std::string quad1 = "<Freedom>True</Freedom><PolyVtx0 x=\"10\" y=\"20\"/>";
    NP2DSFrameFile* file = Load(Frame(0, "a", ImageRef(7, 0, 0, 0, quad0) + ImageRef(7, 0, 0, 0)) +
                                Frame(1, "b", ImageRef(7, 0, 0, 0, quad1) + ImageRef(7, 0, 0, 0)));
    ASSERT_NE(file, nullptr);
    NP2DSFrameRef a(nullptr), b(nullptr), shown(nullptr);
    a.SetFrame(0, 0);
    b.SetFrame(0, 1);
    // The blended reference needs a frame of its own first, since the morph writes into its
    // copies.
    shown.SetFrame(0, 0);
    shown.SetMorph(&a, &b, 0.5f);
    // Halfway between (0, 0) and (10, 20).
    EXPECT_EQ(shown.GetCopies()[0]->GetPolyVtx(0), NPVector2(5, 10));
    // The second image has no free quad in either frame, so its corner stays where the image puts
    // it.
    EXPECT_EQ(shown.GetCopies()[1]->GetPolyVtx(0), NPVector2(0, 0));
    // The corners have changed, so whatever was recorded for drawing must count as out of date.
    EXPECT_TRUE(shown.IsPoolInvalid());
}
} // namespace
