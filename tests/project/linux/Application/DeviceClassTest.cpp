/*
 * Checks the table of device classes, the rule that a class can be chosen once, and the scaling of
 * view positions to game pixels. The chosen class is state shared by the whole process, and the
 * size queries all answer from it, so the fixture resets it around each test.
 */
#include <gtest/gtest.h>

#include "DeviceClass.h"

namespace {

struct DeviceClassFixture : testing::Test
{
    void SetUp() override { ResetDeviceClass(); }
    void TearDown() override { ResetDeviceClass(); }
};

using DeviceClass = DeviceClassFixture;

} // namespace

TEST_F(DeviceClass, EachClassFixesTheScreenSize)
{
    struct
    {
        const char* option;
        int id, w, h;
    } rows[] = {
        {"1", 1, 480, 320},  {"phone", 1, 480, 320},       {"2", 2, 960, 640},  {"phone-retina", 2, 960, 640},
        {"5", 5, 1136, 640}, {"phone-tall", 5, 1136, 640}, {"3", 3, 1024, 768}, {"4", 4, 2048, 1536},
    };
    for (const auto& row : rows) {
        // A class that is already fixed refuses another choice, so each row needs its own reset.
        ResetDeviceClass();
        const DeviceClassInfo* info = ParseDeviceClass(row.option);
        ASSERT_NE(info, nullptr) << row.option;
        ASSERT_TRUE(SelectDeviceClass(info->id));
        EXPECT_EQ(GetDeviceType(), row.id);
        EXPECT_EQ(DEVICE_SCREEN_W, row.w);
        EXPECT_EQ(DEVICE_SCREEN_H, row.h);
        // Starting from -1 shows that the call really writes the 0 expected for x.
        DeviceRect rect{-1, -1, -1, -1};
        GetRenderRectInPixels(rect);
        EXPECT_EQ(rect.x, 0.0f);
        EXPECT_EQ(rect.width, float(row.w));
        EXPECT_EQ(rect.height, float(row.h));
        DeviceSize size{0, 0};
        GetScreenSizeInPixels(size);
        EXPECT_EQ(size.width, float(row.w));
    }
}

TEST_F(DeviceClass, DefaultIsThe960By640PhoneAndTheClassIsFixedOnce)
{
    EXPECT_EQ(GetDeviceType(), 2);
    EXPECT_EQ(DEVICE_SCREEN_W, 960);
    // Nothing was selected here: reading the type and size above has already settled the default,
    // so a later choice comes too late.
    EXPECT_FALSE(SelectDeviceClass(1));
    EXPECT_EQ(GetDeviceType(), 2);
}

TEST_F(DeviceClass, UnknownClassesAreRefused)
{
    // The whole text must match: "phone2" and "2x" only begin like valid options.
    for (const char* text : {"0", "6", "-1", "phone2", "", "2x"})
        EXPECT_EQ(ParseDeviceClass(text), nullptr) << text;
    EXPECT_EQ(ParseDeviceClass(nullptr), nullptr);
    EXPECT_FALSE(SelectDeviceClass(0));
}

TEST_F(DeviceClass, ViewPointsScaleToGamePixels)
{
    SelectDeviceClass(2);
    // A view of half the class's size (a scale-2 screen in points).
    DevicePoint p = ToGamePoint(100.7f, 50.2f, 480.0f, 320.0f);
    EXPECT_EQ(static_cast<int>(p.x), 201);
    EXPECT_EQ(static_cast<int>(p.y), 100);
    // A view of the class's own size keeps the pixel position.
    p = ToGamePoint(123.0f, 45.0f, 960.0f, 640.0f);
    EXPECT_FLOAT_EQ(p.x, 123.0f);
    EXPECT_FLOAT_EQ(p.y, 45.0f);
}
