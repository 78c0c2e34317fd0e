#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "HeadlessGL.h"
#include "TempDir.h"

// A headless context with the renderer started at the given resolution and
// a temporary resource folder that the sprite catalogue points at. Tests
// write their asset files (and the catalogue) below Root(), then Start()
// the sprite library; TearDown stops it and restores the engine settings.
class SpriteFixture : public ::testing::Test
{
protected:
    explicit SpriteFixture(int width = 64, int height = 64) : gl(width, height) {}

    void SetUp() override;
    void TearDown() override;

    // Starts the sprite library (reads the catalogue if written).
    void Start();

    // The folder, ending with "/", that holds the catalogue and the assets.
    std::string Root() const { return dir.Path() + "/"; }
    void Write(const std::string& relative, const std::string& text) const { dir.WriteFile(relative, text); }
    std::string Read(const std::string& relative) const;

    // A catalogue entry line for a section: <Meta Guid= Path= File=/>, with
    // Path = Root() + folder.
    std::string Meta(uint32_t guid, const std::string& folder, const std::string& file) const;
    // "2DSResource.meta" with the given section texts (empty: left out).
    void WriteCatalogue(const std::string& module, const std::string& sprite, const std::string& action) const;

    // An RGBA PNG of w x h whose pixel (x, y) is colour(x, y) packed as
    // red | green << 8 | blue << 16 | alpha << 24.
    void WritePng(const std::string& relative, int w, int h, const std::function<uint32_t(int, int)>& colour) const;

    // Clears the framebuffer to opaque black.
    void ClearScreen() const;

    TempDir dir;
    HeadlessGL gl;
    bool started = false;
};
