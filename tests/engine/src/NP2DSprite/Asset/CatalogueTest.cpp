/*
 * Checks how the catalogue's Meta entries become file tables and when the files behind those
 * entries are loaded, dropped, loaded again, copied and written back. A test writes its asset
 * texts under Root(), then the catalogue, and then calls Start(), after which it questions the
 * managers through their sInstance singletons. Asset texts name a file by its Guid, whereas the
 * managers are asked by table index, the entry's position in its section. Files load on demand, so
 * some tests write or replace a file after Start(). The switch to binary loading is a static of
 * NPConfig, read when a file is loaded.
 */
#include <tinyxml.h>

#include "AssetTexts.h"
#include "NP2DSActorFileMgr.h"
#include "NP2DSFrame.h"
#include "NP2DSFrameFile.h"
#include "NP2DSFrameFileMgr.h"
#include "NP2DSFrameRef.h"
#include "NP2DSImageFile.h"
#include "NP2DSImageFileMgr.h"
#include "NP2DSLib.h"
#include "NPConfig.h"
#include "NPXmlHelper.h"
#include "SpriteFixture.h"

using namespace AssetTexts;

namespace {
// All bits set: what a lookup returns, and what a reference's file index holds, when no entry or
// asset matches.
constexpr uint32_t kNone = 0xFFFFFFFFu;

class Catalogue : public SpriteFixture
{
protected:
    // One image file (GUID 7, a 30 x 40 image) and one frame file (GUID 11)
    // whose frame 0 shows it.
    void WriteAssets()
    {
        Write("Image/img.xml", ImageFile(Root() + "Image/", "tex.png", Image(0, "box", 0, 0, 30, 40)));
        // Frame 3 has no images. The gap between ids 0 and 3 lets the clone test tell ids that
        // were kept from ids dealt out anew.
        Write("Sprite/a.xml", FrameFile(Frame(0, "f0", ImageRef(7, 0, 0, 0)) + Frame(3, "f3", "")));
    }

    NP2DSFrameFileMgr& Frames() { return *NP2DSFrameFileMgr::sInstance; }
};

TEST_F(Catalogue, WithoutSpriteSectionTheFrameTableIsEmpty)
{
    WriteAssets();
    // Image and actor entries are given but no frame entries, so the counts 1, 0 and 1 show that
    // each table is filled independently.
    WriteCatalogue(Meta(7, "Image/", "img.xml"), "", "<Meta Guid=\"1\" Path=\"\" File=\"x.xml\"/>");
    Start();
    EXPECT_EQ(NP2DSImageFileMgr::sInstance->GetCount(), 1u);
    EXPECT_EQ(Frames().GetCount(), 0u);
    EXPECT_EQ(NP2DSActorFileMgr::sInstance->GetCount(), 1u);

    // The text names Guid 11, which no entry carries. The lookup must end in kNone, and GetFrame()
    // must then answer null.
    TiXmlDocument doc;
    doc.Parse("<FrameRef Resfile=\"11\" Frameid=\"0\"/>");
    NP2DSFrameRef ref(nullptr);
    ref.LoadXml(doc.RootElement());
    EXPECT_EQ(ref.m_uFrameFile, kNone);
    EXPECT_EQ(ref.GetFrame(), nullptr);
}

TEST_F(Catalogue, MissingCatalogueLeavesEveryTableEmpty)
{
    // Start() runs with no WriteCatalogue() before it, so the managers must come up empty, and a
    // lookup that asks for loading must still answer kNone.
    Start();
    EXPECT_EQ(NP2DSImageFileMgr::sInstance->GetCount(), 0u);
    EXPECT_EQ(Frames().GetCount(), 0u);
    EXPECT_EQ(Frames().GetFileID("", "a.xml", true), kNone);
}

TEST_F(Catalogue, FileIsFoundByTheJoinedPathAndLoadsOnlyOnDemand)
{
    // Entries 0 and 1 split the same path "Sprite/a.xml" differently. Path and file are compared
    // joined and the first match wins, so both spellings below give index 0 and entry 1 is not
    // reached.
    WriteCatalogue(
        "",
        "<Meta Guid=\"1\" Path=\"\" File=\"Sprite/a.xml\"/><Meta Guid=\"2\" Path=\"Sprite/\" File=\"a.xml\"/>"
        "<Meta Guid=\"3\" Path=\"Sprite/\" File=\"b.xml\"/>",
        "");
    Start();
    EXPECT_EQ(Frames().GetFileID("Sprite/", "a.xml", false), 0u);
    EXPECT_EQ(Frames().GetFileID("", "Sprite/a.xml", false), 0u);
    EXPECT_EQ(Frames().GetFileID("Sprite/", "b.xml", false), 2u);
    // The comparison is case-sensitive.
    EXPECT_EQ(Frames().GetFileID("sprite/", "b.xml", false), kNone);
    // The lookups above passed false, so finding an entry must not have loaded its file.
    EXPECT_EQ(Frames().GetLoadedFileIfAny(0), nullptr);
    // Index and Guid differ: the entry at index 2 carries Guid 3.
    EXPECT_EQ(Frames().GetFileInfos()[2].Guid, 3u);
}

TEST_F(Catalogue, BinaryLoadingReadsTheBinFormAndAFailedLoadIsTriedAgain)
{
    WriteAssets();
    WriteCatalogue(Meta(7, "Image/", "img.xml"), Meta(11, "Sprite/", "a.xml"), "");
    Start();
    // The engine's own writer makes the binary forms.
    ASSERT_NE(NP2DSImageFileMgr::sInstance->GetFile(0), nullptr);
    ASSERT_NE(Frames().GetFile(0), nullptr);
    ASSERT_TRUE(NP2DSImageFileMgr::sInstance->GetFile(0)->SaveBin(Root() + "Image/img.xml.bin"));
    // The image file's binary form gets its final name at once, the frame file's a temporary one.
    // The first binary load below therefore finds no frame file under the name it looks for.
    ASSERT_TRUE(Frames().GetFile(0)->SaveBin(Root() + "Sprite/a.xml.bin.tmp"));
    // The files loaded from XML have to go first, or the managers would hand them out again and
    // the binary path would not run.
    NP2DSImageFileMgr::sInstance->DelFileAll();
    Frames().DelFileAll();

    NPConfig::mBinaryLoad = true;
    // No binary frame file yet: the load fails and the entry stays unloaded.
    EXPECT_EQ(Frames().GetFileID(Root() + "Sprite/", "a.xml", true), 0u);
    // The index 0 returned above says only that the entry exists; whether its file loaded has to
    // be asked separately.
    EXPECT_EQ(Frames().GetLoadedFileIfAny(0), nullptr);
    EXPECT_EQ(Frames().ResFile(0), nullptr);

    Write("Sprite/a.xml.bin", Read("Sprite/a.xml.bin.tmp"));
    // The XML is spoilt on purpose: a load that still succeeds can only have read the ".bin" file.
    Write("Sprite/a.xml", "not xml at all <");
    EXPECT_EQ(Frames().GetFileID(Root() + "Sprite/", "a.xml", true), 0u);
    // The earlier failure is not remembered, so the same entry loads now that its binary form is
    // in place.
    NP2DSFrameFile* file = Frames().GetFile(0);
    ASSERT_NE(file, nullptr);
    ASSERT_NE(file->GetFrame(0), nullptr);
    EXPECT_EQ(file->GetFrame(0)->GetName(), "f0");
    EXPECT_EQ(file->GetFrame(0)->GetBounding(), NPRect(0, 0, 30, 40));
    // Loading the frame file loaded its image file (from its ".bin").
    EXPECT_NE(NP2DSImageFileMgr::sInstance->GetLoadedFileIfAny(0), nullptr);
}

TEST_F(Catalogue, CloneAddsABackupEntryWithCopiesUnderTheSameIds)
{
    WriteAssets();
    WriteCatalogue(Meta(7, "Image/", "img.xml"), Meta(11, "Sprite/", "a.xml") + Meta(12, "Sprite/", "broken.xml"), "");
    Start();
    // A name that is not in the catalogue has nothing to copy, and the table must not grow.
    EXPECT_EQ(Frames().Clone(Root() + "Sprite/", "nothere.xml"), kNone);
    EXPECT_EQ(Frames().GetCount(), 2u);
    // Listed but not loadable: nothing to copy either.
    Write("Sprite/broken.xml", "<FrameList>");
    EXPECT_EQ(Frames().Clone(Root() + "Sprite/", "broken.xml"), kNone);
    EXPECT_EQ(Frames().GetCount(), 2u);

    // The copy is appended, so its index equals the former count, 2.
    const uint32_t copy = Frames().Clone(Root() + "Sprite/", "a.xml");
    ASSERT_EQ(copy, 2u);
    EXPECT_EQ(Frames().GetFileInfos()[2].File, "a.xmlBackup");
    EXPECT_EQ(Frames().GetFileInfos()[2].Path, Root() + "Sprite/");
    NP2DSFrameFile* file = Frames().GetFile(copy);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetIDList(), (std::vector<uint32_t>{0, 3}));
    ASSERT_NE(file->GetFrame(3), nullptr);
    EXPECT_EQ(file->GetFrame(0)->GetName(), "f0");
    ASSERT_EQ(file->GetFrame(0)->GetImageRefs().size(), 1u);
    // Differing pointers show that the copy has image references of its own instead of sharing
    // those of the source frame.
    EXPECT_NE(file->GetFrame(0)->GetImageRefs()[0], Frames().GetFile(0)->GetFrame(0)->GetImageRefs()[0]);
    // Name lookup and id bookkeeping must work on the copy too: "f3" is still 3, and id 1 in the
    // gap is still free.
    EXPECT_EQ(file->GetAssetID("f3"), 3u);
    EXPECT_TRUE(file->IsIDUsed(3));
    EXPECT_FALSE(file->IsIDUsed(1));
}

TEST_F(Catalogue, SaveMetaSkipsEntriesWithoutPathAndFile)
{
    // Guid 5 has neither path nor file and is dropped on saving. Guid 6 has a file alone, so it is
    // kept and gains an empty Path attribute.
    WriteCatalogue("", "<Meta Guid=\"4\" Path=\"p/\" File=\"a.xml\"/><Meta Guid=\"5\"/><Meta Guid=\"6\" File=\"b\"/>",
                   "");
    Start();
    TiXmlElement section("Sprite");
    Frames().SaveMeta(&section);
    TiXmlPrinter printer;
    // Stream printing leaves out indentation and line breaks, so the result can be compared as one
    // string.
    printer.SetStreamPrinting();
    section.Accept(&printer);
    EXPECT_EQ(
        std::string(printer.CStr()),
        "<Sprite><Meta Guid=\"4\" Path=\"p/\" File=\"a.xml\" /><Meta Guid=\"6\" Path=\"\" File=\"b\" /></Sprite>");
}

TEST_F(Catalogue, AssetIdsOutsideTheTableAreRejected)
{
    // Ids run from 0 to 1023, so 1024 is the first one refused. That frame and the one without an
    // id are skipped, while the frames after them still load.
    Write("Sprite/a.xml", FrameFile(Frame(1024, "big", "") + "<Frame Name=\"noid\"/>" + Frame(1023, "last", "") +
                                    Frame(5, "five", "")));
    WriteCatalogue("", Meta(11, "Sprite/", "a.xml"), "");
    Start();
    NP2DSFrameFile* file = Frames().GetFile(0);
    ASSERT_NE(file, nullptr);
    // The list keeps the order of the file, not numeric order.
    EXPECT_EQ(file->GetIDList(), (std::vector<uint32_t>{1023, 5}));
    EXPECT_EQ(file->GetFrame(1024), nullptr);
    EXPECT_EQ(file->GetFrame(kNone), nullptr);
    // A refused frame does not leave its name behind either.
    EXPECT_EQ(file->GetAssetID("big"), kNone);
    EXPECT_EQ(file->GetAssetID("five"), 5u);
    // Registered ids, and only they, are taken in the file's id allocator.
    EXPECT_TRUE(file->IsIDUsed(1023));
    EXPECT_TRUE(file->IsIDUsed(5));
    EXPECT_FALSE(file->IsIDUsed(0));
    EXPECT_FALSE(file->IsIDUsed(1024));
}

TEST_F(Catalogue, UnloadedFilesLoadAgainOnTheNextDemand)
{
    WriteAssets();
    WriteCatalogue(Meta(7, "Image/", "img.xml"), Meta(11, "Sprite/", "a.xml"), "");
    Start();
    ASSERT_NE(Frames().GetFile(0), nullptr);
    // Deleting drops the loaded file but keeps the catalogue entry, so index 0 can still be asked
    // for afterwards.
    Frames().DelFile(0);
    NP2DSImageFileMgr::sInstance->DelFile(0, true);
    EXPECT_EQ(Frames().GetLoadedFileIfAny(0), nullptr);
    EXPECT_EQ(NP2DSImageFileMgr::sInstance->GetLoadedFileIfAny(0), nullptr);
    // ResFile of the frame file loads it, and its Restore loads the image file.
    ASSERT_NE(Frames().ResFile(0), nullptr);
    EXPECT_NE(NP2DSImageFileMgr::sInstance->GetLoadedFileIfAny(0), nullptr);
}

TEST_F(Catalogue, ArtFontsLoadTheirImageFiles)
{
    WriteAssets();
    // The full path stands in File and Path is empty, so the joined name equals the font name set
    // below. The second font name has no entry, and InitArtFont() has to cope with that.
    WriteCatalogue("<Meta Guid=\"7\" Path=\"\" File=\"" + Root() + "Image/img.xml\"/>", "", "");
    NPConfig::mArtFontVec = {Root() + "Image/img.xml", "unknown.xml"};
    Start();
    NP2DSLib::InitArtFont();
    // GetLoadedFileIfAny() does not load anything itself, so a result here proves that
    // InitArtFont() did.
    EXPECT_NE(NP2DSImageFileMgr::sInstance->GetLoadedFileIfAny(0), nullptr);
}
} // namespace
