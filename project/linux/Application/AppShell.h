#pragma once

#include <string>

// The Linux application shell: stands where the phone's application delegate
// and view controller stood. It makes the bundle the working directory,
// opens the window with its GLES 2.0 context at the device class's size,
// starts and initialises the frame driver, and runs the display loop: one
// update and one render per refresh, then the buffer swap. Mouse and finger
// events become touches; focus loss or minimising pauses the driver, regaining
// resumes it, and quitting ends it with done.
class AppShell
{
public:
    struct Options
    {
        int deviceClass = 2;   // 960 x 640 phone
        long frames = -1;      // stop after this many frames; -1 runs until quit
        bool headless = false; // skip SDL's window: EGL pbuffer only
        // --server HOST:PORT: replaces the deployment settings' gameServer.
        std::string serverHost;
        int serverPort = 0;
        // --update-server HOST:PORT: replaces the deployment settings'
        // updateServer (the resource-update server asked before login).
        std::string updateHost;
        int updatePort = 0;
        bool probe = false; // print what a scripted walk needs (WalkProbe)
    };

    // Reads the command line; false with a message in `error` (or the usage
    // text for --help, with `wantsHelp` set).
    static bool ParseOptions(int argc, char** argv, Options& options, std::string& error, bool& wantsHelp);
    static const char* Usage();

    // Runs the game; the process's exit code.
    int Run(const Options& options);

    // The bundle's resource folder, always ending in exactly one '/'.
    static const std::string& AppPath();
    static std::string MakeAppPath(const std::string& bundleDir);
};
