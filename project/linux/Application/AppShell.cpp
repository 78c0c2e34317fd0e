/*
 * Parses the command line and runs the game from start-up to shutdown. Run opens the log, checks
 * the bundle, applies the server overrides, creates the view, installs the hooks and starts the
 * framework, in that order, because later steps rely on earlier ones. Its loop then drains the
 * event queue, updates and renders one frame, presents it and passes the changed rectangles to the
 * record and the screen check. Shutdown takes the framework down before the hooks, and the view
 * before SDL.
 */
#include "AppShell.h"

#include <GLES2/gl2.h>
#include <SDL.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <unistd.h>
#include <vector>

#include "Debug.h"
#include "DeploySettings.h"
#include "DeviceClass.h"
#include "EngineHooks.h"
#include "FrameworkHooks.h"
#include "GLView.h"
#include "LinuxPaths.h"
#include "NP2DSLib.h"
#include "Log.h"
#include "NPSystemInfo.h"
#include "ScreenCheck.h"
#include "SystemFonts.h"
#include "NPGUIScrollable.h"
#include "TouchTranslator.h"
#include "WheelScroll.h"
#include "WalkProbe.h"
#include "v3oFrameWork.h"
#include "v3oImeController.h"

namespace {

// Empty until Run fills it; AppPath hands out a reference to this string.
std::string g_AppPath;

// The process's handler for exceptions nobody caught: the engine is shut
// down through done (which writes the save file) before the process ends.
void HandleUncaughtException()
{
    std::string reason = "uncaught exception";
    // Terminate can also be called with no exception in flight; the pointer is then null and the
    // general reason stays.
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            reason = e.what();
        } catch (...) {}
    }
    Debug::Assert(false, reason.c_str());
    v3oFrameWorkDone();
    // A terminate handler must not return.
    std::abort();
}

// Accepts a whole decimal number that is not negative and leaves out untouched on failure. "12x"
// fails because the parse stops at the x, and a value too large for long fails through errno.
bool ParseCount(const char* text, long& out)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success.
    errno = 0;
    long value = std::strtol(text, &end, 10);
    if (*end != '\0' || errno != 0 || value < 0)
        return false;
    out = value;
    return true;
}

// HOST:PORT with a host that is not empty and a port from 1 to 65535.
bool ParseServer(const char* text, std::string& host, int& port)
{
    if (!text)
        return false;
    std::string value = text;
    // The last colon separates the port, so "[::1]:8080" gives the host "[::1]" and the port 8080.
    size_t colon = value.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    long number = 0;
    if (!ParseCount(value.c_str() + colon + 1, number) || number < 1 || number > 65535)
        return false;
    host = value.substr(0, colon);
    port = int(number);
    return true;
}

// LUMORA_SHOWN_RECORD=FILE: each frame shown, one line of the rectangles
// the window showed (left top right bottom, rows from the top), after the
// frame's number as --probe counts it: what a bare window replays to show
// what the game showed (bench/game_perf.sh). Null when not asked for or
// not writable.
FILE* OpenShownRecord()
{
    const char* path = std::getenv("LUMORA_SHOWN_RECORD");
    if (!path || !*path)
        return nullptr;
    FILE* file = std::fopen(path, "w");
    if (!file)
        std::fprintf(stderr, "lumora: %s: %s: no record of the rectangles shown\n", path, std::strerror(errno));
    return file;
}

// One line per frame; a frame with no rectangles still writes its number. A null file makes this a
// no-op, so the loop can call it without asking.
void RecordShown(FILE* file, long frame, const std::vector<NPRect>& shown)
{
    if (!file)
        return;
    std::fprintf(file, "%ld", frame);
    for (const NPRect& r : shown)
        std::fprintf(file, " %d %d %d %d", r.left, r.top, r.right, r.bottom);
    std::fputc('\n', file);
    // Flushed line by line, because abort need not write out what is still buffered.
    std::fflush(file);
}

// Where the checks below and every warning of the run are written.
constexpr const char* kLogFile = "lumora.log";

// The bundle is the working folder and holds the engine configuration and
// the deployment settings, which the rest of the start-up reads without
// saying why a file is missing.
bool CheckBundle(const std::string& folder, std::string& error)
{
    // Must come first: the two names tested below are relative and resolve against this folder.
    if (chdir(folder.c_str()) != 0) {
        error = folder + ": " + std::strerror(errno);
        return false;
    }
    for (const char* file : {"VOZodeve.npConfig", "Settings/deploy.json"}) {
        if (access(file, R_OK) != 0) {
            // The names are joined without a separator, so the folder has to end in '/', as
            // MakeAppPath leaves it.
            error = folder + file + ": " + std::strerror(errno);
            return false;
        }
    }
    // Loaded directly and not through EnsureLoaded, so that a malformed file ends the start-up
    // with its reason. Success also marks the settings as loaded, and later reads keep this tree.
    if (!DeploySettings::LoadFile(folder + "Settings/deploy.json")) {
        error = DeploySettings::LoadError();
        return false;
    }
    return true;
}

} // namespace

const char* AppShell::Usage()
{
    return "usage: lumora [--device CLASS] [--frames N] [--headless] [--server HOST:PORT] [--probe]\n"
           "              [--update-server HOST:PORT]\n"
           "  --device CLASS  screen of the device class: 1 or phone (480x320),\n"
           "                  2 or phone-retina (960x640, default), 5 or phone-tall (1136x640),\n"
           "                  3 or tablet (1024x768), 4 or tablet-retina (2048x1536)\n"
           "  --frames N      stop after N frames\n"
           "  --headless      draw into an EGL pbuffer without a window\n"
           "  --server HOST:PORT  the game server of this run, in place of the\n"
           "                  deployment settings' gameServer\n"
           "  --probe         print the screens, pages and controls on screen\n"
           "                  (for scripted walks through the game)\n"
           "  --update-server HOST:PORT  the resource-update server of this run, in\n"
           "                  place of the deployment settings' updateServer\n"
           "Without a display, set SDL_VIDEODRIVER=offscreen.\n";
}

// False means that the run should not start, either for help or for a bad option; wantsHelp tells
// the two apart, and error holds the text for both. Options parsed before the failure have already
// been written to options. When an option is repeated, the last one wins.
bool AppShell::ParseOptions(int argc, char** argv, Options& options, std::string& error, bool& wantsHelp)
{
    wantsHelp = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Only a look ahead, null at the last argument. An option that takes a value steps over it
        // with its own ++i, so "--frames --probe" treats "--probe" as the count and fails.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--help" || arg == "-h") {
            wantsHelp = true;
            error = Usage();
            return false;
        } else if (arg == "--device") {
            const DeviceClassInfo* info = ParseDeviceClass(value);
            if (!info) {
                error = std::string("unknown device class: ") + (value ? value : "(none)");
                return false;
            }
            options.deviceClass = info->id;
            ++i;
        } else if (arg == "--frames") {
            if (!ParseCount(value, options.frames)) {
                error = std::string("--frames needs a count: ") + (value ? value : "(none)");
                return false;
            }
            ++i;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--probe") {
            options.probe = true;
        } else if (arg == "--server" || arg == "--update-server") {
            // Both server options share this branch and differ only in the fields they fill.
            const bool game = arg == "--server";
            if (!ParseServer(value, game ? options.serverHost : options.updateHost,
                             game ? options.serverPort : options.updatePort)) {
                error = arg + " needs HOST:PORT: " + (value ? value : "(none)");
                return false;
            }
            ++i;
        } else {
            error = "unknown option: " + arg;
            return false;
        }
    }
    return true;
}

std::string AppShell::MakeAppPath(const std::string& bundleDir)
{
    std::string path = bundleDir;
    // Trailing slashes are reduced to one: "/opt/bundle//" becomes "/opt/bundle/". The size test
    // keeps the root as "/".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path != "/")
        path += '/';
    return path;
}

const std::string& AppShell::AppPath()
{
    return g_AppPath;
}

// Returns 0 after a normal run, 1 when start-up or presenting a frame fails, and
// ScreenCheck::kFailed when the screen check stops the run.
int AppShell::Run(const Options& options)
{
    // Warnings and errors go to the user folder's log as well as to
    // standard error; a folder the game cannot write to ends the run here,
    // before anything else fails for that reason in its own words.
    const std::string userDir = LinuxPaths::UserDir();
    // Cleared so that the message below names a cause from these calls; when neither the log nor
    // errno gives one, EACCES stands in.
    errno = 0;
    const bool userDirMade = LinuxPaths::MakeDirs(userDir);
    std::string logError;
    if (!userDirMade || !Log::SetFile(LinuxPaths::Join(userDir, kLogFile), logError)) {
        std::fprintf(stderr, "lumora: cannot write to the user folder %s: %s\n", userDir.c_str(),
                     !logError.empty() ? logError.c_str() : std::strerror(errno != 0 ? errno : EACCES));
        return 1;
    }
    // Relative resource paths of the whole program resolve against the bundle.
    g_AppPath = MakeAppPath(LinuxPaths::BundleDir());
    std::string bundleError;
    if (!CheckBundle(g_AppPath, bundleError)) {
        Log::Error("the game's bundle cannot be read: %s", bundleError.c_str());
        Log::SetFile("", logError);
        return 1;
    }
    // Applied after CheckBundle, because loading the file replaces the whole tree and would drop
    // them. An empty host means that the option was not given. Other members of gameServer keep
    // the file's values.
    if (!options.serverHost.empty()) {
        DeploySettings::Set("gameServer.host", options.serverHost);
        DeploySettings::Set("gameServer.port", options.serverPort);
    }
    if (!options.updateHost.empty()) {
        DeploySettings::Set("updateServer.host", options.updateHost);
        DeploySettings::Set("updateServer.port", options.updatePort);
    }

    SelectDeviceClass(options.deviceClass);
    GetDeviceType();
    // Fixed for the whole run: the view, the system information and the framework all get this
    // pair, whatever size the window has later.
    const int width = DEVICE_SCREEN_W;
    const int height = DEVICE_SCREEN_H;

    // SDL otherwise makes mouse events out of touches too, and one finger would arrive twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "lumora: SDL: %s\n", SDL_GetError());
        return 1;
    }

    int exitCode = 0;
    {
        // The block ends before the last SDL_Quit, so the view and the objects declared after it
        // are destroyed while SDL is still up.
        GLView view;
        if (!view.Create("Lumora", width, height, options.headless)) {
            std::fprintf(stderr, "lumora: no OpenGL ES 2.0 context: %s\n", view.Error().c_str());
            SDL_Quit();
            return 1;
        }
        NPSystemInfo::SetScreenSize(width, height);
        const GLubyte* renderer = glGetString(GL_RENDERER);
        Debug::Trace("[Shell] %s context on %s, %d x %d", view.IsHeadless() ? "headless EGL" : "SDL",
                     renderer ? reinterpret_cast<const char*>(renderer) : "?", width, height);
        // Installed once the view exists, since the canvas mode depends on whether it keeps its
        // frame, and before the framework starts.
        EngineHooks::Install(EngineHooks::CanvasMode(view.KeepsFrame()));
        FrameworkHooks::Install();
        if (view.KeepsFrame())
            Debug::Trace("[Shell] frames shown by copying what changed to the screen");

        view.SetFramebuffer(width, height);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);

        v3oFrameWorkStart();
        v3oFrameWorkInit(width, height);
        std::string missingFonts;
        SystemFonts::Install(missingFonts);
        // A missing font is only a warning; the run goes on.
        if (!missingFonts.empty())
            std::fprintf(stderr, "lumora: no installed font for the system font %s: text in it stays empty\n",
                         missingFonts.c_str());
        // Set only after the framework has been initialised, because the handler shuts it down.
        std::set_terminate(HandleUncaughtException);

        WalkProbe probe(options.probe ? stdout : nullptr);
        // The callbacks hold the probe by reference, so it is declared before touches and outlives
        // it. The probe is called on both sides of the framework's own touch handling.
        TouchTranslator touches([&probe](uint16_t phase, uint32_t id, int16_t x, int16_t y) {
            probe.BeforeTouch(phase, x, y);
            v3oFrameWorkTouch(phase, id, x, y);
            probe.AfterTouch(phase, x, y);
        });
        touches.SetWheelSink([&probe](int16_t x, int16_t y, int notches) {
            // A turn of the wheel that moves nothing leaves no note.
            if (NPGUIScrollable* moved = ScrollUnderPoint(x, y, notches))
                probe.Note(("wheel " + moved->GetName()).c_str());
        });
        bool running = true;
        bool paused = false;
        // frames counts towards the --frames limit and advances only when there is one; drawn
        // counts all frames from 0 and numbers them for the probe and the record.
        long frames = 0;
        long drawn = 0;
        const char* checkFolder = std::getenv("LUMORA_SCREEN_CHECK_DIR");
        // An empty variable counts as unset and gives the screen-check folder under the user
        // folder.
        ScreenCheck check(ScreenCheck::EveryFromEnvironment(),
                          checkFolder && *checkFolder ? checkFolder : LinuxPaths::Join(userDir, "screen-check"));
        FILE* shownRecord = OpenShownRecord();
        if (check.On() && !NP2DSLib::GetCanvas())
            std::fprintf(stderr, "lumora: screen check: no frame canvas (LUMORA_CANVAS=0): nothing to compare\n");
        while (running) {
            int viewWidth = width, viewHeight = height;
            // Asked again on each pass, so that touches are translated with the view's current
            // size.
            view.GetViewSize(viewWidth, viewHeight);
            touches.SetViewSize(viewWidth, viewHeight);

            SDL_Event event;
            // While paused the display loop is stopped: wait for events only.
            bool have = paused ? SDL_WaitEventTimeout(&event, 100) != 0 : SDL_PollEvent(&event) != 0;
            // The queue is emptied before a frame is drawn, so one frame sees all the input that
            // has arrived.
            while (have) {
                if (event.type == SDL_QUIT) {
                    running = false;
                } else if (event.type == SDL_WINDOWEVENT) {
                    // The keyboard bridge ends an editing session on focus
                    // loss, as the phone's keyboard went away; it never
                    // consumes window events.
                    v3oImeController::sharedInstance()->handleEvent(event);
                    Uint8 what = event.window.event;
                    if (what == SDL_WINDOWEVENT_EXPOSED)
                        view.Exposed();
                    // Losing the focus and being minimised can both be reported for one change;
                    // the flag lets only the first pause the framework, and each resume answers
                    // one pause.
                    if ((what == SDL_WINDOWEVENT_FOCUS_LOST || what == SDL_WINDOWEVENT_MINIMIZED) && !paused) {
                        v3oFrameWorkPause();
                        paused = true;
                        probe.Note("paused");
                    } else if ((what == SDL_WINDOWEVENT_FOCUS_GAINED || what == SDL_WINDOWEVENT_RESTORED) && paused) {
                        v3oFrameWorkResume();
                        paused = false;
                        probe.Note("resumed");
                    }
                } else if (!v3oImeController::sharedInstance()->handleEvent(event)) {
                    // Touches get only the events that the keyboard bridge did not consume.
                    touches.Handle(event);
                }
                have = SDL_PollEvent(&event) != 0;
            }
            // A quit or pause found in the queue takes effect before another frame is drawn. While
            // paused, each pass waits at most 100 ms for an event and comes back here.
            if (!running || paused)
                continue;

            view.SetFramebuffer(width, height);
            // Paired with AfterShown below: the check sees the canvas before the update and again
            // once the frame has been presented.
            check.BeforeFrame(NP2DSLib::GetCanvas());
            Debug::TraceTimeBegin(0, true);
            v3oFrameWorkUpdate();
            v3oFrameWorkRender();
            Debug::TraceTimeEnd("ImpLoop");
            // Read once, after rendering, so that presenting, recording and checking all work from
            // the same rectangles.
            const std::vector<NPRect> shown = NP2DSLib::WindowChanged();
            // A failed present does not stop the loop; it only makes the exit code 1, which a
            // failed screen check below can still replace.
            if (!view.PresentFramebuffer(shown))
                exitCode = 1;
            RecordShown(shownRecord, drawn, shown);
            if (!check.AfterShown(view, NP2DSLib::GetCanvas(), shown)) {
                std::fprintf(stderr, "lumora: screen check: %s\n", check.Error().c_str());
                exitCode = ScreenCheck::kFailed;
                running = false;
            }
            probe.Frame(drawn++);
            // With --frames 3, the frames numbered 0, 1 and 2 are drawn, and the third raises the
            // count to 3 and ends the loop. A negative value means no limit.
            if (options.frames >= 0 && ++frames >= options.frames)
                running = false;
        }
        if (check.On())
            std::fprintf(stderr, "lumora: screen check: %ld frames compared with the frame drawn whole\n",
                         check.Compared());
        if (shownRecord)
            std::fclose(shownRecord);
        v3oFrameWorkDone();
        // Restores the default handler after the framework is down, so that a late exception does
        // not shut it down a second time.
        std::set_terminate(nullptr);
        // The hooks go in the reverse order of their installation, after the framework has
        // finished with them.
        FrameworkHooks::Uninstall();
        EngineHooks::Uninstall();
    }
    SDL_Quit();
    return exitCode;
}
