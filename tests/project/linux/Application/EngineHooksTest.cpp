#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "EngineHooks.h"
#include "HeadlessGL.h"
#include "NPAudioManager.h"
#include "NPConfig.h"
#include "NPTouchManager.h"
#include "v3oFrameWork.h"
#include "v3oFrameWorkHooks.h"

namespace {

// The renderer starts inside init, so a GL context is current throughout.
struct EngineHooksFixture : testing::Test
{
    void SetUp() override
    {
        if (!gl.Ok())
            GTEST_SKIP() << gl.Error();
        v3oFrameWorkResetHooks();
        NPConfig::Reset();
        EngineHooks::Install();
    }
    void TearDown() override
    {
        v3oFrameWorkDone();
        EngineHooks::Uninstall();
        v3oFrameWorkResetHooks();
        NPConfig::Reset();
    }
    HeadlessGL gl{960, 640};
};
using EngineHooksTest = EngineHooksFixture;

} // namespace

TEST_F(EngineHooksTest, InitSizesTheConfigurationAndStartsAudioAndInput)
{
    struct
    {
        int w, h;
        bool doubled;
    } rows[] = {{480, 320, true}, {1024, 320, true}, {960, 640, false}, {1136, 640, false}};
    for (const auto& row : rows) {
        NPConfig::Reset();
        uint16_t configured = NPConfig::mGlobalCoef;
        v3oFrameWorkInit(row.w, row.h);
        EXPECT_EQ(NPConfig::mGlobalCoef, row.doubled ? 2 : configured) << row.w << "x" << row.h;
        EXPECT_EQ(NPConfig::mGUIDesktop.x, float(row.w));
        EXPECT_EQ(NPConfig::mGUIDesktop.y, float(row.h));
        EXPECT_NE(NPAudioManager::sInstance, nullptr);
        EXPECT_NE(NPTouchManager::sInstance, nullptr);
        v3oFrameWorkPause();
        v3oFrameWorkResume();
        v3oFrameWorkDone();
        EXPECT_EQ(NPAudioManager::sInstance, nullptr);
        EXPECT_EQ(NPTouchManager::sInstance, nullptr);
    }
}

TEST_F(EngineHooksTest, EveryRenderedFrameStartsFromBlack)
{
    v3oFrameWorkInit(960, 640);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_EQ(gl.PixelFromTop(10, 10), RGBA(255, 0, 0, 255));
    v3oFrameWorkRender();
    EXPECT_EQ(gl.PixelFromTop(10, 10), RGBA(0, 0, 0, 255));
    EXPECT_EQ(gl.PixelFromTop(959, 639), RGBA(0, 0, 0, 255));
}
