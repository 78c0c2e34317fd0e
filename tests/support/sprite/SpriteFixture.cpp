/*
 * Starts and stops a headless renderer for sprite tests and writes the asset files they load.
 * SetUp resets the configuration and sets the resource folder before the renderer starts; a test
 * then writes its files and calls Start, which brings up the sprite library. TearDown goes the
 * other way: library, renderer, configuration.
 */
#include "SpriteFixture.h"

#include <fstream>
#include <sstream>
#include <vector>

#include <png.h>

#include "NP2DSLib.h"
#include "NPConfig.h"
#include "NPGL.h"
#include "NPRender.h"

void SpriteFixture::SetUp()
{
    // A fatal failure here ends SetUp, and GoogleTest then skips the test body but still runs
    // TearDown.
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    NPConfig::Reset();
    NPConfig::m2DSResourceMeta = Root();
    NPRender::Init();
    NPRender::SetResolutionW(static_cast<uint32_t>(gl.Width()));
    NPRender::SetResolutionH(static_cast<uint32_t>(gl.Height()));
}

void SpriteFixture::TearDown()
{
    // A test that never called Start has no library to shut down.
    if (started)
        NP2DSLib::ShutDown();
    started = false;
    NPRender::ShutDown();
    NPConfig::Reset();
}

void SpriteFixture::Start()
{
    NP2DSLib::Init();
    started = true;
}

std::string SpriteFixture::Read(const std::string& relative) const
{
    std::ifstream in(dir.File(relative), std::ios::binary);
    std::ostringstream out;
    // A missing or empty file gives an empty string.
    out << in.rdbuf();
    return out.str();
}

std::string SpriteFixture::Meta(uint32_t guid, const std::string& folder, const std::string& file) const
{
    // The texts go in unescaped, so they must not hold quotes, ampersands or angle brackets.
    return "<Meta Guid=\"" + std::to_string(guid) + "\" Path=\"" + Root() + folder + "\" File=\"" + file + "\"/>";
}

void SpriteFixture::WriteCatalogue(const std::string& module, const std::string& sprite,
                                   const std::string& action) const
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    if (!module.empty())
        text += "<Module>" + module + "</Module>\n";
    if (!sprite.empty())
        text += "<Sprite>" + sprite + "</Sprite>\n";
    if (!action.empty())
        text += "<Action>" + action + "</Action>\n";
    Write("2DSResource.meta", text);
}

void SpriteFixture::WritePng(const std::string& relative, int w, int h,
                             const std::function<uint32_t(int, int)>& colour) const
{
    dir.WriteFile(relative, ""); // makes the folders
    FILE* file = std::fopen(dir.File(relative).c_str(), "wb");
    // A failure returns from this method only; the calling test carries on unless it checks for
    // it.
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(static_cast<size_t>(w) * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t c = colour(x, y);
            // Byte k is taken from bits 8k to 8k + 7: 0xFF0000C0 gives red 0xC0, green 0, blue 0
            // and alpha 0xFF, the order PNG stores.
            for (int k = 0; k < 4; ++k)
                row[static_cast<size_t>(x) * 4 + static_cast<size_t>(k)] = static_cast<uint8_t>(c >> (8 * k));
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

void SpriteFixture::ClearScreen() const
{
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
