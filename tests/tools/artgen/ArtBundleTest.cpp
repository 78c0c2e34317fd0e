/*
 * Checks that the built bundle is complete and that its art can be loaded and drawn. NamedFiles
 * deciphers the configuration files and gathers the paths they name, which the first test looks up
 * on disk; the second follows the sprite catalogue down to its textures. The BuiltArt tests start
 * the sprite library on a small headless GL surface, load the sprites through the file managers,
 * draw a tile and read its pixels back, and check the GUI's frames and backdrops. They are skipped
 * where no GL context can be had.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <tinyxml.h>
#include <vector>

#include "EncryptFile.h"
#include "HeadlessGL.h"
#include "LinuxPaths.h"
#include "NP2DSActorFile.h"
#include "NP2DSActorFileMgr.h"
#include "NP2DSFrame.h"
#include "NP2DSFrameDraw.h"
#include "NP2DSFrameFile.h"
#include "NP2DSFrameFileMgr.h"
#include "NP2DSImage.h"
#include "NP2DSImageRef.h"
#include "NP2DSLib.h"
#include "NP2DSRenderStep.h"
#include "NPConfig.h"
#include "NPRender.h"

namespace fs = std::filesystem;

namespace {

// The layers of a block sprite: "fruit.xml" names fruit_1.xml to fruit_3.xml.
constexpr int kBlockLayers = 3;

// Binary mode keeps the enciphered bytes as they are. A file that cannot be opened gives an empty
// string.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file the built bundle's configuration names, as bundle-relative
// paths: Path + File attributes (the block sprites once per layer), the
// configuration files and folders given as texts or Path attributes, and
// the Path, File columns of tables.
struct NamedFiles
{
    std::set<std::string> art;     // read as they are
    std::set<std::string> configs; // read enciphered
    std::set<std::string> folders;
    // Counts the enciphered files read, so that a test can tell a full configuration from one
    // where hardly anything was found.
    int configFiles = 0;
    int mostKinds = 0; // the most tile kinds a table deals ("Kinds", "MaxKinds")

    // The trailing slash is tested first, so a folder below "Config/" lands in folders and not in
    // configs. An empty path is ignored, and a path named twice is kept once.
    void Name(const std::string& path)
    {
        if (path.empty())
            return;
        if (path.back() == '/')
            folders.insert(path);
        else if (path.rfind("Config/", 0) == 0)
            configs.insert(path);
        else
            art.insert(path);
    }

    // The loop takes the siblings and the recursion the children, so a call with a document's
    // first element covers the whole tree. A null element ends it.
    void Walk(const TiXmlElement* element)
    {
        for (; element != nullptr; element = element->NextSiblingElement()) {
            const char* path = element->Attribute("Path");
            const char* file = element->Attribute("File");
            // The root element's parent is the document, which is no element, so its name is taken
            // as "".
            const std::string parent =
                element->Parent() && element->Parent()->ToElement() ? element->Parent()->ToElement()->Value() : "";
            if (file != nullptr && parent == "NormalBlockSprite") {
                const std::string name = file;
                // The layer number goes before the first dot: "fruit.xml" has it at 5, which gives
                // "fruit" + "_1" + ".xml", and so on up to "_3". A name without a dot gets the
                // number at its end.
                const size_t dot = name.find('.');
                for (int k = 1; k <= kBlockLayers; ++k)
                    Name(std::string(path ? path : "") + name.substr(0, dot) + "_" + std::to_string(k) +
                         (dot == std::string::npos ? "" : name.substr(dot)));
            } else if (file != nullptr) {
                Name(std::string(path ? path : "") + file);
            } else if (path != nullptr) {
                Name(path);
            }
            // GetText gives null unless the element's first child is text. Texts count when they
            // start with "Config/"; art is picked up from attributes and table columns instead.
            const char* text = element->GetText();
            if (text != nullptr && std::string(text).rfind("Config/", 0) == 0)
                Name(text);
            Walk(element->FirstChildElement());
        }
    }

    // Columns are found by their header names, so their order is free and an absent one stays at
    // -1. Cells are split at each comma, with no quoting.
    void Table(const std::string& text)
    {
        std::istringstream lines(text);
        std::string header;
        std::getline(lines, header);
        std::vector<std::string> columns;
        std::istringstream cells(header);
        for (std::string cell; std::getline(cells, cell, ',');)
            columns.push_back(cell);
        int pathAt = -1, fileAt = -1, kindsAt = -1;
        for (size_t i = 0; i < columns.size(); ++i) {
            if (columns[i] == "Path")
                pathAt = int(i);
            if (columns[i] == "File")
                fileAt = int(i);
            if (columns[i] == "Kinds" || columns[i] == "MaxKinds")
                kindsAt = int(i);
        }
        for (std::string line; std::getline(lines, line);) {
            std::vector<std::string> row;
            std::istringstream rowCells(line);
            for (std::string cell; std::getline(rowCells, cell, ',');)
                row.push_back(cell);
            // A row must reach the further of the two columns: with Path at 2 and File at 3 it
            // needs four cells. Blank and shorter lines are passed over.
            if (pathAt >= 0 && fileAt >= 0 && int(row.size()) > std::max(pathAt, fileAt))
                Name(row[size_t(pathAt)] + row[size_t(fileAt)]);
            // atoi turns a cell that is no number into 0, which cannot raise the maximum.
            if (kindsAt >= 0 && int(row.size()) > kindsAt)
                mostKinds = std::max(mostKinds, std::atoi(row[size_t(kindsAt)].c_str()));
        }
    }

    explicit NamedFiles(const fs::path& bundle)
    {
        for (const auto& entry : fs::recursive_directory_iterator(bundle / "Config")) {
            if (entry.path().extension() != ".ocry")
                continue;
            std::string text, digest;
            // EXPECT rather than ASSERT, since a constructor cannot return early with a fatal
            // failure; the walk goes on and reports further bad files too.
            EXPECT_TRUE(Lumora::DecodeEncryptedFile(ReadAll(entry.path()), text, digest)) << entry.path();
            ++configFiles;
            // The deciphered text decides the format: an XML declaration at its very start means a
            // document, anything else is read as a comma-separated table.
            if (text.rfind("<?xml", 0) == 0) {
                TiXmlDocument document;
                document.Parse(text.c_str());
                EXPECT_FALSE(document.Error()) << entry.path();
                Walk(document.FirstChildElement());
            } else {
                Table(text);
            }
        }
    }
};

fs::path Bundle()
{
    return LinuxPaths::BundleDir();
}

// The sprite library started on the built bundle's catalogue.
class BuiltArt : public testing::Test
{
protected:
    // The resolution is set to the surface's size before the sprite library starts, and TearDown
    // undoes the steps in reverse.
    void SetUp() override
    {
        if (!gl.Ok())
            GTEST_SKIP() << gl.Error();
        NPConfig::Reset();
        NPRender::Init();
        NPRender::SetResolutionW(static_cast<uint32_t>(gl.Width()));
        NPRender::SetResolutionH(static_cast<uint32_t>(gl.Height()));
        NP2DSLib::Init();
    }
    void TearDown() override
    {
        // TearDown runs even after SetUp has skipped, when there is nothing started to shut down.
        if (!gl.Ok())
            return;
        NP2DSLib::ShutDown();
        NPRender::ShutDown();
        NPConfig::Reset();
    }
    // As a member, the context exists before SetUp and outlives TearDown, so the library can still
    // release its GL objects in ShutDown.
    HeadlessGL gl{64, 64};
};

// The folder part keeps its slash: "Art/GUI/gui.xml" gives "Art/GUI/" and "gui.xml". Without a
// slash, npos + 1 wraps to 0, so the folder is empty and the name is whole.
std::pair<std::string, std::string> Split(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

} // namespace

TEST(ArtBundle, EveryFileAConfigurationNamesIsInTheBuiltBundle)
{
    const NamedFiles named(Bundle());
    // The lower bounds keep the loops below from passing on empty sets, as they would if the
    // configuration were not found or not understood.
    EXPECT_GT(named.configFiles, 40);
    EXPECT_GT(named.art.size(), 20u);
    for (const std::string& art : named.art)
        EXPECT_TRUE(fs::is_regular_file(Bundle() / art)) << "missing art " << art;
    // Configurations refer to the plain name, while the bundle holds the file under its enciphered
    // name, so the name is converted before the lookup.
    for (const std::string& config : named.configs)
        EXPECT_TRUE(fs::is_regular_file(Bundle() / Lumora::GetEncryptFileName(config))) << "missing " << config;
    for (const std::string& folder : named.folders)
        EXPECT_TRUE(fs::is_directory(Bundle() / folder)) << "missing folder " << folder;
    // The third layer's name shows that the walk reached a block sprite and numbered it up to
    // kBlockLayers.
    EXPECT_TRUE(named.art.count("Art/Game/Pairlink/fruit_3.xml"));
    EXPECT_TRUE(named.art.count("Art/Game/Pairlink/square_0.png"));
    EXPECT_GE(named.mostKinds, 4) << "the tables give the kinds a game deals";
}

TEST(ArtBundle, EverySpriteFileAndTextureTheCatalogueNamesIsInTheBuiltBundle)
{
    TiXmlDocument catalogue;
    ASSERT_TRUE(catalogue.LoadFile((Bundle() / "2DSResource.meta").string().c_str()));
    int entries = 0, textures = 0;
    for (const char* section : {"Module", "Sprite", "Action"}) {
        const TiXmlElement* list = catalogue.FirstChildElement(section);
        ASSERT_NE(list, nullptr) << section;
        for (const TiXmlElement* e = list->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
            ++entries;
            const fs::path file = Bundle() / (std::string(e->Attribute("Path")) + e->Attribute("File"));
            ASSERT_TRUE(fs::is_regular_file(file)) << file;
            // Module files are the ones that list textures; for sprites and actions it is enough
            // that the file exists.
            if (std::string(section) != "Module")
                continue;
            TiXmlDocument images;
            ASSERT_TRUE(images.LoadFile(file.string().c_str())) << file;
            const TiXmlElement* list = images.FirstChildElement("SCTexList");
            ASSERT_NE(list, nullptr) << file;
            for (const TiXmlElement* t = list->FirstChildElement(); t != nullptr; t = t->NextSiblingElement()) {
                // Counts listings, not distinct files: a texture listed by two modules would count
                // twice towards the total below.
                ++textures;
                EXPECT_TRUE(fs::is_regular_file(Bundle() / (std::string(t->Attribute("Path")) + t->Attribute("File"))))
                    << file << " names a missing texture " << t->Attribute("File");
            }
        }
    }
    EXPECT_GT(entries, 25);
    // Three per tile set, the effects and backgrounds, and the GUI's two.
    EXPECT_EQ(textures, 13);
}

TEST_F(BuiltArt, EveryNamedSpriteFileLoadsWithItsTexturesAndActions)
{
    const NamedFiles named(Bundle());
    NP2DSActorFileMgr& actors = *NP2DSActorFileMgr::sInstance;
    NP2DSFrameFileMgr& frames = *NP2DSFrameFileMgr::sInstance;
    int sprites = 0;
    for (const std::string& art : named.art) {
        // Pictures named directly are no sprite files, and the first test has already looked for
        // them on disk.
        if (fs::path(art).extension() != ".xml")
            continue;
        ++sprites;
        const auto [path, file] = Split(art);
        // Both managers are asked because a path does not tell which kind of sprite file it is;
        // the one that does not know it answers kNone.
        const uint32_t actorId = actors.GetFileID(path, file, true);
        const uint32_t frameId = frames.GetFileID(path, file, true);
        // Block sprites are frame files, everything else actor files.
        ASSERT_TRUE(actorId != NP2DSAssetFileMgr::kNone || frameId != NP2DSAssetFileMgr::kNone)
            << art << " is not in the catalogue";
        if (frameId != NP2DSAssetFileMgr::kNone) {
            const NP2DSFrameFile* frameFile = frames.GetFile(frameId);
            ASSERT_NE(frameFile, nullptr) << art;
            // One frame per tile kind, as many as any mode deals.
            EXPECT_GE(frameFile->GetIDList().size(), size_t(named.mostKinds)) << art;
        } else {
            ASSERT_NE(actors.GetFile(actorId), nullptr) << art;
        }
    }
    EXPECT_GT(sprites, 15);

    // The actions the configuration asks for by name.
    struct Action
    {
        const char* file;
        const char* action;
    } actions[] = {{"background.xml", "meadow"},
                   {"background.xml", "night"},
                   {"link.xml", "line_normal"},
                   {"link.xml", "end_fever"},
                   {"star_effect.xml", "fly"}};
    // The lookup goes from file to action name to actor, so a failure shows which link is broken:
    // the file, the name or the actor behind it.
    for (const Action& a : actions) {
        const NP2DSActorFile* file = actors.GetFile(actors.GetFileID("Art/Game/Pairlink/", a.file, true));
        ASSERT_NE(file, nullptr) << a.file;
        const uint32_t id = file->GetAssetID(a.action);
        ASSERT_NE(id, NP2DSAssetFileMgr::kNone) << a.file << " " << a.action;
        EXPECT_NE(file->GetActor(id), nullptr) << a.file << " " << a.action;
    }
}

TEST_F(BuiltArt, ATileFrameReachesThePixels)
{
    NP2DSFrameFileMgr& frames = *NP2DSFrameFileMgr::sInstance;
    const NP2DSFrameFile* file = frames.GetFile(frames.GetFileID("Art/Game/Pairlink/", "fruit_2.xml", true));
    ASSERT_NE(file, nullptr);
    const NP2DSFrame* red = file->GetFrame(0); // the apple
    ASSERT_NE(red, nullptr);
    // The background is cleared to black, which fails the red test below, so the count comes from
    // what the tile drew.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    NP2DSFrameDraw::DrawFrame(red, NPMatrix4x4::Identity, NPColor::White, 1, 0, 0, 0);
    // The frame has to be rendered before the pixels are read back, or the surface would show just
    // the clear colour.
    NP2DSRenderStep::sInstance->RenderImmediate();
    int reddish = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint32_t p = gl.PixelFromTop(x, y);
            // Red sits in the lowest byte: 0xFF2010DC gives r 220, g 16 and b 32, which counts as
            // reddish.
            const int r = int(p & 0xFF), g = int((p >> 8) & 0xFF), b = int((p >> 16) & 0xFF);
            reddish += r > 150 && g < 100 && b < 100 ? 1 : 0;
        }
    // The surface has 64 * 64 = 4096 pixels, so a little over 2 percent must be red; the exact
    // shape and shading of the apple are left open.
    EXPECT_GT(reddish, 100);
}

// Every GUI frame reaches its images, the pages' backdrops included: those
// come from a texture of their own at the screen's size, so a page shows
// them one texel a pixel.
TEST_F(BuiltArt, EveryGuiFrameReachesItsImagesAndTheBackdropsFillTheScreen)
{
    NP2DSFrameFileMgr& frames = *NP2DSFrameFileMgr::sInstance;
    const NP2DSFrameFile* file = frames.GetFile(frames.GetFileID("Art/GUI/", "gui.xml", true));
    ASSERT_NE(file, nullptr);
    int drawn = 0;
    for (uint32_t id : file->GetIDList()) {
        const NP2DSFrame* frame = file->GetFrame(id);
        ASSERT_NE(frame, nullptr) << "frame " << id;
        for (const auto& ref : frame->GetImageRefs()) {
            const NP2DSImage* image = ref->GetImage();
            ASSERT_NE(image, nullptr) << "frame " << id;
            EXPECT_GT(image->SrcW, 0) << "frame " << id;
            EXPECT_NE(image->m_uTexture, NP2DSImage::kNoTexture) << "frame " << id;
            // Counts image references, not frames, so a frame made of several pieces adds several.
            ++drawn;
        }
    }
    EXPECT_GT(drawn, 100);

    // The first image of frame 0 stands for the GUI's shared texture, which the backdrops are
    // compared with.
    const NP2DSImage* panel = file->GetFrame(0)->GetImageRefs().front()->GetImage();
    struct Backdrop
    {
        uint32_t frame;
        const char* name;
    } backdrops[] = {{5, "login_back"}, {47, "menu_back"}};
    for (const Backdrop& b : backdrops) {
        const NP2DSFrame* frame = file->GetFrame(b.frame);
        ASSERT_NE(frame, nullptr) << b.name;
        // A backdrop must be one single image, so the size and texture checked on the first
        // reference hold for the whole frame.
        ASSERT_EQ(frame->GetImageRefs().size(), 1u) << b.name;
        const NP2DSImage* image = frame->GetImageRefs().front()->GetImage();
        ASSERT_NE(image, nullptr) << b.name;
        EXPECT_EQ(image->SrcW, 960) << b.name;
        EXPECT_EQ(image->SrcH, 640) << b.name;
        EXPECT_NE(image->m_uTexture, panel->m_uTexture) << b.name << " shares the GUI's texture";
    }
}
