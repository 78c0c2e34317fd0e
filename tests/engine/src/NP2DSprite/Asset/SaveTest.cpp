/*
 * Saves asset files under conditions that stop the write and checks the result on disk. The
 * fixture loads an image, a frame, an actor and a scene file into `files`; a shared helper then
 * saves each in XML and binary while the folder is read-only, a file size limit applies or the
 * folder does not exist. A test with an old file at the target sets `previous` first, and the
 * helper compares the disk against it. The last test covers saves that succeed.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AssetTexts.h"
#include "NP2DSActorFile.h"
#include "NP2DSFrameFile.h"
#include "NP2DSImageFile.h"
#include "NP2DSSceneFile.h"
#include "SpriteFixture.h"

using namespace AssetTexts;

// A save replaces the stored file whole or not at all: when the new bytes
// cannot be written, the save says so and the previous file stays as it was.

namespace {
// One file of every kind, loaded from XML.
class AssetSave : public SpriteFixture
{
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        Write("Image/img.xml", ImageFile(Root() + "Image/", "tex.png", Image(0, "box", 0, 0, 30, 40)));
        Write("Sprite/a.xml", FrameFile(Frame(0, "f0", ImageRef(7, 0, 0, 0))));
        Write("Action/act.xml", ActorFile(Actor(2, "walk", Layer("body", Key(11, 0, 0)))));
        Write("Scene/s.xml", Xml("<SceneLayerList><SceneLayer Name=\"ground\"/></SceneLayerList>"));
        // The GUIDs given here (7, 11 and 21) are what frames use to cite images and key frames
        // use to cite frames.
        WriteCatalogue(Meta(7, "Image/", "img.xml"), Meta(11, "Sprite/", "a.xml"), Meta(21, "Action/", "act.xml"));
        Start();
        Load<NP2DSImageFile>("Image/img.xml");
        Load<NP2DSFrameFile>("Sprite/a.xml");
        Load<NP2DSActorFile>("Action/act.xml");
        Load<NP2DSSceneFile>("Scene/s.xml");
    }

    template <class File>
    void Load(const std::string& relative)
    {
        files.push_back(std::make_unique<File>(static_cast<uint32_t>(files.size()), relative));
        EXPECT_TRUE(files.back()->LoadXml(Root() + relative)) << relative;
    }

    // Both forms of every file saved over `name` in `folder`; each save must
    // fail and leave the previous file and nothing else in the folder.
    void ExpectEverySaveFails(
        const std::string& folder, const std::string& name, const std::function<void()>& before = [] {},
        const std::function<void()>& after = [] {})
    {
        for (const auto& file : files) {
            SCOPED_TRACE(file->GetName());
            for (bool binary : {false, true}) {
                before();
                const bool saved = binary ? file->SaveBin(folder + name) : file->SaveXml(folder + name);
                // The blocking condition ends before any check runs, because the size limit holds
                // for the whole process and would also cut the output of a failing check.
                after();
                EXPECT_FALSE(saved) << (binary ? "binary" : "XML");
                // An empty `previous` means there is no old file, so only the result of the save
                // counts. Comparing the whole folder listing also catches a leftover temporary
                // file.
                if (!previous.empty()) {
                    EXPECT_EQ(Read(Relative(folder) + name), previous);
                    EXPECT_EQ(Entries(folder), std::vector<std::string>{name});
                }
            }
        }
    }

    std::string Relative(const std::string& folder) const { return folder.substr(Root().size()); }

    // Names come in readdir order, unsorted, so callers compare a single name or just the count. A
    // folder that cannot be opened gives an empty list.
    static std::vector<std::string> Entries(const std::string& folder)
    {
        std::vector<std::string> names;
        if (DIR* dir = opendir(folder.c_str())) {
            while (dirent* entry = readdir(dir)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..")
                    names.push_back(name);
            }
            closedir(dir);
        }
        return names;
    }

    std::vector<std::unique_ptr<NP2DSAssetFile>> files;
    std::string previous;
};
} // namespace

TEST_F(AssetSave, ReadOnlyFolderFailsAndKeepsThePreviousFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser; the size-limit test covers a failed write";
    previous = "previous contents";
    Write("locked/out.xml", previous);
    const std::string folder = Root() + "locked/";
    // Only the folder loses write permission. The old file keeps its own mode, so a save that
    // wrote into it in place could still succeed and would be caught here.
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    ExpectEverySaveFails(folder, "out.xml");
    chmod(folder.c_str(), 0755);
}

// A write cut short (a full disk) stands in as the file size limit: every
// byte past it is refused.
TEST_F(AssetSave, WriteCutShortFailsAndKeepsThePreviousFile)
{
    previous = "previous contents";
    Write("full/out.xml", previous);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process; once it is ignored, a write past the limit returns an
    // error that the save can report.
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ExpectEverySaveFails(
        Root() + "full/", "out.xml",
        [&] {
            rlimit small = saved;
            // Only the soft limit drops, so the process may raise it again afterwards. The old
            // file has 17 bytes and is written before the limit applies.
            small.rlim_cur = 8;
            setrlimit(RLIMIT_FSIZE, &small);
        },
        [&] { setrlimit(RLIMIT_FSIZE, &saved); });
    std::signal(SIGXFSZ, oldHandler);
}

TEST_F(AssetSave, MissingFolderFails)
{
    ExpectEverySaveFails(Root() + "absent/", "out.xml");
}

TEST_F(AssetSave, SavedFileReplacesThePreviousOne)
{
    Write("ok/out.bin", "previous contents");
    for (const auto& file : files) {
        SCOPED_TRACE(file->GetName());
        ASSERT_TRUE(file->SaveBin(Root() + "ok/out.bin"));
        ASSERT_TRUE(file->SaveBin(Root() + "ok/fresh.bin"));
        // Writing over an old file must give the same bytes as writing to the other name, with no
        // tail of longer old contents. The count of two rules out leftovers.
        EXPECT_EQ(Read("ok/out.bin"), Read("ok/fresh.bin"));
        EXPECT_EQ(Entries(Root() + "ok/").size(), 2u);
    }
}
