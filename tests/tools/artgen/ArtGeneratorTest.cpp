// The art generator as the build runs it: the same sources give the same
// bytes, and damaged sources end it with an error, never a crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ChildProcess.h"
#include "LinuxPaths.h"
#include "TempDir.h"

namespace fs = std::filesystem;

namespace {

std::string GeneratedBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the generator into `bundle` from `sources`: its exit status.
int RunArtgen(const std::string& bundle, const std::string& sources)
{
    ChildProcess child;
    if (!child.Start(LUMORA_ARTGEN, {bundle, sources, LUMORA_EMOJI_FONT}))
        return -1;
    return child.WaitFor(120000);
}

} // namespace

TEST(ArtGenerator, TheSameSourcesGiveTheBuiltBundlesBytes)
{
    TempDir out;
    ASSERT_EQ(RunArtgen(out.Path(), LUMORA_ART_SOURCES), 0);
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(out.Path())) {
        if (!entry.is_regular_file())
            continue;
        ++files;
        const fs::path relative = fs::relative(entry.path(), out.Path());
        const fs::path built = fs::path(LinuxPaths::BundleDir()) / relative;
        ASSERT_TRUE(fs::is_regular_file(built)) << relative;
        EXPECT_TRUE(GeneratedBytes(entry.path()) == GeneratedBytes(built)) << relative << " differs from the build's";
    }
    EXPECT_GT(files, 50);
}

// Each case damages one source of a copy of the sources.
TEST(ArtGenerator, DamagedSourcesEndWithAnError)
{
    const struct
    {
        const char* what;
        const char* file;
        const char* text; // the file's new content
    } cases[] = {
        {"frame ids out of order", "gui/frames.txt", "1 panel panel.svg 64 64 16 16 16 16\n"},
        {"a nine-slice without a middle", "gui/frames.txt",
         "0 panel panel.svg 64 64 32 16 32 16\n1 button button.svg 64 56 16 18 16 18\n"
         "2 badge badge.svg 48 48\n"},
        {"too few words", "gui/frames.txt", "0 panel panel.svg 64\n"},
        {"a picture that is no SVG", "gui/panel.svg", "not a picture"},
        {"a face the font lacks", "tiles/tiles.txt", "fruit plate_fruit.svg gloss.svg E000\n"},
        {"a face that is no code point", "tiles/tiles.txt", "fruit plate_fruit.svg gloss.svg apple\n"},
        {"a missing plate", "tiles/tiles.txt", "fruit nothing.svg gloss.svg 1F34E\n"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const fs::path sources = fs::path(dir.Path()) / "svg";
        fs::copy(LUMORA_ART_SOURCES, sources, fs::copy_options::recursive);
        std::ofstream(sources / c.file, std::ios::binary | std::ios::trunc) << c.text;
        EXPECT_EQ(RunArtgen(dir.File("bundle"), sources.string()), 1) << c.what;
    }
}
