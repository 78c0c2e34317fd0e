#include <gtest/gtest.h>

#include "EngineHooks.h"
#include "NPAudioManager.h"
#include "NPConfig.h"
#include "NPTouchManager.h"
#include "v3oFrameWork.h"
#include "v3oFrameWorkHooks.h"

namespace {

struct EngineHooksFixture : testing::Test
{
    void SetUp() override
    {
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
};
using EngineHooksTest = EngineHooksFixture;

} // namespace

TEST_F(EngineHooksTest, InitSizesTheConfigurationAndStartsAudioAndInput)
{
    struct { int w, h; bool doubled; } rows[] = {{480, 320, true}, {1024, 320, true}, {960, 640, false}, {1136, 640, false}};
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
