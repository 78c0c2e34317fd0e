#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "AtomicFile.h"
#include "EngineHooks.h"
#include "LinuxPaths.h"
#include "TempDir.h"
#include "v3oCrashReport.h"
#include "v3oCrashReportRecord.h"
#include <unistd.h>
#include "HeadlessGL.h"
#include "NPAudioManager.h"
#include "NPConfig.h"
#include "NPRenderPostProcessing.h"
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

namespace {

// Records the calls the frame driver makes on an active pass.
struct RecordingPass : NPRenderPostProcessing
{
    explicit RecordingPass(std::vector<std::string>& log) : calls(log) {}
    void BeginFrame() override { calls.push_back("begin"); }
    void EndFrame() override { calls.push_back("end"); }
    void Present() override { calls.push_back("present"); }
    std::vector<std::string>& calls;
};

} // namespace

TEST_F(EngineHooksTest, ActivePostProcessingWrapsEachFrameAndDoneDeletesBothSlots)
{
    std::vector<std::string> calls;
    v3oFrameWorkInit(960, 640);
    gPostprocessing[0] = new RecordingPass(calls);
    gPostprocessing[1] = new RecordingPass(calls);
    v3oFrameWorkRender(); // dormant: the index is still -1
    EXPECT_TRUE(calls.empty());
    gPostProcessIndex = 1;
    v3oFrameWorkRender();
    EXPECT_EQ(calls, (std::vector<std::string>{"begin", "end", "present"}));
    gPostProcessIndex = 2; // out of range: nothing runs
    v3oFrameWorkRender();
    EXPECT_EQ(calls.size(), 3u);
    gPostProcessIndex = -1;
    v3oFrameWorkDone();
    EXPECT_EQ(gPostprocessing[0], nullptr);
    EXPECT_EQ(gPostprocessing[1], nullptr);
}

TEST_F(EngineHooksTest, StartAfterACrashWritesTheCrashRecordIntoTheLastPlayersSave)
{
    const std::string user = TestUserDir();
    std::string lastLogin = "player42";
    lastLogin.resize(32, '\0');
    lastLogin += std::string(4, '\0');
    ASSERT_TRUE(LinuxPaths::MakeDirs(LinuxPaths::Join(user, "Documents")));
    ASSERT_TRUE(AtomicFile::Write(LinuxPaths::Join(user, "Documents/LastLoginInfo.dat"), lastLogin));
    const std::string save = LinuxPaths::Join(user, "Documents/Log/player42.dat");
    unlink(save.c_str());

    // A clean previous run leaves no record.
    unlink(v3oCrashReport::MarkerPath().c_str());
    v3oFrameWorkInit(960, 640);
    v3oFrameWorkDone();
    std::string image;
    EXPECT_FALSE(AtomicFile::Read(save, image));

    // The marker a crashed run leaves behind.
    ASSERT_TRUE(AtomicFile::Write(v3oCrashReport::MarkerPath(), std::string("[SIGNAL = SIGSEGV]\n"), 0600));
    v3oFrameWorkInit(960, 640);
    v3oFrameWorkDone();
    ASSERT_TRUE(AtomicFile::Read(save, image));
    std::string value;
    ASSERT_TRUE(v3oCrashReportRecord::FindRecord(image, v3oCrashReportRecord::kTypeInt, "isCrashed", value));
    EXPECT_EQ(value, "1");
    EXPECT_TRUE(v3oCrashReportRecord::FindRecord(image, v3oCrashReportRecord::kTypeText, "logFile", value));
    EXPECT_TRUE(v3oCrashReportRecord::FindRecord(image, v3oCrashReportRecord::kTypeText, "recordFile", value));
    unlink(save.c_str());
}
