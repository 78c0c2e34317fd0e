#include "GLView.h"

#include <GLES2/gl2.h>
#include <SDL.h>
#include <cerrno>
#include <csignal>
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

#include "NPRect.h"

// Xlib last: its macros (None, Bool, Status) would rename what the headers
// above declare.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// A virtual X display of the test's own (Xvfb on the first free display
// number, which it tells through a pipe), gone with the object.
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
                   static_cast<char*>(nullptr));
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

} // namespace
