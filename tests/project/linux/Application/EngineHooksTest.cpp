/*
 * Runs the engine's frame driver with the hooks of EngineHooks on an offscreen GL context and
 * checks what start-up, a frame and shutdown leave behind: configuration values, singletons,
 * pixels and files. The tests share global state, namely the hooks, NPConfig and the
 * post-processing slots, so the fixture resets hooks and configuration on both sides of a test.
 * The order is install, init, frames, done, uninstall. The crash and font tests also use files in
 * the test user's folder and remove old ones first.
 */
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
#include "NP2DSRenderStep.h"
#include "NPFontDraw.h"
#include "NPFontImpl.h"
#include "NPFontInfo.h"
#include "NPRenderPostProcessing.h"
#include "SystemFonts.h"
#include "NPTouchManager.h"
#include "v3oFrameWork.h"
#include "v3oFrameWorkHooks.h"

namespace {

// The renderer starts inside init, so a GL context is current throughout.
struct EngineHooksFixture : testing::Test
{
    void SetUp() override
    {
        // A skip leaves SetUp at once, but TearDown still runs, so its calls must also work when
        // nothing was installed or started.
        if (!gl.Ok())
            GTEST_SKIP() << gl.Error();
        v3oFrameWorkResetHooks();
        NPConfig::Reset();
        EngineHooks::Install();
    }
    void TearDown() override
    {
        // Several tests have already called this themselves, so it must bear a second call. It
        // comes before Uninstall so that the hooks are still in place for the shutdown.
        v3oFrameWorkDone();
        EngineHooks::Uninstall();
        v3oFrameWorkResetHooks();
        NPConfig::Reset();
    }
    // As a member it is built before SetUp and destroyed after TearDown, so the context outlives
    // the engine's shutdown.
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
    // Each row is a full start and stop. The 1024 by 320 row shows that width does not decide the
    // doubling: it is wider than 960 by 640 and still gets 2.
    for (const auto& row : rows) {
        NPConfig::Reset();
        // Taken after the reset and before init, as this is the value that rows without doubling
        // must keep.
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
    // The red clear colour stays set in the context, so a frame that cleared without choosing its
    // own colour would come out red and fail.
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_EQ(gl.PixelFromTop(10, 10), RGBA(255, 0, 0, 255));
    v3oFrameWorkRender();
    EXPECT_EQ(gl.PixelFromTop(10, 10), RGBA(0, 0, 0, 255));
    // The last pixel of the 960 by 640 surface, to show that the clear covers all of it.
    EXPECT_EQ(gl.PixelFromTop(959, 639), RGBA(0, 0, 0, 255));
}

namespace {

// Records the calls the frame driver makes on an active pass.
struct RecordingPass : NPRenderPostProcessing
{
    // The log belongs to the test and is shared by both passes; it must outlive them, since
    // v3oFrameWorkDone deletes them.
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
    // The slots take ownership: the test never deletes the passes itself.
    gPostprocessing[0] = new RecordingPass(calls);
    gPostprocessing[1] = new RecordingPass(calls);
    v3oFrameWorkRender(); // dormant: the index is still -1
    EXPECT_TRUE(calls.empty());
    gPostProcessIndex = 1;
    v3oFrameWorkRender();
    // Both passes write to one log, so three entries mean that only one of them ran.
    EXPECT_EQ(calls, (std::vector<std::string>{"begin", "end", "present"}));
    // There are two slots here, so 2 is the first index past the end. The log must stay at three
    // entries.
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
    // Builds a 36-byte file: the 8 characters of the name, 24 zero bytes that fill it up to 32,
    // then 4 more zero bytes. The name in it decides which save file gets the record.
    std::string lastLogin = "player42";
    lastLogin.resize(32, '\0');
    lastLogin += std::string(4, '\0');
    ASSERT_TRUE(LinuxPaths::MakeDirs(LinuxPaths::Join(user, "Documents")));
    ASSERT_TRUE(AtomicFile::Write(LinuxPaths::Join(user, "Documents/LastLoginInfo.dat"), lastLogin));
    const std::string save = LinuxPaths::Join(user, "Documents/Log/player42.dat");
    // A save left by an earlier run would make the check for a missing file fail.
    unlink(save.c_str());

    // A clean previous run leaves no record.
    unlink(v3oCrashReport::MarkerPath().c_str());
    v3oFrameWorkInit(960, 640);
    v3oFrameWorkDone();
    std::string image;
    EXPECT_FALSE(AtomicFile::Read(save, image));

    // The marker a crashed run leaves behind.
    ASSERT_TRUE(AtomicFile::Write(v3oCrashReport::MarkerPath(), std::string("[SIGNAL = SIGSEGV]\n"), 0600));
    // The marker has to exist before init, because the start-up is what looks for it and writes
    // the record.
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

TEST_F(EngineHooksTest, SystemFontOfTheBuiltBundleMeasuresTextAfterStartUp)
{
    // The cached copy is removed so that Install has to provide the file again.
    const std::string cached = LinuxPaths::Join(TestUserDir(), "Library/Caches/DejaVuSans");
    unlink(cached.c_str());
    v3oFrameWorkInit(960, 640); // reads the built bundle's engine configuration
    ASSERT_EQ(NPConfig::mSysFontVec, (std::vector<std::string>{"DejaVuSans"}));
    ASSERT_NE(NPFontImpl::sInstance, nullptr);
    const NPFontInfo font(0, 20);
    const NPFontDraw draw;
    // Measuring gives 0 while the configuration holds a bare font name; Install below swaps the
    // name for the path of a font file.
    EXPECT_EQ(NPFontImpl::sInstance->MearsureSizeW(L"Lumora", font, draw), 0); // a name, not yet a file

    std::string missing;
    EXPECT_EQ(SystemFonts::Install(missing), 1);
    EXPECT_EQ(missing, "");
    EXPECT_EQ(NPConfig::mSysFontVec[0], cached);
    const int32_t width = NPFontImpl::sInstance->MearsureSizeW(L"Lumora", font, draw);
    EXPECT_GT(width, 20);
    // Drawing it reaches the pixels.
    v3oFrameWorkRender();
    NPFontImpl::sInstance->DrawLine(L"Lumora", font, draw, NPVector2(10.0f, 10.0f));
    NP2DSRenderStep::sInstance->RenderImmediate();
    int lit = 0;
    // Counts the pixels that are not black in the box the text should fill: the measured width
    // from x 10, and rows 10 to 39.
    for (int x = 10; x < 10 + width; ++x)
        for (int y = 10; y < 40; ++y)
            lit += gl.PixelFromTop(x, y) != RGBA(0, 0, 0, 255) ? 1 : 0;
    EXPECT_GT(lit, 20);
}

TEST_F(EngineHooksTest, SystemFontNamesWithoutAnInstalledFontAreReported)
{
    v3oFrameWorkInit(960, 640);
    // installed counts the names that were replaced by a path, and missing joins the names not
    // found with a comma and a space. In the second row one of three names is found, which gives 1
    // and two missing names.
    struct Case
    {
        std::vector<std::string> names;
        int installed;
        const char* missing;
    } cases[] = {
        {{"NoSuchFontAnywhere"}, 0, "NoSuchFontAnywhere"},
        {{"DejaVuSans", "NoSuchFontAnywhere", "AlsoMissing"}, 1, "NoSuchFontAnywhere, AlsoMissing"},
        // Paths are the configuration's own choice and stay as they are.
        {{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", ""}, 0, ""},
        {{"../DejaVuSans"}, 0, ""},
    };
    for (const Case& c : cases) {
        NPConfig::mSysFontVec = c.names;
        std::string missing;
        EXPECT_EQ(SystemFonts::Install(missing), c.installed) << c.names[0];
        EXPECT_EQ(missing, c.missing) << c.names[0];
        // Entries are compared by index, so a replaced name must keep its place in the list. An
        // entry with a slash stays untouched, even "../DejaVuSans", whose last part is an
        // installed font.
        for (size_t i = 0; i < c.names.size(); ++i) {
            if (c.names[i] == "DejaVuSans")
                EXPECT_NE(NPConfig::mSysFontVec[i], c.names[i]);
            else
                EXPECT_EQ(NPConfig::mSysFontVec[i], c.names[i]);
        }
    }
}
