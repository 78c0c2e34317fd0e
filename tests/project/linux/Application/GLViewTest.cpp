#include "GLView.h"

#include <GLES2/gl2.h>
#include <SDL.h>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <link.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "NP2DSCanvas.h"
#include "NP2DSLib.h"
#include "NP2DSRenderStep.h"
#include "NPColor.h"
#include "NPRect.h"
#include "NPRender.h"
#include "ScopedEnv.h"
#include "ScreenCheck.h"
#include "TempDir.h"

// Xlib last: its macros (None, Bool, Status) would rename what the headers
// above declare.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// A virtual X display of the test's own (Xvfb on the first free display
// number, which it tells through a pipe), gone with the object. It never
// resets: an X server resets when its last client leaves and drops a
// client that connects meanwhile, as SDL does right after its own look.
class VirtualDisplay
{
public:
    VirtualDisplay()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            const int devNull = open("/dev/null", O_WRONLY);
            if (devNull >= 0) {
                dup2(devNull, STDOUT_FILENO);
                dup2(devNull, STDERR_FILENO);
            }
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "320x240x24", "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd wait{fds[0], POLLIN, 0};
        char c = 0;
        // Xvfb writes the number and a newline once it takes connections.
        while (m_pid > 0 && poll(&wait, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (c == '\n' && !number.empty())
            m_name = ":" + number;
    }
    ~VirtualDisplay()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":N", empty when Xvfb could not be started.
    const std::string& Name() const { return m_name; }

private:
    pid_t m_pid = -1;
    std::string m_name;
};

// Keeps every library loaded now loaded to the process's end: SDL unloads
// the GL driver with the window, and the few blocks the driver keeps past
// its end would then reach the leak check with no library name for its
// suppressions to match.
void PinLoadedLibraries()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && info->dlpi_name[0] != '\0')
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD);
            return 0;
        },
        nullptr);
}

class WindowOnX : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (display.Name().empty())
            GTEST_SKIP() << "no Xvfb to open a window on (tools/deps.sh installs it)";
        setenv("DISPLAY", display.Name().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    }
    void TearDown() override
    {
        PinLoadedLibraries();
        view.Destroy();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // The window's pixels on the screen (0xRRGGBB), top row first.
    std::vector<unsigned long> Screen()
    {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        std::vector<unsigned long> pixels;
        if (!SDL_GetWindowWMInfo(view.Window(), &info) || info.subsystem != SDL_SYSWM_X11)
            return pixels;
        XImage* image = XGetImage(info.info.x11.display, info.info.x11.window, 0, 0, kWidth, kHeight, AllPlanes,
                                  ZPixmap);
        if (!image)
            return pixels;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFFul);
        XDestroyImage(image);
        return pixels;
    }

    // Clears the back buffer, or a rectangle of it (rows from the top).
    static void Clear(float r, float g, float b, const NPRect* rect = nullptr)
    {
        if (rect) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(rect->left, kHeight - rect->bottom, rect->Width(), rect->Height());
        }
        glClearColor(r, g, b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }

    // The first pixel on the screen that is not what `want` says, or "".
    template <class Want>
    std::string FirstWrong(Want want)
    {
        const std::vector<unsigned long> pixels = Screen();
        if (pixels.size() != static_cast<size_t>(kWidth * kHeight))
            return "the window's pixels could not be read";
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const unsigned long got = pixels[static_cast<size_t>(y * kWidth + x)];
                if (got != want(x, y))
                    return "pixel " + std::to_string(x) + "," + std::to_string(y) + " is " + std::to_string(got);
            }
        return "";
    }

    // The window as the shell makes it under GLX, keeping its frame, with
    // the sprite library's canvas drawing into it.
    void StartKeptCanvas()
    {
        ASSERT_TRUE(view.Create("GLViewTest", kWidth, kHeight, false)) << view.Error();
        ASSERT_TRUE(view.KeepsFrame());
        view.SetFramebuffer(kWidth, kHeight);
        NPRender::Init();
        NPRender::SetResolutionW(kWidth);
        NPRender::SetResolutionH(kHeight);
        NP2DSLib::Init(NP2DSCanvas::Mode::kKeptWindow);
    }
    static void StopKeptCanvas()
    {
        NP2DSLib::ShutDown();
        NPRender::ShutDown();
    }

    VirtualDisplay display;
    GLView view;
};

constexpr unsigned long kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

// Under GLX the window keeps its frame: only the rectangles given are shown,
// every one of them, rows counted from the top as the window system counts
// them (what lies outside the window left out), and an exposure shows the
// whole frame the window holds.
TEST_F(WindowOnX, AKeptFrameShowsOnlyTheChangedRectanglesAndAllOfItWhenExposed)
{
    ASSERT_TRUE(view.Create("GLViewTest", kWidth, kHeight, false)) << view.Error();
    ASSERT_FALSE(view.IsHeadless());
    ASSERT_TRUE(view.KeepsFrame()) << "Mesa's GLX offers MESA_copy_sub_buffer";
    view.SetFramebuffer(kWidth, kHeight);

    Clear(1, 0, 0);
    ASSERT_TRUE(view.PresentFramebuffer({NPRect(0, 0, kWidth, kHeight)}));
    EXPECT_EQ(FirstWrong([](int, int) { return kRed; }), "");

    // The back buffer turns green with blue rectangles near its top, at its
    // bottom right corner (reaching past the window) and at its left; only
    // those are shown.
    const std::vector<NPRect> changed{NPRect(8, 4, 24, 12), NPRect(50, 40, 80, 60), NPRect(0, 20, 5, 30)};
    const auto inChanged = [&changed](int x, int y) {
        for (const NPRect& r : changed)
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
                return true;
        return false;
    };
    Clear(0, 1, 0);
    for (const NPRect& r : changed)
        Clear(0, 0, 1, &r);
    ASSERT_TRUE(view.PresentFramebuffer(changed));
    EXPECT_EQ(FirstWrong([&](int x, int y) { return inChanged(x, y) ? kBlue : kRed; }), "");

    // Nothing changed: nothing shown.
    ASSERT_TRUE(view.PresentFramebuffer({}));
    EXPECT_EQ(FirstWrong([&](int x, int y) { return inChanged(x, y) ? kBlue : kRed; }), "");

    view.Exposed();
    EXPECT_EQ(FirstWrong([&](int x, int y) { return inChanged(x, y) ? kBlue : kGreen; }), "");
}

// A frame of coloured quads drawn through the sprite library's canvas,
// shown as the shell shows it (through a change of the rectangles shown,
// to show a break of that step), then checked against the frame drawn
// whole: true while the check passes.
struct CheckedFrames
{
    GLView& view;
    ScreenCheck& check;
    float moving = 4.0f;

    // Frames shown right, the window shown and exposed first, until the
    // check has compared `count` of them (at most 60 frames).
    void UntilCompared(long count)
    {
        for (int i = 0; i < 60 && check.Compared() < count; ++i)
            ASSERT_TRUE(Frame(moving += 1.5f)) << check.Error();
        ASSERT_GE(check.Compared(), count);
    }

    bool Frame(float moving, const std::function<void(std::vector<NPRect>&)>& breakShown = nullptr)
    {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED)
                view.Exposed();
        view.SetFramebuffer(kWidth, kHeight);
        check.BeforeFrame(NP2DSLib::GetCanvas());
        NPRender::ResetState();
        NP2DSLib::BeginFrame(true);
        NPRender::ClearBeforeFirstDraw(NPRender::kClearColor, NPColor::Black, 1.0f, 0);
        Quad(2, 2, kWidth - 2, kHeight - 2, 30, 60, 90);          // a backdrop
        Quad(moving, 4, moving + 6.5f, 10, 250, 200, 20);         // moving along the top
        Quad(kWidth - 10, moving, kWidth - 4, moving + 5, 20, 250, 90); // and down the right side
        NP2DSLib::EndFrame();
        std::vector<NPRect> shown = NP2DSLib::WindowChanged();
        if (breakShown)
            breakShown(shown);
        EXPECT_TRUE(view.PresentFramebuffer(shown));
        return check.AfterShown(view, NP2DSLib::GetCanvas(), shown);
    }

    static void Quad(float x0, float y0, float x1, float y1, uint8_t r, uint8_t g, uint8_t b)
    {
        NP2DSRenderPool::Vertex v[4];
        const float xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y1, y1, y0};
        for (int i = 0; i < 4; ++i) {
            v[i] = NP2DSRenderPool::Vertex();
            v[i].x = xs[i];
            v[i].y = ys[i];
            v[i].r = r;
            v[i].g = g;
            v[i].b = b;
            v[i].a = 255;
        }
        NP2DSRenderStep::sInstance->AddNARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, 0);
    }
};

// The screen check, through the objects the game installs (the window, the
// sprite library's canvas drawing into the kept window), passes every frame
// the window shows right, and finds the frame whose changed rectangles the
// window did not all show: its pictures and rectangles written.
TEST_F(WindowOnX, TheScreenCheckFindsAFrameTheWindowShowsWrong)
{
    ASSERT_NO_FATAL_FAILURE(StartKeptCanvas());
    TempDir folder;
    ScreenCheck check(1, folder.Path());
    CheckedFrames frames{view, check};
    ASSERT_NO_FATAL_FAILURE(frames.UntilCompared(8));
    EXPECT_GT(NP2DSLib::GetCanvas()->GetStats().partial, 4u);

    // The window shows only the first of the rectangles that changed.
    const bool right = frames.Frame(frames.moving += 1.5f, [](std::vector<NPRect>& shown) {
        ASSERT_EQ(shown.size(), 2u);
        shown.resize(1);
    });
    EXPECT_FALSE(right);
    EXPECT_NE(check.Error().find("the window shows pixels"), std::string::npos) << check.Error();
    for (const std::string ending : {"-window.png", "-whole.png", "-rects.txt"}) {
        bool written = false;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
            const std::string name = entry.path().filename().string();
            written = written || (name.size() > ending.size() &&
                                  name.compare(name.size() - ending.size(), ending.size(), ending) == 0);
        }
        EXPECT_TRUE(written) << ending;
    }
    StopKeptCanvas();
}

// The check asks the canvas which pixels its last frame ties: a pixel on a
// side that lies 1/500 of a pixel from the centres of its column (x 20,
// rows 12 to 24) is left out however far apart the window shows it, the
// pixel across the diagonal (y 20) is not.
TEST_F(WindowOnX, TheScreenCheckLeavesOutThePixelsTheCanvasTies)
{
    ASSERT_NO_FATAL_FAILURE(StartKeptCanvas());
    NP2DSCanvas* canvas = NP2DSLib::GetCanvas();
    view.SetFramebuffer(kWidth, kHeight);
    canvas->WantWholePicture();
    NPRender::ResetState();
    NP2DSLib::BeginFrame(true);
    NPRender::ClearBeforeFirstDraw(NPRender::kClearColor, NPColor::Black, 1.0f, 0);
    CheckedFrames::Quad(2, 2, kWidth - 2, kHeight - 2, 30, 60, 90);
    CheckedFrames::Quad(20.5f + 1.0f / 500.0f, 12.25f, 30.25f, 24.75f, 250, 200, 20);
    NP2DSLib::EndFrame();
    const NP2DSCanvas::Picture* whole = canvas->GetWholePicture();
    ASSERT_NE(whole, nullptr);
    std::vector<uint32_t> window = whole->pixels;
    window[static_cast<size_t>(16 * kWidth + 20)] ^= 0xFFFFFFu;
    EXPECT_TRUE(ScreenCheck::Differing(window, *canvas, *whole).IsEmpty());
    window[static_cast<size_t>(20 * kWidth + 16)] ^= 0xFFFFFFu;
    EXPECT_EQ(ScreenCheck::Differing(window, *canvas, *whole), NPRect(16, 20, 17, 21));
    StopKeptCanvas();
}

// Window events waiting when the window has shown a frame leave the frame
// unchecked only when one of them tells of an exposure; however many wait,
// they stay in the queue for the shell.
TEST_F(WindowOnX, OnlyAWaitingExposureLeavesAShownFrameUnchecked)
{
    ASSERT_NO_FATAL_FAILURE(StartKeptCanvas());
    TempDir folder;
    ScreenCheck check(1, folder.Path());
    CheckedFrames frames{view, check};
    ASSERT_NO_FATAL_FAILURE(frames.UntilCompared(2));

    const Uint32 windowId = SDL_GetWindowID(view.Window());
    const struct
    {
        const char* what;
        int moves;
        bool exposed; // an exposure behind the moves
        bool compared;
    } cases[] = {
        {"more moves than the check looks at", 40, false, true},
        {"an exposure behind the moves", 31, true, false},
        {"a few moves", 3, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const long before = check.Compared();
        const bool right = frames.Frame(frames.moving += 1.5f, [&](std::vector<NPRect>&) {
            SDL_Event event{};
            event.type = SDL_WINDOWEVENT;
            event.window.windowID = windowId;
            for (int i = 0; i < c.moves + (c.exposed ? 1 : 0); ++i) {
                event.window.event = i < c.moves ? SDL_WINDOWEVENT_MOVED : SDL_WINDOWEVENT_EXPOSED;
                ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
            }
        });
        EXPECT_TRUE(right) << check.Error();
        EXPECT_EQ(check.Compared() - before, c.compared ? 1 : 0);
        std::vector<SDL_Event> waiting(256);
        const int count = SDL_PeepEvents(waiting.data(), static_cast<int>(waiting.size()), SDL_PEEKEVENT,
                                         SDL_WINDOWEVENT, SDL_WINDOWEVENT);
        EXPECT_GE(count, c.moves + (c.exposed ? 1 : 0)) << "the events are left for the shell";
    }
    StopKeptCanvas();
}

// A context SDL made through EGL has no GLX copy: frames are swapped whole.
TEST_F(WindowOnX, AnEGLContextSwapsWholeFrames)
{
    SDL_SetHint("SDL_VIDEO_X11_FORCE_EGL", "1");
    ASSERT_TRUE(view.Create("GLViewTest", kWidth, kHeight, false)) << view.Error();
    ASSERT_FALSE(view.IsHeadless());
    EXPECT_FALSE(view.KeepsFrame());
    view.SetFramebuffer(kWidth, kHeight);
    Clear(0, 0, 1);
    ASSERT_TRUE(view.PresentFramebuffer({}));
    EXPECT_EQ(FirstWrong([](int, int) { return kBlue; }), "");
}

// Where a display is given and cannot be opened (an X server that drops the
// game's connection, or none on that display), the game is told so and
// never runs unseen, on SDL's offscreen driver either; on the dummy driver,
// which shows nothing, or when told to run headless, it draws headless.
TEST(WindowChoice, AGivenDisplayThatCannotBeOpenedIsAFailureUnlessNothingIsToBeShown)
{
    struct Case
    {
        const char* driver;
        const char* display; // or none
        bool forceHeadless;
        const char* error; // what the failure says; none when a context is made
        bool drawnHeadless;
    };
    // First the offscreen driver named: SDL's own context, whose libraries
    // then stay loaded (see PinLoadedLibraries). "x11,offscreen": SDL tries
    // the drivers in turn, as it does when none is named, and opens the
    // offscreen one. :4093: no server holds it.
    const Case cases[] = {
        {"offscreen", ":4093", false, nullptr, false},
        {"x11", ":4093", false, "the display :4093 cannot be opened", false},
        {"x11,offscreen", ":4093", false, "the display :4093 cannot be opened: SDL found none but its offscreen",
         false},
        {"x11", nullptr, false, "no display can be opened", false},
        {"x11", "", false, "no display can be opened", false},
        {"dummy", ":4093", false, nullptr, true},
        {"x11", ":4093", true, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.driver) + " " + (c.display ? c.display : "-") +
                     (c.forceHeadless ? ", headless" : ""));
        ScopedEnv env;
        env.Set("SDL_VIDEODRIVER", c.driver);
        if (c.display != nullptr)
            env.Set("DISPLAY", c.display);
        else
            env.Unset("DISPLAY");
        env.Unset("WAYLAND_DISPLAY");
        {
            GLView view;
            EXPECT_EQ(view.Create("GLViewTest", kWidth, kHeight, c.forceHeadless), c.error == nullptr) << view.Error();
            if (c.error == nullptr) {
                EXPECT_EQ(view.IsHeadless(), c.drawnHeadless);
            } else {
                EXPECT_NE(view.Error().find(c.error), std::string::npos) << view.Error();
                EXPECT_EQ(view.Window(), nullptr);
            }
            PinLoadedLibraries();
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

// A headless view draws into a surface of the size asked for.
TEST(WindowChoice, AHeadlessViewIsTheSizeAskedFor)
{
    GLView view;
    ASSERT_TRUE(view.Create("GLViewTest", kWidth, kHeight, true)) << view.Error();
    ASSERT_TRUE(view.IsHeadless());
    view.SetFramebuffer(kWidth, kHeight);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const auto red = [](int x, int y) {
        unsigned char pixel[4] = {0, 0, 0, 0};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        return pixel[0] == 255 && pixel[1] == 0 && pixel[3] == 255;
    };
    EXPECT_TRUE(red(kWidth - 1, 0));
    EXPECT_TRUE(red(0, kHeight - 1));
    PinLoadedLibraries();
}

// Which settings give SDL a display to show windows on.
TEST(WindowChoice, ADisplayIsWantedWhereADriverThatShowsWindowsOrADisplayIsGiven)
{
    struct Case
    {
        const char* driver;
        const char* display;
        const char* wayland;
        bool wanted;
    };
    const Case cases[] = {
        {"x11", nullptr, nullptr, true}, {"wayland", ":0", nullptr, true},   {"offscreen", ":0", "w", false},
        {"dummy", ":0", "w", false},     {nullptr, ":0", nullptr, true},     {"", nullptr, "wayland-0", true},
        {nullptr, "", "", false},        {nullptr, nullptr, nullptr, false}, {"", nullptr, nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GLView::WindowsWanted(c.driver, c.display, c.wayland), c.wanted)
            << (c.driver ? c.driver : "-") << " " << (c.display ? c.display : "-") << " "
            << (c.wayland ? c.wayland : "-");
}

} // namespace
