#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "HeadlessGL.h"
#include "ImageFixtures.h"
#include "NPAsyncTask.h"
#include "NPImageLoader.h"
#include "NPImageReader.h"
#include "NPRender.h"
#include "NPSourceTexture.h"
#include "NPStreamingManager.h"
#include "TempDir.h"
#include "v3oPerFrameHooks.h"

using namespace ImageFixtures;

namespace {

// What a task saw, kept outside the task because the manager deletes it.
struct Record
{
    std::thread::id initThread;
    // Written on the worker while the test polls it.
    std::atomic<std::thread::id> execThread{};
    std::atomic<int> execs{0};
    int inits = 0, dones = 0, quits = 0;
    bool deleted = false;
};

// A gate the test opens to let blocked OnTaskExec calls finish.
struct Gate
{
    std::mutex mutex;
    std::condition_variable cond;
    bool open = false;
    void Open()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            open = true;
        }
        cond.notify_all();
    }
    void Wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        cond.wait(lock, [this] { return open; });
    }
};

class RecordingTask : public NPAsyncTask
{
public:
    RecordingTask(Record& r, Gate* gate = nullptr) : m_record(r), m_gate(gate) {}
    ~RecordingTask() override { m_record.deleted = true; }
    void OnTaskInit() override
    {
        NPAsyncTask::OnTaskInit();
        ++m_record.inits;
        m_record.initThread = std::this_thread::get_id();
    }
    void OnTaskExec() override
    {
        m_record.execThread = std::this_thread::get_id();
        if (m_gate)
            m_gate->Wait();
        ++m_record.execs;
    }
    void OnTaskDone() override { ++m_record.dones; }
    void OnTaskQuit() override { ++m_record.quits; }

private:
    Record& m_record;
    Gate* m_gate;
};

bool WaitFor(const std::function<bool()>& condition)
{
    for (int i = 0; i < 2000; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

class Streaming : public ::testing::Test
{
protected:
    void SetUp() override { NPStreamingManager::Init(); }
    void TearDown() override
    {
        gate.Open();
        NPStreamingManager::ShutDown();
    }
    NPStreamingManager& Manager() { return *NPStreamingManager::sInstance; }

    Gate gate;
};

TEST_F(Streaming, ThreeTasksStartOnTheWorkersAndTheFourthWaits)
{
    Record r[4];
    RecordingTask* tasks[4];
    for (int i = 0; i < 4; ++i) {
        tasks[i] = new RecordingTask(r[i], &gate);
        Manager().CreateStreamingTask(tasks[i]);
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r[i].inits, 1);
        EXPECT_EQ(r[i].initThread, std::this_thread::get_id()); // on the caller's thread
        EXPECT_EQ(Manager().GetContext(i).GetTask(), tasks[i]);
    }
    EXPECT_EQ(r[3].inits, 0); // waiting: no hook yet
    EXPECT_TRUE(Manager().IsWaiting(tasks[3]));
    EXPECT_EQ(Manager().GetRunningCount(), 3u);

    gate.Open();
    ASSERT_TRUE(WaitFor([&] { return r[0].execs + r[1].execs + r[2].execs == 3; }));
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(r[i].execThread.load(), std::this_thread::get_id());
    // The per-frame step completes the finished three and starts the fourth.
    ASSERT_TRUE(WaitFor([&] {
        Manager().Update();
        return r[3].inits == 1;
    }));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r[i].dones, 1);
        EXPECT_TRUE(r[i].deleted);
    }
    ASSERT_TRUE(WaitFor([&] {
        Manager().Update();
        return r[3].deleted;
    }));
    EXPECT_EQ(r[3].dones, 1);
    EXPECT_EQ(Manager().GetRunningCount(), 0u);
}

TEST_F(Streaming, RemovingWaitingFinishedAndExecutingTasks)
{
    Record running[3], waiting, finished;
    RecordingTask* blocked[3];
    for (int i = 0; i < 3; ++i) {
        blocked[i] = new RecordingTask(running[i], &gate);
        Manager().CreateStreamingTask(blocked[i]);
    }
    auto* queued = new RecordingTask(waiting);
    Manager().CreateStreamingTask(queued);
    Manager().RemoveStreamingTask(queued);
    EXPECT_EQ(waiting.quits, 1);
    EXPECT_TRUE(waiting.deleted);

    // An executing task is only marked; the manager frees it once the
    // worker is done, abandoning it rather than completing it.
    Manager().RemoveStreamingTask(blocked[0]);
    EXPECT_FALSE(running[0].deleted);
    EXPECT_TRUE(blocked[0]->IsCancelled());
    gate.Open();
    ASSERT_TRUE(WaitFor([&] {
        Manager().Update();
        return running[0].deleted && running[1].deleted && running[2].deleted;
    }));
    EXPECT_EQ(running[0].quits, 1);
    EXPECT_EQ(running[0].dones, 0);
    EXPECT_EQ(running[1].dones, 1);

    auto* done = new RecordingTask(finished);
    Manager().CreateStreamingTask(done);
    ASSERT_TRUE(WaitFor([&] { return done->IsDone(); }));
    Manager().RemoveStreamingTask(done);
    EXPECT_EQ(finished.dones, 1);
    EXPECT_TRUE(finished.deleted);
}

TEST_F(Streaming, AFinishedTaskHasAlreadyFreedItsWorker)
{
    // Once a task reads as done, its worker takes the next task at once: a
    // task handed out while fewer than three run never has to wait for a
    // frame step.
    for (int round = 0; round < 3000; ++round) {
        Record r;
        auto* task = new RecordingTask(r);
        Manager().CreateStreamingTask(task);
        ASSERT_TRUE(Manager().IsRunning(task));
        while (!task->IsDone())
            std::this_thread::yield();
        ASSERT_TRUE(Manager().GetContext(0).IsFree()) << "round " << round;
        Manager().RemoveStreamingTask(task);
        ASSERT_EQ(r.dones, 1);
    }
}

TEST_F(Streaming, ShutDownWaitsForTheExecutingTask)
{
    Record r;
    auto* task = new RecordingTask(r, &gate);
    Manager().CreateStreamingTask(task);
    ASSERT_TRUE(WaitFor([&] { return r.execThread.load() != std::thread::id(); }));
    std::thread opener([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gate.Open();
    });
    NPStreamingManager::ShutDown(); // returns only after OnTaskExec
    EXPECT_EQ(r.execs, 1);
    EXPECT_FALSE(r.deleted); // still its creator's
    opener.join();
    delete task;
}

TEST(StreamingTextures, FourAsynchronousTexturesReachTheGPU)
{
    HeadlessGL gl(8, 8);
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    TempDir dir;
    NPRender::Init(); // registers the streaming step with the frame driver
    NPSourceTexture* textures[4];
    for (int i = 0; i < 4; ++i) {
        const std::string name = "t" + std::to_string(i) + ".bmp";
        dir.WriteFile(name, AsString(Bmp(i + 1, 2, 24, {Bytes(3 * (i + 1), 9), Bytes(3 * (i + 1), 9)})));
        textures[i] = NPSourceTexture::Create(dir.File(name), false, true, true);
        ASSERT_NE(textures[i], nullptr);
        EXPECT_EQ(textures[i]->GetWidth(), 0u); // nothing until completed
    }
    EXPECT_EQ(NPStreamingManager::sInstance->GetRunningCount(), 3u);
    EXPECT_EQ(NPStreamingManager::sInstance->GetWaitingCount(), 1u);

    ASSERT_TRUE(WaitFor([&] {
        v3oPerFrameHooks::RunAll(); // what the frame driver does each frame
        for (NPSourceTexture* t : textures)
            if (t->IsLoading())
                return false;
        return true;
    }));
    for (int i = 0; i < 4; ++i) {
        EXPECT_NE(textures[i]->GetName(), 0u);
        EXPECT_EQ(textures[i]->GetSourceWidth(), static_cast<uint32_t>(i + 1));
        EXPECT_EQ(textures[i]->GetPixels(), nullptr);
        NPObjectRef::DeleteThis(textures[i]);
    }
    NPRender::ShutDown();
    EXPECT_EQ(v3oPerFrameHooks::Count(), 0);
}

TEST(StreamingTextures, DestroyingATextureWhileItLoadsIsSafe)
{
    HeadlessGL gl(8, 8);
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    TempDir dir;
    NPRender::Init();
    dir.WriteFile("a.bmp", AsString(Bmp(1, 1, 24, {{1, 2, 3}})));
    for (int i = 0; i < 8; ++i) // some waiting, some running, some finished
        NPObjectRef::DeleteThis(NPSourceTexture::Create(dir.File("a.bmp"), false, true, true));
    for (int frame = 0; frame < 20; ++frame) {
        v3oPerFrameHooks::RunAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    NPRender::ShutDown();
}

TEST(StreamingTextures, ShuttingDownWhileDecodingIsSafe)
{
    HeadlessGL gl(8, 8);
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    TempDir dir;
    NPRender::Init();
    // Large enough that the workers are still decoding at shut-down.
    dir.WriteFile("big.bmp", AsString(Bmp(1024, 512, 24, std::vector<Bytes>(512, Bytes(3072, 7)))));
    std::vector<NPSourceTexture*> textures;
    for (int i = 0; i < 4; ++i)
        textures.push_back(NPSourceTexture::Create(dir.File("big.bmp"), false, true, true));
    NPRender::ShutDown(); // waits for the workers before the loader goes
    for (NPSourceTexture* t : textures) {
        EXPECT_EQ(t->GetName(), 0u); // never completed
        NPObjectRef::DeleteThis(t);  // forgets its task without a manager
    }
}

// A reader for ".gated" files that holds its decode until the gate opens
// and notes whether it was destroyed while a decode was still running.
struct GatedDecode
{
    Gate gate;
    std::atomic<bool> started{false};
    std::atomic<bool> decoding{false};
    std::atomic<bool> destroyedWhileDecoding{false};
};

class GatedReader : public NPImageReader
{
public:
    explicit GatedReader(GatedDecode& state) : m_state(state) {}
    ~GatedReader() override
    {
        if (m_state.decoding)
            m_state.destroyedWhileDecoding = true;
    }
    bool ReadFileSupport(const std::string& extension) const override { return extension == ".gated"; }
    NPPixelBuffer* ReadFile(NPStream*) override
    {
        m_state.decoding = true;
        m_state.started = true;
        m_state.gate.Wait();
        ++m_reads; // touches the reader after the wait
        m_state.decoding = false;
        return nullptr;
    }

private:
    GatedDecode& m_state;
    int m_reads = 0;
};

TEST(StreamingTextures, ShutDownLetsARunningDecodeFinishBeforeTheReadersGo)
{
    HeadlessGL gl(8, 8);
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    TempDir dir;
    NPRender::Init();
    GatedDecode state;
    NPImageLoader::sInstance->AddReader(new GatedReader(state));
    dir.WriteFile("a.gated", "x");
    NPSourceTexture* t = NPSourceTexture::Create(dir.File("a.gated"), false, true, true);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(WaitFor([&] { return state.started.load(); }));
    std::thread opener([&state] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        state.gate.Open();
    });
    NPRender::ShutDown();
    opener.join();
    EXPECT_FALSE(state.destroyedWhileDecoding);
    EXPECT_FALSE(state.decoding);
    NPObjectRef::DeleteThis(t);
}

} // namespace
