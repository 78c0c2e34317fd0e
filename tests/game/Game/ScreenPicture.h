#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "NPRect.h"
#include "ScreenShotUtil.h"
#include "TestPng.h"

// The frame just drawn, through the game's screenshot, as
// <dir>/<name>.png (the tests pass their build's screens folder).
inline void WriteScreenPicture(const std::string& dir, const std::string& name, int width, int height)
{
    Lumora::ScreenShotUtil* shot = Lumora::ScreenShotUtil::GetIns();
    shot->RegisterShot(NPRect(0, 0, width, height), width, height);
    shot->TryShotScreen2Jpg();
    ASSERT_FALSE(shot->IsPending());
    const Lumora::ScrnImageData& jpeg = shot->GetLastScrnData();
    ASSERT_GT(jpeg.GetLength(), 0);
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/" + name + ".png";
    EXPECT_TRUE(WriteJpegAsPng(jpeg.GetData(), static_cast<size_t>(jpeg.GetLength()), path)) << path;
}
