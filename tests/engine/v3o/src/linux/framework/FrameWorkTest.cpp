/*
 * Runs the frame driver from Init to Done with recording lambdas in place of the game, the
 * renderer and the clock. A test installs hooks in the global hook table, calls the driver's entry
 * points, and compares the log, the update times or its own counters with what it expects. Time is
 * the fixture's m_now, moved by the clock and sleep hooks, so pacing can be checked in exact
 * milliseconds; one test uses the real clock instead. Hooks, per-frame hooks, the main thread
 * queue and FRAME_TIME are global, so the fixture resets them before and after each test. The
 * MainThreadQueue tests have no fixture and clear the queue themselves.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Debug.h"
#include "System.h"
#include "v3oFrameWork.h"
#include "v3oFrameWorkHooks.h"
#include "v3oMainThreadQueue.h"
#include "v3oPerFrameHooks.h"

namespace {

// Drives the frame driver against recording hooks and a fake clock that
// moves one millisecond per reading and jumps on a wait.
class FrameWork : public testing::Test
{
protected:
    void SetUp() override
    {
        // The reset comes before the assignments below, which it would otherwise wipe out.
        v3oFrameWorkResetHooks();
        v3oPerFrameHooks::Clear();
        v3oMainThreadQueue::Clear();
        FRAME_TIME = 33;
        Debug::SetCapture(true);
        v3oFrameWorkHooks& h = Hooks();
        // Every reading costs a millisecond, so a wait that only polls still ends. A frame can
        // therefore measure slightly more than FRAME_TIME, which is why tests on this clock accept
        // up to 0.040 s for a 33 ms frame.
        h.clock = [this] { return m_now++; };
        h.sleepMs = [this](int ms) { m_now += static_cast<uint64_t>(ms); };
        // An update is recorded twice: its time in m_updates, and its place among the other steps
        // in m_log.
        h.appUpdate = [this](float seconds) {
            m_updates.push_back(seconds);
            Log("appUpdate");
        };
    }
    void TearDown() override
    {
        // Done comes first and may still call the hooks a test installed. The test body's locals
        // are gone by now, so a hook that Done calls must not hold references to them; fixture
        // members are still alive.
        v3oFrameWorkDone();
        // The lambdas hold a pointer to this fixture, so they must leave the global tables before
        // it is destroyed.
        v3oFrameWorkResetHooks();
        v3oPerFrameHooks::Clear();
        v3oMainThreadQueue::Clear();
        FRAME_TIME = 33;
        Debug::SetCapture(false);
    }

    // Gives a reference to the live table, so a hook replaced between two driver calls takes
    // effect at the next call, even after Init.
    static v3oFrameWorkHooks& Hooks() { return v3oFrameWorkGetHooks(); }
    void Log(const std::string& what) { m_log.push_back(what); }
    std::function<void()> Logger(const std::string& what)
    {
        // The text is copied into the closure and outlives the argument, but the fixture is held
        // by pointer, so the closure must not be called after the test.
        return [this, what] { Log(what); };
    }

    // Fake time in milliseconds. Tests also change it directly to stand for time that passes, or
    // runs back, outside the driver.
    uint64_t m_now = 100000;
    std::vector<std::string> m_log;
    std::vector<float> m_updates;
};

} // namespace

TEST_F(FrameWork, InitRunsItsStepsInOrderAndEndsWithTheTrace)
{
    v3oFrameWorkHooks& h = Hooks();
    h.createCmdLineManager = Logger("cmdline");
    h.createGameSave = Logger("gamesave");
    h.randomInit = Logger("random");
    h.recordStoreScreen = [this](uint16_t w, uint16_t hgt) {
        Log("screen " + std::to_string(w) + "x" + std::to_string(hgt));
    };
    h.loadConfig = [this](const char* path) { Log(std::string("config ") + path); };
    // Only the place of this call in the order is checked, so the two level values are ignored.
    h.recordStoreLevels = [this](uint8_t, uint8_t) { Log("levels"); };
    h.setGUIDesktop = [this](float w, float hgt) {
        Log("desktop " + std::to_string(int(w)) + "x" + std::to_string(int(hgt)));
    };
    h.renderInit = Logger("render");
    h.spriteInit = Logger("sprite");
    h.fontInit = Logger("font");
    h.audioInit = Logger("audio");
    h.guiInit = Logger("gui");
    h.inputInit = Logger("input");
    h.renderSetResolution = [this](int w, int hgt) {
        Log("resolution " + std::to_string(w) + "x" + std::to_string(hgt));
    };
    h.createGameAndApp = Logger("app");
    h.initScreen = [this](int, int) { Log("initScreen"); };
    h.initPlatform = Logger("platform");

    v3oFrameWorkInit(960, 640);

    std::vector<std::string> expected = {"cmdline",
                                         "gamesave",
                                         "random",
                                         "screen 960x640",
                                         "config VOZodeve.npConfig",
                                         "levels",
                                         "desktop 960x640",
                                         "render",
                                         "sprite",
                                         "font",
                                         "audio",
                                         "gui",
                                         "input",
                                         "resolution 960x640",
                                         "app",
                                         "initScreen",
                                         "platform"};
    // The whole log is compared, so a missing, repeated or swapped step fails. A step added to
    // Init shows up here only if its hook logs.
    EXPECT_EQ(m_log, expected);
    EXPECT_TRUE(v3oFrameWorkIsInit());
    ASSERT_NE(Lumora::System::self(), nullptr);
#ifdef LUMORA_DEBUG_TRACE
    // Returns the text gathered since SetUp switched capturing on. A search is used because other
    // traces may stand around this one.
    std::string traces = Debug::TakeCaptured();
    EXPECT_NE(traces.find("[v3oFrameWork] Init over 960 640"), std::string::npos) << traces;
#endif
}

TEST_F(FrameWork, SmallScreensDoubleTheGlobalCoefficient)
{
    // One side at its limit is enough: 1024x320 is doubled for its height and 480x640 for its
    // width. 481x321 lies one pixel above both limits and is not doubled.
    struct
    {
        int w, h;
        bool doubled;
    } rows[] = {
        {480, 320, true}, {1024, 320, true}, {480, 640, true}, {960, 640, false}, {1136, 640, false}, {481, 321, false},
    };
    for (const auto& row : rows) {
        // -1 means the hook was not called. Larger screens must leave the coefficient alone, not
        // set it to 1.
        int coef = -1;
        float desktopW = 0, desktopH = 0;
        Hooks().setGlobalCoef = [&](uint16_t value) { coef = value; };
        Hooks().setGUIDesktop = [&](float w, float h) {
            desktopW = w;
            desktopH = h;
        };
        v3oFrameWorkInit(row.w, row.h);
        EXPECT_EQ(coef, row.doubled ? 2 : -1) << row.w << "x" << row.h;
        // The desktop keeps the full screen size in every row, even when the coefficient is
        // doubled.
        EXPECT_EQ(desktopW, float(row.w));
        EXPECT_EQ(desktopH, float(row.h));
        // Ends the run while the locals captured by the two hooks still exist, and lets the next
        // row start with a fresh Init.
        v3oFrameWorkDone();
    }
}

TEST_F(FrameWork, ARecordingKeepsItsScreenSize)
{
    int stored = 0;
    // A loaded recording brings its own screen size, so the 960x640 passed to Init must not be
    // stored over it.
    Hooks().recordIsLoaded = [] { return true; };
    Hooks().recordStoreScreen = [&](uint16_t, uint16_t) { ++stored; };
    v3oFrameWorkInit(960, 640);
    EXPECT_EQ(stored, 0);
}

TEST_F(FrameWork, UpdatesAreAtLeastFrameTimeApart)
{
    v3oFrameWorkInit(960, 640);
    for (int i = 0; i < 5; ++i)
        v3oFrameWorkUpdate();
    ASSERT_EQ(m_updates.size(), 5u);
    for (float seconds : m_updates) {
        EXPECT_GE(seconds, 0.033f);
        EXPECT_LE(seconds, 0.040f);
    }
    // The counter is global and other tests run frames too, so exactly 5 also shows that counting
    // starts again from zero for this run.
    EXPECT_EQ(g_uiFrameCount, 5u);
}

TEST_F(FrameWork, UpdatesAreAtLeastFrameTimeApartOnTheRealClock)
{
    // With these two hooks empty the driver uses the real clock and really sleeps.
    Hooks().clock = nullptr;
    Hooks().sleepMs = nullptr;
    FRAME_TIME = 16;
    std::vector<std::chrono::steady_clock::time_point> starts;
    std::vector<float> elapsed;
    Hooks().appUpdate = [&](float seconds) {
        starts.push_back(std::chrono::steady_clock::now());
        elapsed.push_back(seconds);
    };
    // Update k cannot start before k + 1 frame times after Init read the
    // clock, whatever the scheduler does; measuring from a point before Init
    // keeps the bound free of preemption between the driver's clock reading
    // and the update (a gap between two updates is not). The driver reads
    // whole milliseconds: one is allowed for the truncation.
    const auto beforeInit = std::chrono::steady_clock::now();
    v3oFrameWorkInit(960, 640);
    for (int i = 0; i < 4; ++i)
        v3oFrameWorkUpdate();
    ASSERT_EQ(starts.size(), 4u);
    for (size_t i = 0; i < starts.size(); ++i) {
        // For the first update the bound is 16000 - 1000 = 15000 microseconds, for the fourth 4 *
        // 16000 - 1000 = 63000.
        EXPECT_GE(std::chrono::duration_cast<std::chrono::microseconds>(starts[i] - beforeInit).count(),
                  16000 * static_cast<long>(i + 1) - 1000);
        // No allowance is needed here, because this is the time the driver itself measured in
        // whole milliseconds.
        EXPECT_GE(elapsed[i], 0.016f);
    }
}

TEST_F(FrameWork, WaitSleepsThroughTheLastMillisecondInsteadOfPolling)
{
    // A clock that stands still between sleeps, as the real one does over a
    // poll shorter than its tick. After many reads it moves on, so that a
    // polling wait still ends.
    int reads = 0;
    Hooks().clock = [&] {
        if (++reads > 1000)
            ++m_now;
        return m_now;
    };
    v3oFrameWorkInit(960, 640);
    for (int frame = 0; frame < 3; ++frame) {
        // Counted anew for each frame, so the readings made by Init or by an earlier frame do not
        // use up the limit of 10.
        reads = 0;
        v3oFrameWorkUpdate();
        EXPECT_LE(reads, 10) << "frame " << frame;
    }
    ASSERT_EQ(m_updates.size(), 3u);
    // Within the read limit only sleepMs moves this clock, so the measured time is the sum of the
    // sleeps. It must be exactly 33 ms: a wait that stopped a millisecond early would give 0.032.
    for (float seconds : m_updates)
        EXPECT_FLOAT_EQ(seconds, 0.033f);
}

TEST_F(FrameWork, FirstUpdateAfterResumeDoesNotSeeTheBackgroundTime)
{
    v3oFrameWorkInit(960, 640);
    v3oFrameWorkUpdate();
    v3oFrameWorkPause();
    m_now += 60000; // a minute in the background
    v3oFrameWorkResume();
    v3oFrameWorkUpdate();
    ASSERT_EQ(m_updates.size(), 2u);
    // If the frame start were not taken anew on resume, this update would receive about 60
    // seconds. The lower bound shows that a full frame time is still waited for.
    EXPECT_GE(m_updates[1], 0.033f);
    EXPECT_LE(m_updates[1], 0.040f);
}

TEST_F(FrameWork, EntryPointsBeforeInitDoNothing)
{
    v3oFrameWorkHooks& h = Hooks();
    h.appProcessInput = [this](uint16_t, uint32_t, int16_t, int16_t) { Log("touch"); };
    h.saveGame = Logger("save");
    h.gamePause = Logger("pause");
    h.gameResume = Logger("resume");
    h.destroyApp = Logger("destroyApp");
    h.renderClear = Logger("clear");
    v3oFrameWorkTouch(0, 1, 10, 10);
    v3oFrameWorkPause();
    v3oFrameWorkResume();
    v3oFrameWorkDone();
    v3oFrameWorkUpdate();
    v3oFrameWorkRender();
    // The appUpdate hook from SetUp logs as well, so the empty log also covers the call to
    // v3oFrameWorkUpdate.
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(Lumora::System::self(), nullptr);
}

TEST_F(FrameWork, SecondDoneDoesNothing)
{
    v3oFrameWorkHooks& h = Hooks();
    h.saveGame = Logger("save");
    h.reportsEnd = Logger("reportsEnd");
    h.destroyApp = Logger("destroyApp");
    h.destroyGame = Logger("destroyGame");
    h.guiShutDown = Logger("gui");
    h.fontShutDown = Logger("font");
    h.spriteShutDown = Logger("sprite");
    h.renderShutDown = Logger("render");
    h.audioShutDown = Logger("audio");
    h.inputShutDown = Logger("input");
    v3oFrameWorkInit(960, 640);
    v3oFrameWorkDone();
    v3oFrameWorkDone();
    // The report SDKs write what they hold before anything is torn down.
    std::vector<std::string> expected = {"save", "reportsEnd", "destroyApp", "destroyGame", "gui",
                                         "font", "sprite",     "render",     "audio",       "input"};
    // Each step appears once although Done ran twice. The app goes before the game, and both go
    // before the libraries they may still use while being destroyed.
    EXPECT_EQ(m_log, expected);
    EXPECT_EQ(Lumora::System::self(), nullptr);
    // Nothing reaches the destroyed game afterwards.
    v3oFrameWorkUpdate();
    v3oFrameWorkTouch(0, 1, 0, 0);
    EXPECT_TRUE(m_updates.empty());
}

TEST_F(FrameWork, PauseAndResumeRunTheirStepsAndSendTheAppEvents)
{
    bool loggedIn = false;
    v3oFrameWorkHooks& h = Hooks();
    h.saveGame = Logger("save");
    // The suffix makes an event that carries a data pointer visible in the log; the expected
    // entries have none.
    h.sendAppEvent = [this](int type, void* data) { Log("event " + std::to_string(type) + (data ? "+data" : "")); };
    h.gamePause = Logger("gamePause");
    h.gameResume = Logger("gameResume");
    h.audioRelease = Logger("audioRelease");
    h.audioAcquire = Logger("audioAcquire");
    h.isLoggedIn = [&] { return loggedIn; };
    h.requestHeartBeat = Logger("heartbeat");
    h.killWaitProcess = Logger("kill");
    h.reportsPause = Logger("reportsPause");
    h.reportsResume = Logger("reportsResume");
    v3oFrameWorkInit(960, 640);
    v3oFrameWorkPause();
    v3oFrameWorkResume();
    loggedIn = true;
    // No pause comes before this second resume, and its steps still run in full. The login now
    // adds the heartbeat between gameResume and event 47.
    v3oFrameWorkResume();
    // A paused game may be ended without another word: the report SDKs
    // write what they hold as the last step of the pause.
    std::vector<std::string> expected = {
        "save",          "event 48",     "gamePause",  "audioRelease", "reportsPause", "reportsResume",
        "audioAcquire",  "gameResume",   "event 47",   "kill",         "reportsResume", "audioAcquire",
        "gameResume",    "heartbeat",    "event 47",   "kill"};
    EXPECT_EQ(m_log, expected);
}

TEST_F(FrameWork, RenderClearsDrawsFlushesThenTakesTheScreenshot)
{
    v3oFrameWorkHooks& h = Hooks();
    h.renderClear = Logger("clear");
    h.appDisplay = Logger("display");
    h.renderBatch = Logger("batch");
    h.tryScreenShot = Logger("shot");
    v3oFrameWorkInit(960, 640);
    v3oFrameWorkRender();
    // The batch is flushed after the display step, so what the app queued is drawn, and the
    // screenshot comes last so that it holds the finished frame.
    EXPECT_EQ(m_log, (std::vector<std::string>{"clear", "display", "batch", "shot"}));
}

TEST_F(FrameWork, TouchesReachTheAppUnchanged)
{
    std::vector<std::string> touches;
    Hooks().appProcessInput = [&](uint16_t phase, uint32_t id, int16_t x, int16_t y) {
        touches.push_back(std::to_string(phase) + "/" + std::to_string(id) + "/" + std::to_string(x) + "," +
                          std::to_string(y));
    };
    v3oFrameWorkInit(960, 640);
    v3oFrameWorkTouch(0, 7, 201, 100);
    // A negative x and a y equal to the screen height lie outside the screen and must arrive
    // without being clamped.
    v3oFrameWorkTouch(2, 7, -3, 640);
    EXPECT_EQ(touches, (std::vector<std::string>{"0/7/201,100", "2/7/-3,640"}));
}

TEST_F(FrameWork, RecordingAndReplayDriveTheRecordManager)
{
    std::vector<uint32_t> recordedTimes;
    std::vector<std::string> updates;
    bool replaying = false;
    std::vector<uint32_t> recording = {50, 70};
    v3oFrameWorkHooks& h = Hooks();
    h.recordIsRecording = [&] { return !replaying; };
    h.recordIsReplaying = [&] { return replaying; };
    h.recordAppendFrameTime = [&](uint32_t ms) { recordedTimes.push_back(ms); };
    // An exhausted recording gives 0. Two times are stored and three frames are replayed, so the
    // third one meets this case.
    h.recordPopFrameTime = [&]() -> uint32_t {
        if (recording.empty())
            return 0;
        uint32_t front = recording.front();
        recording.erase(recording.begin());
        return front;
    };
    h.recordUpdate = [&](uint32_t frame, bool flag) { updates.push_back(std::to_string(frame) + (flag ? "t" : "f")); };
    v3oFrameWorkInit(960, 640);
    v3oFrameWorkUpdate();
    replaying = true;
    v3oFrameWorkUpdate();
    v3oFrameWorkUpdate();
    v3oFrameWorkUpdate();

    ASSERT_EQ(recordedTimes.size(), 1u);
    // Only the first frame was recorded, and the time appended is the measured one in
    // milliseconds, so it is at least FRAME_TIME.
    EXPECT_GE(recordedTimes[0], 33u);
    // The recorded frame makes one call, "1t". A replayed frame makes two, first with true and
    // then with false, and takes its number from a separate counter that starts at 1, hence the
    // second "1t".
    EXPECT_EQ(updates, (std::vector<std::string>{"1t", "1t", "1f", "2t", "2f", "3t", "3f"}));
    ASSERT_EQ(m_updates.size(), 4u);
    // Replayed updates get the stored time instead of a measured one: 50 ms becomes 0.050 s, 70 ms
    // becomes 0.070 s, and the exhausted recording gives 0 s.
    EXPECT_FLOAT_EQ(m_updates[1], 0.050f);
    EXPECT_FLOAT_EQ(m_updates[2], 0.070f);
    EXPECT_FLOAT_EQ(m_updates[3], 0.0f);
    // Replayed frames advance only g_uiRecordFrameCount, so the normal counter stays at the one
    // recorded frame.
    EXPECT_EQ(g_uiFrameCount, 1u);
    EXPECT_EQ(g_uiRecordFrameCount, 3u);
}

TEST_F(FrameWork, QueuedResultsAndPerFrameHooksRunBeforeTheGameUpdate)
{
    v3oPerFrameHooks::Add("network", Logger("network"));
    int streaming = v3oPerFrameHooks::Add("streaming", Logger("streaming"));
    std::thread worker([this] { v3oMainThreadQueue::Post(Logger("result")); });
    // After the join the task is certain to be queued, so its place in the log does not depend on
    // thread timing. It was posted before Init, which must leave the queue as it is.
    worker.join();
    v3oFrameWorkInit(960, 640);
    v3oFrameWorkUpdate();
    v3oPerFrameHooks::Remove(streaming);
    v3oFrameWorkUpdate();
    // The first frame runs the queued task, then the hooks in the order they were added, then the
    // update. In the second frame the task is used up and the streaming hook has been removed.
    std::vector<std::string> expected = {"result", "network", "streaming", "appUpdate", "network", "appUpdate"};
    EXPECT_EQ(m_log, expected);
}

TEST(MainThreadQueue, TasksPostedWhileDrainingRunAtTheNextDrain)
{
    v3oMainThreadQueue::Clear();
    int runs = 0;
    std::function<void()> again;
    // The lambda holds again by reference and posts a copy of it, so every run leaves one new task
    // behind.
    again = [&] {
        ++runs;
        v3oMainThreadQueue::Post(again);
    };
    v3oMainThreadQueue::Post(again);
    // Drain returns how many tasks it ran. It must stop at those queued when it began, otherwise a
    // task that posts itself would keep it running forever.
    EXPECT_EQ(v3oMainThreadQueue::Drain(), 1);
    EXPECT_EQ(v3oMainThreadQueue::Pending(), 1);
    EXPECT_EQ(v3oMainThreadQueue::Drain(), 1);
    EXPECT_EQ(runs, 2);
    // The copy still waiting refers to runs and again, so it has to be dropped before these locals
    // go away.
    v3oMainThreadQueue::Clear();
    EXPECT_EQ(v3oMainThreadQueue::Drain(), 0);
}

TEST(MainThreadQueue, PostsFromManyThreadsAllArrive)
{
    v3oMainThreadQueue::Clear();
    // A plain int is enough: the worker threads only post, and the increments all run inside Drain
    // on this thread.
    int total = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&total] {
            for (int i = 0; i < 250; ++i)
                v3oMainThreadQueue::Post([&total] { ++total; });
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Four threads with 250 posts each. The joins above make sure all 1000 are queued before the
    // single drain.
    EXPECT_EQ(v3oMainThreadQueue::Drain(), 1000);
    EXPECT_EQ(total, 1000);
}

TEST_F(FrameWork, AClockThatStepsBackGivesOneFrameOfFrameTime)
{
    struct Case
    {
        const char* name;
        uint64_t stepBack; // ms the clock falls back before the update
    } cases[] = {{"ten milliseconds", 10}, {"an hour", 3600000}, {"to zero", 0}};
    for (const Case& c : cases) {
        m_updates.clear();
        m_now = 10000000; // far above the largest step back
        v3oFrameWorkInit(960, 640);
        v3oFrameWorkUpdate();
        int sleeps = 0;
        // Installed after the first update, so only sleeps that follow the step back are counted.
        Hooks().sleepMs = [&](int ms) {
            ++sleeps;
            m_now += static_cast<uint64_t>(ms);
        };
        // A stepBack of 0 means that the clock is set to zero, not that it stays put. The times
        // are unsigned, so subtracting the earlier start from a smaller reading would wrap to a
        // huge value instead of going negative.
        m_now = c.stepBack == 0 ? 0 : m_now - c.stepBack;
        v3oFrameWorkUpdate();
        ASSERT_EQ(m_updates.size(), 2u) << c.name;
        // With no usable difference the driver passes exactly one FRAME_TIME and does not wait.
        EXPECT_FLOAT_EQ(m_updates[1], 0.033f) << c.name;
        EXPECT_EQ(sleeps, 0) << c.name << ": waited on a clock that stepped back";
        // The next frame is paced from the new reading again.
        v3oFrameWorkUpdate();
        ASSERT_EQ(m_updates.size(), 3u) << c.name;
        EXPECT_GE(m_updates[2], 0.033f) << c.name;
        EXPECT_LE(m_updates[2], 0.040f) << c.name;
        v3oFrameWorkDone();
        // The counting hook refers to the local sleeps, so it is replaced before that variable
        // goes out of scope.
        Hooks().sleepMs = [this](int ms) { m_now += static_cast<uint64_t>(ms); };
    }
}

TEST_F(FrameWork, PostProcessingWrapsDisplayAndIsDeletedAfterTheLibraries)
{
    v3oFrameWorkHooks& h = Hooks();
    h.renderClear = Logger("clear");
    h.postProcessBegin = Logger("post begin");
    h.appDisplay = Logger("display");
    h.renderBatch = Logger("batch");
    h.postProcessEnd = Logger("post end");
    h.tryScreenShot = Logger("shot");
    h.renderShutDown = Logger("render down");
    h.inputShutDown = Logger("input down");
    h.postProcessDeleteAll = Logger("post delete");
    v3oFrameWorkInit(960, 640);
    v3oFrameWorkRender();
    // The batch is flushed before post processing ends, so that draws still queued by the display
    // step are included in it.
    EXPECT_EQ(m_log, (std::vector<std::string>{"clear", "post begin", "display", "batch", "post end", "shot"}));
    m_log.clear();
    v3oFrameWorkDone();
    // Post processing is deleted only after the last library has shut down, and the second Done
    // below must not delete it again.
    EXPECT_EQ(m_log, (std::vector<std::string>{"render down", "input down", "post delete"}));
    m_log.clear();
    v3oFrameWorkDone();
    EXPECT_TRUE(m_log.empty());
}
