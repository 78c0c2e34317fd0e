/*
 * Checks that the XML and binary forms of image, frame, actor and scene files carry the same data,
 * and that damaged binary data is contained. The fixture writes one richly filled file of each
 * kind; RoundTrip takes it from XML through binary and back to XML and hands the binary bytes to
 * the cut and damage helpers. Those helpers get a factory, so that each attempt loads into a new
 * object. Further tests cover huge counts, texture names, an older image form, cloned key frames
 * and the list of frame files an actor file stores.
 */
#include <functional>
#include <memory>

#include "AssetTexts.h"
#include "NP2DSActorFile.h"
#include "NP2DSActor.h"
#include "NP2DSActorFileMgr.h"
#include "NP2DSLayer.h"
#include "NP2DSFrame.h"
#include "NP2DSImage.h"
#include "NP2DSSceneLayer.h"
#include "NP2DSTextureCache.h"
#include "NP2DSFrameFile.h"
#include "NP2DSFrameFileMgr.h"
#include "NP2DSFrameRef.h"
#include "NPParticleSFX.h"
#include <tinyxml.h>
#include "NP2DSImageFile.h"
#include "NP2DSImageFileMgr.h"
#include "NP2DSSceneFile.h"
#include "NP2DSSceneFileMgr.h"
#include "SpriteFixture.h"

using namespace AssetTexts;

namespace {
// One file of every kind, in XML, citing each other by GUID.
class StoredForm : public SpriteFixture
{
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        // The binary form names textures as ".pzd"; so does this XML form, so
        // that both directions can be compared.
        Write("Image/img.xml",
              Xml("<SCTexList SCTexAuto=\"False\" SCTexAsyn=\"True\" SCTexManaged=\"False\" SCTexIndex=\"1\">"
                  "<SCTex Path=\"\" File=\"\"/><SCTex Path=\"" +
                  Root() +
                  "Image/\" File=\"tex.pzd\"/></SCTexList>"
                  "<ImageList>" +
                  Image(0, "box", 1, 2, 30, 40) + Image(9, "dot", 3, 4, 5, 6) + "</ImageList>"));
        // Shared by an image reference in a frame and by a key frame of an actor. The values
        // differ from one another, so a field that the binary form drops or swaps is likely to
        // show up in the compared texts.
        const std::string placed =
            "<LocalAngle>15</LocalAngle><LocalAnglePivot x=\"1\" y=\"2\" z=\"3\"/><LocalFlips>1</LocalFlips>"
            "<WorldFlips>2</WorldFlips><WorldScale x=\"2\" y=\"0.5\" z=\"1\"/><BColor A=\"0.5\" R=\"1\" G=\"0.25\" "
            "B=\"0\"/>"
            "<Filter>1</Filter><TexEnv>2</TexEnv><SrcABM>3</SrcABM><DstABM>4</DstABM>"
            "<OLInfo><Outline>True</Outline><OutlineWidth>2</OutlineWidth><OutlineColor A=\"1\" R=\"0\" G=\"1\" "
            "B=\"0\"/></OLInfo>";
        // Ids are not positions: the second frame has id 4 and the second image id 9, so a reader
        // that numbered entries by order would be caught. Frame 4 also sets its own bounds instead
        // of leaving them to its images.
        Write(
            "Sprite/a.xml",
            FrameFile(Frame(0, "plain", ImageRef(7, 0, 3, 4, placed) + ImageRef(7, 9, 0, 0),
                            "<ColliderList><Collider Name=\"hit\" Type=\"0\" LT=\"-1\" TP=\"2\" RT=\"30\" BM=\"40\"/>"
                            "<Collider Name=\"foot\" Type=\"3\" LT=\"0\" TP=\"0\" RT=\"1\" BM=\"1\"/></ColliderList>") +
                      Frame(4, "free", ImageRef(7, 0, 0, 0, "<Freedom>True</Freedom><PolyVtx1 x=\"50\" y=\"60\"/>"),
                            "<Bounding LT=\"1\" TP=\"2\" RT=\"3\" BM=\"4\"/><BoundCustom>True</BoundCustom>"
                            "<MulLanguage>True</MulLanguage>")));
        Write(
            "Action/act.xml",
            ActorFile(Actor(2, "walk",
                            Layer("body", Key(11, 0, 0, "<Event>go</Event><Sound>s.wav</Sound><Smooth>True</Smooth>") +
                                              Key(11, 4, 6, placed)) +
                                Layer("lead", Key(11, 4, 3), true),
                            true, 2)));
        // The layer has four child elements, but the last one has an unknown name and is passed
        // over on loading, which leaves three children. The second layer has none, to cover an
        // empty list.
        Write("Scene/s.xml",
              Xml("<SceneLayerList><SceneLayer Name=\"ground\" Type=\"2\" CellR=\"3\" CellC=\"4\" CellW=\"64\" "
                  "CellH=\"32\" X=\"10\" Y=\"20\">"
                  "<NP2DSFrameRef Row=\"1\" Col=\"2\" Name=\"tree\" Resfile=\"11\" Frameid=\"4\" X=\"5\" Y=\"6\">"
                  "<WorldAngle>45</WorldAngle><BlendColor A=\"0.5\" R=\"1\" G=\"1\" B=\"1\"/><TexEnv>1</TexEnv>"
                  "<SceneParamList><SceneParam Name=\"kind\" Text=\"oak\"/></SceneParamList></NP2DSFrameRef>"
                  "<NP2DSActorRef Name=\"walker\" Resfile=\"21\" Actorid=\"2\"/>"
                  "<NP2DSLogicRef Row=\"0\" Col=\"0\" Name=\"gate\" Logic=\"3\" X=\"64\" Y=\"32\"/>"
                  "<Unknown Name=\"skipped\"/>"
                  "</SceneLayer><SceneLayer Name=\"empty\"/></SceneLayerList>"));
        // Each kind has a single entry here, so a resolved GUID becomes index 0 within its kind.
        // The files cite GUIDs, while the loaded objects hold indices.
        WriteCatalogue(Meta(7, "Image/", "img.xml"), Meta(11, "Sprite/", "a.xml"), Meta(21, "Action/", "act.xml"));
        Start();
    }

    // Loads the XML form into `first`, writes it as XML and binary, reads
    // the binary form into `second` and writes that as XML: both XML texts
    // must be equal. Returns the binary bytes.
    std::string RoundTrip(NP2DSAssetFile& first, NP2DSAssetFile& second, const std::string& xml)
    {
        // The comparison is between two written texts and not with the source XML, so differences
        // in layout or left-out defaults in the source do not matter.
        EXPECT_TRUE(first.LoadXml(Root() + xml));
        EXPECT_TRUE(first.SaveXml(Root() + "out1.xml"));
        EXPECT_TRUE(first.SaveBin(Root() + "out.bin"));
        EXPECT_TRUE(second.LoadBin(Root() + "out.bin"));
        EXPECT_TRUE(second.SaveXml(Root() + "out2.xml"));
        const std::string text = Read("out1.xml");
        // Two empty texts would also be equal; looking for the declaration makes sure that
        // something was written.
        EXPECT_NE(text.find("<?xml version=\"1.0\" encoding=\"UTF-8\""), std::string::npos);
        EXPECT_EQ(text, Read("out2.xml")) << xml;
        return Read("out.bin");
    }

    // Every byte of the binary form set to 0xFF in turn (a length or count
    // becoming huge, a tag or value damaged): each load ends, successful or
    // not, without reading past the data or allocating ahead of it.
    void ExpectDamageContained(const std::string& bytes, const std::function<std::unique_ptr<NP2DSAssetFile>()>& make)
    {
        for (size_t at = 0; at < bytes.size(); ++at) {
            // Each round starts from an intact copy, so exactly one byte is wrong at a time.
            std::string damaged = bytes;
            damaged[at] = '\xff';
            Write("damaged.bin", damaged);
            // The result is not checked, because a changed byte inside a name or a number can
            // still form a valid file. The temporary object is destroyed right after the load, so
            // a partly filled file is also torn down in each round.
            make()->LoadBin(Root() + "damaged.bin");
        }
    }

    // Every cut of the binary form loads as a failure, without reading past
    // the data.
    void ExpectCutsFail(const std::string& bytes, const std::function<std::unique_ptr<NP2DSAssetFile>()>& make)
    {
        // Lengths run from 0, an empty file, to one byte short of the whole. The full length is
        // left out because that load succeeds.
        for (size_t length = 0; length < bytes.size(); ++length) {
            Write("cut.bin", bytes.substr(0, length));
            std::unique_ptr<NP2DSAssetFile> file = make();
            EXPECT_FALSE(file->LoadBin(Root() + "cut.bin")) << length;
        }
    }
};

TEST_F(StoredForm, ImageFilesRoundTripAndEveryCutFails)
{
    NP2DSImageFile first(0, "a"), second(1, "b");
    const std::string bytes = RoundTrip(first, second, "Image/img.xml");
    EXPECT_EQ(second.SCTexIndex, 1u);
    // The first texture slot stays in the list as 0xFFFFFFFF instead of being dropped; otherwise
    // SCTexIndex 1 would no longer lead to the second texture, which image 9 uses.
    EXPECT_EQ(second.GetTextures()[0], 0xFFFFFFFFu);
    ASSERT_NE(second.GetImage(9), nullptr);
    EXPECT_EQ(second.GetImage(9)->m_uTexture, second.GetTextures()[1]);
    ExpectCutsFail(bytes, [] { return std::make_unique<NP2DSImageFile>(2, "c"); });
    ExpectDamageContained(bytes, [] { return std::make_unique<NP2DSImageFile>(3, "d"); });
}

TEST_F(StoredForm, FrameFilesRoundTripAndEveryCutFails)
{
    NP2DSFrameFile first(0, "a"), second(1, "b");
    const std::string bytes = RoundTrip(first, second, "Sprite/a.xml");
    ASSERT_NE(second.GetFrame(4), nullptr);
    // These are the custom bounds from the XML, not the ones that the image of 30 by 40 would
    // give.
    EXPECT_EQ(second.GetFrame(4)->GetBounding(), NPRect(1, 2, 3, 4));
    ExpectCutsFail(bytes, [] { return std::make_unique<NP2DSFrameFile>(2, "c"); });
    ExpectDamageContained(bytes, [] { return std::make_unique<NP2DSFrameFile>(3, "d"); });
}

TEST_F(StoredForm, ActorFilesRoundTripAndEveryCutFails)
{
    NP2DSActorFile first(0, "a"), second(1, "b");
    const std::string bytes = RoundTrip(first, second, "Action/act.xml");
    // Three keys cite GUID 11, yet the list names its frame file once, as index 0.
    EXPECT_EQ(second.GetFrameFiles(), (std::vector<uint32_t>{0}));
    ExpectCutsFail(bytes, [] { return std::make_unique<NP2DSActorFile>(2, "c"); });
    ExpectDamageContained(bytes, [] { return std::make_unique<NP2DSActorFile>(3, "d"); });
}

TEST_F(StoredForm, SceneFilesRoundTripAndEveryCutFails)
{
    NP2DSSceneFile first(0, "a"), second(1, "b");
    const std::string bytes = RoundTrip(first, second, "Scene/s.xml");
    ASSERT_EQ(second.GetLayers().size(), 2u);
    // The unknown element was passed over when the XML was loaded, so the binary form never held
    // it.
    EXPECT_EQ(second.GetLayers()[0]->GetChildren().size(), 3u);
    ExpectCutsFail(bytes, [] { return std::make_unique<NP2DSSceneFile>(2, "c"); });
    ExpectDamageContained(bytes, [] { return std::make_unique<NP2DSSceneFile>(3, "d"); });
}

TEST_F(StoredForm, HugeCountsEndAtTheEndOfTheData)
{
    // A tagged u32 count of 0xFFFFFFFF and nothing after it, for every
    // count position a reader meets first.
    const std::string huge = std::string("\x04\xff\xff\xff\xff", 5);
    // The length is passed explicitly because the bytes contain zeros, at which a string built
    // from a plain literal would end. In an image file these settings come before the first count,
    // so the huge count must follow them to be read as one.
    const std::string settings = std::string("\x01\x01\x01\x00\x01\x01\x04\x00\x00\x00\x00", 11);
    Write("huge.bin", huge);
    Write("hugeimages.bin", settings + huge);
    NP2DSFrameFile frames(0, "f");
    NP2DSActorFile actors(0, "a");
    NP2DSSceneFile scene(0, "s");
    NP2DSImageFile images(0, "i");
    EXPECT_FALSE(frames.LoadBin(Root() + "huge.bin"));
    EXPECT_FALSE(actors.LoadBin(Root() + "huge.bin"));
    EXPECT_FALSE(scene.LoadBin(Root() + "huge.bin"));
    EXPECT_FALSE(images.LoadBin(Root() + "hugeimages.bin"));
    // A file that does not exist is reported the same way, as a failed load.
    EXPECT_FALSE(images.LoadBin(Root() + "absent.bin"));
}

TEST_F(StoredForm, ImageFileBinaryNamesItsTexturesAsPzd)
{
    // The XML names a PNG, so the ending changes on the way through the binary form. The folder
    // must come back as it was.
    Write("Image/png.xml", ImageFile(Root() + "ui/", "btn.png", Image(0, "b", 0, 0, 1, 1)));
    NP2DSImageFile file(0, "a"), back(1, "b");
    ASSERT_TRUE(file.LoadXml(Root() + "Image/png.xml"));
    ASSERT_TRUE(file.SaveBin(Root() + "png.bin"));
    ASSERT_TRUE(back.LoadBin(Root() + "png.bin"));
    ASSERT_EQ(back.GetTextures().size(), 1u);
    EXPECT_EQ(NP2DSTextureCache::sInstance->GetFile(back.GetTextures()[0]), "btn.pzd");
    EXPECT_EQ(NP2DSTextureCache::sInstance->GetPath(back.GetTextures()[0]), Root() + "ui/");
}
} // namespace

namespace {
// In this form the texture is named by attributes of ImageList and there is no texture list.
// Loading still yields a list with one entry and index 0, so the rest of the code can treat both
// forms alike.
TEST_F(StoredForm, OlderImageFileFormCutsFromItsOneTexture)
{
    Write("Image/old.xml", Xml("<ImageList TexturePath=\"" + Root() + "Image/\" TextureFile=\"old.png\">" +
                               Image(3, "a", 0, 0, 4, 4) + "<Image ID=\"4\"/></ImageList>"));
    NP2DSImageFile file(0, "old");
    ASSERT_TRUE(file.LoadXml(Root() + "Image/old.xml"));
    ASSERT_EQ(file.GetTextures().size(), 1u);
    EXPECT_EQ(file.SCTexIndex, 0u);
    EXPECT_EQ(NP2DSTextureCache::sInstance->GetFile(file.GetTextures()[0]), "old.png");
    EXPECT_EQ(file.GetImage(3)->m_uTexture, file.GetTextures()[0]);
    // An image without size attributes is kept with width and height 0, whereas an id that is not
    // in the file gives a null pointer.
    EXPECT_EQ(file.GetImage(4)->SrcW, 0);
    EXPECT_EQ(file.GetImage(4)->SrcH, 0);
    EXPECT_EQ(file.GetImage(5), nullptr);
}

TEST_F(StoredForm, ClonedKeyFramesLeaveTheirParticleEffectBehind)
{
    Write("fx.xml", "<Effect/>");
    TiXmlDocument doc;
    doc.Parse(
        ("<FrameRef Resfile=\"11\" Frameid=\"0\"><Gfxfile>" + Root() + "fx.xml</Gfxfile><Time>3</Time></FrameRef>")
            .c_str());
    NP2DSFrameRef key(nullptr);
    key.LoadXml(doc.RootElement());
    // The original must have its effect first; otherwise the null check on the copy would prove
    // nothing.
    ASSERT_NE(key.GetParticle(), nullptr);
    EXPECT_EQ(key.GetParticle()->GetPath(), Root() + "fx.xml");
    NP2DSFrameRef copy(nullptr);
    // Clone carries over plain values such as Time but neither the effect object nor the name of
    // its file, so the copy has no path from which to create one.
    copy.Clone(&key);
    EXPECT_EQ(copy.Time, 3);
    EXPECT_EQ(copy.GetParticle(), nullptr);
    EXPECT_TRUE(copy.Gfxfile.empty());
}
} // namespace

namespace {
TEST_F(StoredForm, ActorFileWriterRecollectsItsFrameFilesAndKeepsKeyOrder)
{
    // The FrameFile section names an unknown GUID; the keys are not sorted.
    Write("Action/stale.xml", Xml("<FrameFile><File Resfile=\"99\"/></FrameFile><ActorList>" +
                                  Actor(0, "a", Layer("l", Key(11, 0, 5) + Key(11, 4, 2))) + "</ActorList>"));
    NP2DSActorFile file(0, "stale");
    ASSERT_TRUE(file.LoadXml(Root() + "Action/stale.xml"));
    // Loading takes the list from the FrameFile section and not from the keys, so the unknown GUID
    // 99 stays in it as 0xFFFFFFFF although the keys cite 11.
    EXPECT_EQ(file.GetFrameFiles(), (std::vector<uint32_t>{0xFFFFFFFFu}));
    const auto& keys = file.GetActor(0)->GetLayers()[0]->GetFrameRefs();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0]->Time, 5);
    EXPECT_EQ(keys[1]->Time, 2);
    // The total is the time of the last key in file order, 2, and not the largest time, 5. Sorting
    // the keys on loading would therefore change the length of the actor as well as their order.
    EXPECT_EQ(file.GetActor(0)->GetTimeTotal(), 2);

    ASSERT_TRUE(file.SaveXml(Root() + "stale-out.xml"));
    // Saving collects the list anew from the keys and also replaces the one in memory: 0xFFFFFFFF
    // is gone and index 0, for GUID 11, has taken its place.
    EXPECT_EQ(file.GetFrameFiles(), (std::vector<uint32_t>{0}));
    const std::string text = Read("stale-out.xml");
    // The written section goes back from index to GUID, so the text holds 11 and no trace of 99.
    EXPECT_NE(text.find("<File Resfile=\"11\""), std::string::npos);
    EXPECT_EQ(text.find("Resfile=\"99\""), std::string::npos);
}
} // namespace
