#include <GLES2/gl2.h>
#include <SDL.h>

#include <cstdint>
#include <cstdlib>

#include <memory>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "App.h"
#include "EngineHooks.h"
#include "GLView.h"
#include "LinuxPaths.h"
#include "MessageBoxUI.h"
#include "NP2DSLib.h"
#include "NPConfig.h"
#include "NPGUIButton.h"
#include "NPGUIDesktop.h"
#include "NPGUIWindow.h"
#include "PanelCenter.h"
#include "ShellAppListener.h"
#include "TouchTranslator.h"
#include "v3oFrameWork.h"
#include "v3oFrameWorkHooks.h"

using namespace Lumora;

namespace {

constexpr long kFrames = 24;
constexpr long kTapFrame = 10;

// What the run saw, reported to the parent process through a pipe.
struct Outcome
{
    int runResult = -1;
    bool opened = false; // the box opened on a waiting page it made
    bool boxOnWaiting = false;
    uint32_t boxPixel = 0;    // centre of the box before the tap
    uint32_t cornerPixel = 0; // the waiting page's backdrop beside it
    uint32_t afterPixel = 0;  // the box's centre once it is gone
    int calls = 0;
    int result = -1;
    bool pageForgotten = false; // the registry no longer lists the waiting page
    bool pageDeleted = false;   // the desktop no longer holds it
    bool boxFree = false;
};

struct Run
{
    Outcome out;
    NPGUIControl* waiting = nullptr; // compared by address only once gone
    MessageBoxUI* box = nullptr;
    int boxX = 0, boxY = 0;
};
Run* gRun = nullptr;

void Answered(void* userData, int result, void* owner)
{
    (void)userData;
    (void)owner;
    ++gRun->out.calls;
    gRun->out.result = result;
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

bool OnDesktop(const NPGUIControl* control)
{
    const NPGUIDesktop* desktop = NPGUIDesktop::sInstance;
    if (desktop == nullptr)
        return false;
    for (size_t i = 0; i < desktop->GetChildCount(); ++i)
        if (desktop->GetChild(i) == control)
            return true;
    return false;
}

// The engine and the GUI with a plain listener (desktop update, drawing and
// touches): the game's own listener and its managers stay out of the run.
std::unique_ptr<ShellAppListener> gListener;

void OpenBox()
{
    gListener = std::make_unique<ShellAppListener>();
    Vezaz::Singleton<Vezaz::App>::Create();
    Vezaz::App::self->Initialize(gListener.get(), 0.0f);
    PanelCenter::Create();
    MessageBoxUI::InitMessageBox();
    MessageBoxUI::ShowMessageBox(nullptr, nullptr, "Title", "Text", nullptr, &Answered, -1.0f, false, 6, nullptr,
                                 nullptr, true);
    Run& run = *gRun;
    run.waiting = PanelCenter::self->GetPanel(PT_WAITING, false);
    for (MessageBoxUI* box : MessageBoxUI::GetPool())
        if (!box->IsFree())
            run.box = box;
    run.out.opened = run.waiting != nullptr && run.box != nullptr;
    run.out.boxOnWaiting = run.box != nullptr && run.box->GetParent() == run.waiting;
}

void CloseAll()
{
    MessageBoxUI::ReleaseMessageBox();
    PanelCenter::Destroy();
    Vezaz::Singleton<Vezaz::App>::Destroy();
    gListener.reset();
}

// After each drawn frame: read the box, tap its confirm button through
// the shell's input, then look at what is left.
void AfterFrame()
{
    static long frame = 0;
    Run& run = *gRun;
    ++frame;
    if (!run.out.opened)
        return;
    if (frame == kTapFrame) {
        const NPRect box = run.box->GetRenderRealRTAbs();
        run.boxX = (box.left + box.right) / 2;
        run.boxY = box.top + (box.bottom - box.top) / 3;
        run.out.boxPixel = PixelFromTop(run.boxX, run.boxY);
        run.out.cornerPixel = PixelFromTop(box.left - 20, box.top - 20);
        const NPRect button = run.box->m_pConfirm2_Button->GetRenderRealRTAbs();
        const int x = (button.left + button.right) / 2;
        const int y = (button.top + button.bottom) / 2;
        PushButton(SDL_MOUSEBUTTONDOWN, x, y);
        PushButton(SDL_MOUSEBUTTONUP, x, y);
    } else if (frame == kFrames - 1) {
        run.out.afterPixel = PixelFromTop(run.boxX, run.boxY);
        run.out.pageForgotten = PanelCenter::self->GetPanel(PT_WAITING, false) == nullptr;
        run.out.pageDeleted = !OnDesktop(run.waiting);
        run.out.boxFree = run.box->IsFree();
    }
}

// The display loop of the shell, headless, over the build's bundle: each
// frame takes the queued input through the touch translator, updates and
// draws.
Outcome RunShell(bool binary)
{
    Run run;
    gRun = &run;
    std::string bundle = LinuxPaths::BundleDir();
    if (bundle.empty() || bundle.back() != '/')
        bundle += '/';
    if (chdir(bundle.c_str()) != 0 || SDL_Init(SDL_INIT_EVENTS) != 0)
        return run.out;
    v3oFrameWorkResetHooks();
    v3oFrameWorkHooks& hooks = v3oFrameWorkGetHooks();
    hooks.loadConfig = [binary](const char* path) {
        NPConfig::LoadConfig(path);
        NPConfig::mBinaryLoad = binary;
    };
    hooks.createGameAndApp = &OpenBox;
    hooks.appUpdate = [](float seconds) { Vezaz::App::self->Update(seconds); };
    hooks.appDisplay = [] { Vezaz::App::self->Display(); };
    hooks.appProcessInput = [](uint16_t phase, uint32_t id, int16_t x, int16_t y) {
        Vezaz::App::self->ProcessInput(phase, id, x, y, 0, 0);
    };
    hooks.tryScreenShot = &AfterFrame;
    hooks.destroyApp = &CloseAll;
    {
        const int width = 960, height = 640;
        GLView view;
        if (!view.Create("pages", width, height, true)) {
            SDL_Quit();
            return run.out;
        }
        EngineHooks::Install();
        view.SetFramebuffer(width, height);
        v3oFrameWorkStart();
        v3oFrameWorkInit(width, height);
        TouchTranslator touches(
            [](uint16_t phase, uint32_t id, int16_t x, int16_t y) { v3oFrameWorkTouch(phase, id, x, y); });
        touches.SetViewSize(width, height);
        bool drawn = true;
        for (long frame = 0; frame < kFrames; ++frame) {
            SDL_Event event;
            while (SDL_PollEvent(&event) != 0)
                touches.Handle(event);
            view.SetFramebuffer(width, height);
            v3oFrameWorkUpdate();
            v3oFrameWorkRender();
            drawn = view.PresentFramebuffer(NP2DSLib::WindowChanged()) && drawn;
        }
        v3oFrameWorkDone();
        EngineHooks::Uninstall();
        run.out.runResult = drawn ? 0 : 1;
    }
    v3oFrameWorkResetHooks();
    SDL_Quit();
    gRun = nullptr;
    return run.out;
}

// The run is a child process: the GL driver keeps a few blocks past the
// context's end, which the leak checker would charge to the test.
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

int Channel(uint32_t pixel, int shift)
{
    return static_cast<int>((pixel >> shift) & 0xFF);
}

bool Differs(uint32_t a, uint32_t b)
{
    for (int shift : {0, 8, 16})
        if (std::abs(Channel(a, shift) - Channel(b, shift)) > 8)
            return true;
    return false;
}

class PageEndToEnd : public ::testing::TestWithParam<bool>
{
};

TEST_P(PageEndToEnd, BoxWithoutParentWaitsOnItsOwnPageAndATapOnConfirmEndsBoth)
{
    const bool binary = GetParam();
    const Outcome out = RunShellInChild(binary);
    ASSERT_EQ(out.runResult, 0);
    ASSERT_TRUE(out.opened) << (binary ? "binary" : "XML");
    EXPECT_TRUE(out.boxOnWaiting);
    // The box's backdrop (the GUI art's dialog frame, cream #fff8ea in its
    // middle) was drawn over the waiting page, and is gone after.
    EXPECT_NEAR(Channel(out.boxPixel, 0), 255, 3) << std::hex << out.boxPixel;
    EXPECT_NEAR(Channel(out.boxPixel, 8), 248, 3) << std::hex << out.boxPixel;
    EXPECT_NEAR(Channel(out.boxPixel, 16), 234, 3) << std::hex << out.boxPixel;
    EXPECT_TRUE(Differs(out.boxPixel, out.cornerPixel)) << std::hex << out.boxPixel << " " << out.cornerPixel;
    EXPECT_TRUE(Differs(out.boxPixel, out.afterPixel)) << std::hex << out.boxPixel << " " << out.afterPixel;
    EXPECT_EQ(out.calls, 1);
    EXPECT_EQ(out.result, 0);
    EXPECT_TRUE(out.boxFree);
    EXPECT_TRUE(out.pageForgotten);
    EXPECT_TRUE(out.pageDeleted);
}

INSTANTIATE_TEST_SUITE_P(Forms, PageEndToEnd, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Binary" : "Xml"; });

} // namespace
