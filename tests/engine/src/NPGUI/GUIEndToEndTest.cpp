#include <GLES2/gl2.h>
#include <SDL.h>

#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "AppShell.h"
#include "FrameworkHooks.h"
#include "GUITestSupport.h"
#include "NPConfig.h"
#include "NPGUILanguage.h"
#include "v3oFrameWorkHooks.h"

namespace {
using RecWindow = Recording<NPGUIWindow>;

constexpr const char* kTestPage = "Art/GUITest/Layout/TestPage.npLayout";

// What the run saw; the hooks below fill it, the test reads it after the
// shell has stopped.
struct RunRecord
{
    EventLog log;
    NPGUIWindow* window = nullptr;
    NPGUIControl* button = nullptr; // compared only once the shell has stopped
    bool linked = false;
    bool greeted = false;
    size_t frame = 0;
    uint32_t background = 0;
    uint32_t buttonPixel = 0;
    size_t logAfterTap = 0;
};
RunRecord* gRun = nullptr;

NPOwned<NPGUIWindow> MakeWindow()
{
    return NPOwned<NPGUIWindow>(new RecWindow(&gRun->log, "window"));
}

uint32_t PixelFromTop(int x, int y)
{
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    uint8_t p[4] = {};
    glReadPixels(x, viewport[3] - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void PushButton(Uint32 type, int x, int y)
{
    SDL_Event e{};
    e.type = type;
    e.button.which = 0;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

void PushMotion(int x, int y, int dx, int dy)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = 0;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    SDL_PushEvent(&e);
}

// The test's script, run after each frame is drawn: read pixels, tap the
// button, then press it and release outside.
void AfterFrame()
{
    RunRecord& run = *gRun;
    ++run.frame;
    if (run.button == nullptr)
        return;
    const NPRect r = run.button->GetRenderRealRTAbs();
    const int cx = (r.left + r.right) / 2;
    const int cy = (r.top + r.bottom) / 2;
    if (run.frame == 10) {
        run.background = PixelFromTop(900, 600);
        run.buttonPixel = PixelFromTop(cx, cy);
        PushButton(SDL_MOUSEBUTTONDOWN, cx, cy);
        PushButton(SDL_MOUSEBUTTONUP, cx, cy);
    } else if (run.frame == 15) {
        run.logAfterTap = run.log.size();
        PushButton(SDL_MOUSEBUTTONDOWN, cx, cy);
        PushMotion(cx + 300, cy, 300, 0);
        PushButton(SDL_MOUSEBUTTONUP, cx + 300, cy);
    }
}

size_t Seen(const EventLog& log, size_t from, size_t to, const std::string& who, uint32_t id, NPGUIControl* sender)
{
    size_t n = 0;
    for (size_t i = from; i < to && i < log.size(); ++i)
        n += log[i].who == who && log[i].id == id && log[i].sender == sender;
    return n;
}

// What the parent process checks: the child runs the shell and reports
// these through a pipe.
struct Outcome
{
    int runResult = -1;
    bool loaded = false;
    bool button = false;
    bool linked = false;  // the template-linked panel took its template's child
    bool greeted = false; // the bundle's language table answered its "hello" row
    uint32_t background = 0;
    uint32_t buttonPixel = 0;
    // [window, desktop][down, rise, click of the tap; down, rise, click of
    // the press released outside]
    uint32_t seen[2][6] = {};
};

Outcome RunShell(bool binary)
{
    RunRecord run;
    gRun = &run;
    v3oFrameWorkResetHooks();
    v3oFrameWorkHooks& hooks = v3oFrameWorkGetHooks();
    hooks.loadConfig = [binary](const char* path) {
        NPConfig::LoadConfig(path);
        NPConfig::mBinaryLoad = binary;
    };
    // In place of the game: the shell's application, a recording desktop and
    // the test page.
    hooks.createGameAndApp = [] {
        FrameworkHooks::CreateApp();
        const NPGUILanguage* language = NPGUILanguage::GetInstance();
        gRun->greeted = language != nullptr && language->GetText("hello") == L"Hello";
        NPGUIDesktop::ShutDown();
        NPGUIDesktop::sInstance = new RecordingDesktop(&gRun->log);
        gRun->window = NPGUIDesktop::sInstance->AddWindowFromFile(kTestPage, &MakeWindow);
        if (gRun->window != nullptr) {
            gRun->button = gRun->window->RecChildByName("TapButton");
            gRun->linked = gRun->window->RecChildByName("DialogBadge") != nullptr;
        }
    };
    hooks.tryScreenShot = AfterFrame;

    AppShell::Options options;
    options.frames = 20;
    AppShell shell;
    Outcome out;
    out.runResult = shell.Run(options);
    out.loaded = run.window != nullptr;
    out.button = run.button != nullptr;
    out.linked = run.linked;
    out.greeted = run.greeted;
    out.background = run.background;
    out.buttonPixel = run.buttonPixel;
    const char* who[2] = {"window", "desktop"};
    const uint32_t ids[3] = {NPGUIEvent::MouseDown, NPGUIEvent::MouseRise, NPGUIEvent::MouseClick};
    for (int w = 0; w < 2; ++w)
        for (int k = 0; k < 3; ++k) {
            out.seen[w][k] = static_cast<uint32_t>(Seen(run.log, 0, run.logAfterTap, who[w], ids[k], run.button));
            out.seen[w][3 + k] =
                static_cast<uint32_t>(Seen(run.log, run.logAfterTap, run.log.size(), who[w], ids[k], run.button));
        }
    v3oFrameWorkResetHooks();
    gRun = nullptr;
    return out;
}

// The shell runs in a child process: the GL driver keeps a few blocks of
// its own past the context's end, which the leak checker would charge to
// the test. The child reports its outcome and ends without exit handlers.
Outcome RunShellInChild(bool binary)
{
    Outcome out;
    int fds[2];
    if (pipe(fds) != 0)
        return out;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const Outcome child = RunShell(binary);
        const ssize_t written = write(fds[1], &child, sizeof(child));
        _exit(written == static_cast<ssize_t>(sizeof(child)) ? 0 : 1);
    }
    close(fds[1]);
    Outcome received;
    const ssize_t got = pid > 0 ? read(fds[0], &received, sizeof(received)) : -1;
    close(fds[0]);
    int status = 0;
    if (pid > 0)
        waitpid(pid, &status, 0);
    if (got == static_cast<ssize_t>(sizeof(received)) && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        out = received;
    return out;
}

class GUIEndToEnd : public ::testing::TestWithParam<bool>
{
};

TEST_P(GUIEndToEnd, ShellTouchesReachTheLoadedWindow)
{
    const bool binary = GetParam();
    const Outcome out = RunShellInChild(binary);
    ASSERT_EQ(out.runResult, 0);
    ASSERT_TRUE(out.loaded) << (binary ? "binary" : "XML") << " page did not load";
    ASSERT_TRUE(out.button);
    EXPECT_TRUE(out.greeted) << "language table of the " << (binary ? "binary" : "text") << " form";
    EXPECT_TRUE(out.linked) << "templates of the " << (binary ? "binary" : "XML") << " form";
    // The backdrop's fill (0.1, 0.5, 0.2) and the button's blue frame.
    const uint32_t bg = out.background;
    EXPECT_NEAR(int(bg & 0xFF), 25, 2);
    EXPECT_NEAR(int((bg >> 8) & 0xFF), 127, 2);
    EXPECT_NEAR(int((bg >> 16) & 0xFF), 51, 2);
    EXPECT_GT(int((out.buttonPixel >> 16) & 0xFF), 150) << std::hex << out.buttonPixel;
    EXPECT_LT(int(out.buttonPixel & 0xFF), 100) << std::hex << out.buttonPixel;
    for (int w = 0; w < 2; ++w) {
        const char* who = w == 0 ? "window" : "desktop";
        EXPECT_EQ(out.seen[w][0], 1u) << who << ": MouseDown of the tap";
        EXPECT_EQ(out.seen[w][1], 1u) << who << ": MouseRise of the tap";
        EXPECT_EQ(out.seen[w][2], 1u) << who << ": MouseClick of the tap";
        EXPECT_EQ(out.seen[w][3], 1u) << who << ": MouseDown of the press";
        EXPECT_EQ(out.seen[w][4], 1u) << who << ": MouseRise of the press";
        EXPECT_EQ(out.seen[w][5], 0u) << who << ": released outside, no click";
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, GUIEndToEnd, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Binary" : "Xml"; });
} // namespace
