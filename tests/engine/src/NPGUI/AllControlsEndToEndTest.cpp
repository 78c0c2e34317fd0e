#include <GLES2/gl2.h>
#include <SDL.h>

#include <cstring>
#include <set>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "AppShell.h"
#include "FrameworkHooks.h"
#include "GUITestSupport.h"
#include "NPConfig.h"
#include "NPGUIClassTable.h"
#include "NPGUIEditBox.h"
#include "NPGUILabel.h"
#include "ScopedPlayOffline.h"
#include "v3oFrameWorkHooks.h"

// The shell and frame driver over the bundle's page that holds one control
// of every class: loaded from XML and from its binary twin, drawn, tapped,
// typed into and switched to the second language.
namespace {

constexpr const char* kAllControls = "Art/GUITest/Layout/AllControls.npLayout";
constexpr size_t kTextBytes = 64;

// The window counts what bubbles up to it from the controls the run uses.
class CountingWindow : public NPGUIWindow
{
public:
    void OnEventButtonClick(NPGUIEventArgs& args) override
    {
        if (args.sender != nullptr && args.sender->GetName() == "OkButton")
            ++okClicks;
        NPGUIWindow::OnEventButtonClick(args);
    }
    void OnEventEditBoxTextChanged(NPGUIEventArgs& args) override
    {
        if (args.sender != nullptr && args.sender->GetName() == "NameBox")
            ++nameChanges;
        NPGUIWindow::OnEventEditBoxTextChanged(args);
    }
    int okClicks = 0;
    int nameChanges = 0;
};

// What the parent process checks; plain data, sent through a pipe.
struct Outcome
{
    int runResult = -1;
    bool loaded = false;
    uint32_t classesMissing = 0;
    char firstMissing[kTextBytes] = {};
    uint32_t background = 0;
    uint32_t okPixel = 0;
    int okClicks = 0;
    int nameChanges = 0;
    bool nameFocused = false;
    char nameText[kTextBytes] = {};
    char greetingBefore[kTextBytes] = {};
    char greetingAfter[kTextBytes] = {};
    bool visibleBeforeClose = false;
    bool visibleAfterClose = true;
};

struct RunRecord
{
    CountingWindow* window = nullptr; // valid while the shell runs
    size_t frame = 0;
    Outcome out;
};
RunRecord* gRun = nullptr;

void Copy(char (&to)[kTextBytes], const std::string& from)
{
    std::strncpy(to, from.c_str(), kTextBytes - 1);
}

NPOwned<NPGUIWindow> MakeWindow()
{
    return NPOwned<NPGUIWindow>(new CountingWindow());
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

void Tap(NPGUIControl* c)
{
    if (c == nullptr)
        return;
    const NPRect r = c->GetRenderRealRTAbs();
    const int x = (r.left + r.right) / 2;
    const int y = (r.top + r.bottom) / 2;
    PushButton(SDL_MOUSEBUTTONDOWN, x, y);
    PushButton(SDL_MOUSEBUTTONUP, x, y);
}

void PushText(const char* utf8)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, utf8, sizeof(e.text.text) - 1);
    SDL_PushEvent(&e);
}

std::string LabelText(NPGUIControl* c)
{
    const NPGUILabel* label = NPObjectRef::DynamicCast<NPGUILabel>(c);
    return label != nullptr ? label->GetTextA() : std::string("(none)");
}

void CollectClasses(NPGUIControl* c, std::set<std::string>& names)
{
    names.insert(c->GetClassName());
    for (size_t i = 0; i < c->GetChildCount(); ++i)
        CollectClasses(c->GetChild(i), names);
}

// The script, run after each frame is drawn.
void AfterFrame()
{
    RunRecord& run = *gRun;
    ++run.frame;
    CountingWindow* window = run.window;
    if (window == nullptr)
        return;
    Outcome& out = run.out;
    // The window is gone once the shell stops: its counts are taken here.
    out.okClicks = window->okClicks;
    out.nameChanges = window->nameChanges;
    NPGUIControl* ok = window->RecChildByName("OkButton");
    NPGUIControl* name = window->RecChildByName("NameBox");
    NPGUIControl* greeting = window->RecChildByName("Greeting");
    switch (run.frame) {
    case 5:
        if (ok != nullptr) {
            // Left of the centred caption, on the button's frame.
            const NPRect r = ok->GetRenderRealRTAbs();
            out.okPixel = PixelFromTop(r.left + 10, (r.top + r.bottom) / 2);
        }
        out.background = PixelFromTop(900, 600);
        Tap(ok);
        break;
    case 8: Tap(name); break;
    case 10: PushText("Hi"); break;
    case 12:
        out.nameFocused = NPGUIDesktop::sInstance->GetFocusCtrl() == name;
        Copy(out.nameText, LabelText(name));
        Copy(out.greetingBefore, LabelText(greeting));
        NPConfig::mGlobalLang = 1;
        window->RetextRecur();
        Copy(out.greetingAfter, LabelText(greeting));
        out.visibleBeforeClose = window->m_bVisible;
        Tap(window->RecChildByName("CloseButton"));
        break;
    case 16: out.visibleAfterClose = window->m_bVisible; break;
    default: break;
    }
}

Outcome RunShell(bool binary)
{
    // No login page over the page under test: the game plays offline.
    ScopedPlayOffline offline;
    RunRecord run;
    gRun = &run;
    v3oFrameWorkResetHooks();
    v3oFrameWorkHooks& hooks = v3oFrameWorkGetHooks();
    hooks.loadConfig = [binary](const char* path) {
        NPConfig::LoadConfig(path);
        NPConfig::mBinaryLoad = binary;
    };
    hooks.createGameAndApp = [] {
        FrameworkHooks::CreateApp();
        NPGUIWindow* w = NPGUIDesktop::sInstance->AddWindowFromFile(kAllControls, &MakeWindow);
        gRun->window = static_cast<CountingWindow*>(w);
        if (w == nullptr)
            return;
        // The offline game goes on to draw its main menu: the page under
        // test stays in front of it, and so takes the taps.
        w->m_bAlwaysTop = true;
        w->BringToFront();
        std::set<std::string> present;
        CollectClasses(w, present);
        for (const std::string& name : NPGUIClassTable::Names())
            if (present.count(name) == 0 && gRun->out.classesMissing++ == 0)
                Copy(gRun->out.firstMissing, name);
    };
    hooks.tryScreenShot = AfterFrame;

    AppShell::Options options;
    options.frames = 18;
    AppShell shell;
    run.out.runResult = shell.Run(options);
    run.out.loaded = run.window != nullptr;
    v3oFrameWorkResetHooks();
    gRun = nullptr;
    return run.out;
}

// As in the core's end-to-end run: the shell runs in a child process, so
// that the GL driver's own blocks are not charged to the test.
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

class AllControlsEndToEnd : public ::testing::TestWithParam<bool>
{
};

TEST_P(AllControlsEndToEnd, EveryClassLoadsDrawsAndAnswersTouchesTextAndLanguage)
{
    const bool binary = GetParam();
    const char* form = binary ? "binary" : "XML";
    const Outcome out = RunShellInChild(binary);
    ASSERT_EQ(out.runResult, 0);
    ASSERT_TRUE(out.loaded) << form << " page did not load";
    EXPECT_EQ(out.classesMissing, 0u) << "first class without a control: " << out.firstMissing;
    // The backdrop's fill (0.1, 0.5, 0.2) and the OK button's blue frame.
    const uint32_t bg = out.background;
    EXPECT_NEAR(int(bg & 0xFF), 25, 2);
    EXPECT_NEAR(int((bg >> 8) & 0xFF), 127, 2);
    EXPECT_NEAR(int((bg >> 16) & 0xFF), 51, 2);
    EXPECT_GT(int((out.okPixel >> 16) & 0xFF), 150) << std::hex << out.okPixel;
    EXPECT_LT(int(out.okPixel & 0xFF), 100) << std::hex << out.okPixel;
    EXPECT_EQ(out.okClicks, 1) << "ButtonClick of the tapped OK button at the window";
    EXPECT_TRUE(out.nameFocused);
    EXPECT_STREQ(out.nameText, "Hi");
    EXPECT_GE(out.nameChanges, 1);
    EXPECT_STREQ(out.greetingBefore, "Hello");
    EXPECT_STREQ(out.greetingAfter, "Hallo");
    EXPECT_TRUE(out.visibleBeforeClose);
    EXPECT_FALSE(out.visibleAfterClose) << "the close button hides the window";
}

INSTANTIATE_TEST_SUITE_P(Forms, AllControlsEndToEnd, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Binary" : "Xml"; });
} // namespace
