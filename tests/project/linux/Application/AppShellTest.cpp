/*
 * Checks the shell's command line at two levels. Parse calls the option parser inside the test
 * process and looks at the filled Options and the error text. RunGame starts the built executable
 * as a child and looks only at its exit status. The test of the shown record drives ChildProcess
 * itself, because it must read the child's output and the record file before the child ends.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AppShell.h"
#include "ChildProcess.h"
#include "TempDir.h"

namespace {

// Passes args to the parser in the shape main receives them. args is a copy because argv needs
// writable characters, and the pointers in argv are good only until this function returns. The
// help flag is dropped, so callers see just the return value, the options and the error.
bool Parse(std::vector<std::string> args, AppShell::Options& options, std::string& error)
{
    // The program name must go in before the pointers are collected, since an insertion can move
    // the strings. With "--frames" and "300" the parser then gets an argc of 3.
    args.insert(args.begin(), "lumora");
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    // The closing null is what main also gets; it is not counted, as argc comes from args.
    argv.push_back(nullptr);
    bool help = false;
    return AppShell::ParseOptions(static_cast<int>(args.size()), argv.data(), options, error, help);
}

// Runs the game executable with the test's environment; its exit status.
// A run that opens its GL context goes without LeakSanitizer: the software
// driver keeps a few blocks when it is unloaded.
int RunGame(const std::vector<std::string>& args, bool opensGL = true)
{
    ChildProcess::Options options;
    options.leakCheck = !opensGL;
    ChildProcess game;
    // No test here expects -1, so a child that cannot be started fails its test.
    return game.Start(LUMORA_EXECUTABLE, args, options) ? game.Wait() : -1;
}

} // namespace

TEST(AppShellOptions, ReadsDeviceFramesAndHeadless)
{
    AppShell::Options options;
    std::string error;
    ASSERT_TRUE(Parse({"--device", "phone-tall", "--frames", "300", "--headless"}, options, error)) << error;
    EXPECT_EQ(options.deviceClass, 5);
    EXPECT_EQ(options.frames, 300);
    EXPECT_TRUE(options.headless);

    // A fresh object, so that the values checked are defaults and not what the parse above stored.
    AppShell::Options defaults;
    ASSERT_TRUE(Parse({}, defaults, error));
    EXPECT_EQ(defaults.deviceClass, 2);
    EXPECT_EQ(defaults.frames, -1);
}

TEST(AppShellOptions, RefusesBadArguments)
{
    // The rows cover a missing value, an unknown class, a negative count, digits followed by a
    // letter, a number too long for 64 bits and an unknown option.
    const std::vector<std::vector<std::string>> rows = {
        {"--device"},       {"--device", "7"},   {"--frames"},
        {"--frames", "-3"}, {"--frames", "12x"}, {"--frames", "99999999999999999999999"},
        {"--fullscreen"},
    };
    for (const auto& row : rows) {
        AppShell::Options options;
        std::string error;
        EXPECT_FALSE(Parse(row, options, error)) << row[0];
        EXPECT_FALSE(error.empty());
    }
}

TEST(AppShellOptions, ServerOptionsTakeHostAndPort)
{
    // Pointers to members let one loop body check both options, each against its own pair of
    // fields.
    struct Option
    {
        const char* name;
        std::string AppShell::Options::*host;
        int AppShell::Options::*port;
    };
    const Option options[] = {
        {"--server", &AppShell::Options::serverHost, &AppShell::Options::serverPort},
        {"--update-server", &AppShell::Options::updateHost, &AppShell::Options::updatePort},
    };
    for (const Option& option : options) {
        AppShell::Options parsed;
        std::string error;
        ASSERT_TRUE(Parse({option.name, "127.0.0.1:17120"}, parsed, error)) << error;
        EXPECT_EQ("127.0.0.1", parsed.*option.host);
        EXPECT_EQ(17120, parsed.*option.port);
        // The conditional picks the port of the other server: after --server it reads updatePort,
        // which must still be 0.
        EXPECT_EQ(0, (option.port == &AppShell::Options::serverPort ? parsed.updatePort : parsed.serverPort))
            << option.name << " sets its own server only";

        // Both parts are required and the port must be a whole number from 1 to 65535, so 0 and
        // 65536 sit just outside the range.
        const std::vector<std::string> bad = {"", "127.0.0.1", ":80", "host:0", "host:65536", "host:8x", "host:"};
        for (const std::string& value : bad) {
            AppShell::Options refused;
            EXPECT_FALSE(Parse({option.name, value}, refused, error)) << option.name << " " << value;
            EXPECT_FALSE(error.empty()) << value;
        }
        EXPECT_FALSE(Parse({option.name}, parsed, error));
    }
}

TEST(AppShell, AppPathEndsInExactlyOneSlash)
{
    EXPECT_EQ(AppShell::MakeAppPath("/opt/lumora/bundle"), "/opt/lumora/bundle/");
    EXPECT_EQ(AppShell::MakeAppPath("/opt/lumora/bundle/"), "/opt/lumora/bundle/");
    // Surplus slashes shrink to one, while the root, which is only a slash, must become neither
    // empty nor doubled.
    EXPECT_EQ(AppShell::MakeAppPath("/opt/lumora/bundle//"), "/opt/lumora/bundle/");
    EXPECT_EQ(AppShell::MakeAppPath("/"), "/");
}

TEST(AppShellSmoke, RunsHeadlessForThreeHundredFrames)
{
    // The frame limit lets the child end by itself, and RunGame waits for that end.
    EXPECT_EQ(RunGame({"--frames", "300"}), 0);
}

TEST(AppShellSmoke, RunsTheSmallPhoneOnTheEGLFallback)
{
    EXPECT_EQ(RunGame({"--frames", "30", "--headless", "--device", "phone"}), 0);
}

// LUMORA_SHOWN_RECORD: a reader of the record while the game runs (the
// benchmark's replay, which stops the game by a signal) finds a line for
// every frame the game has shown, from frame 0 and in order.
TEST(AppShellSmoke, ShownRecordHoldsEveryFrameShownWhileTheGameRuns)
{
    TempDir folder;
    const std::string record = folder.File("shown.record");
    ChildProcess::Options options;
    options.leakCheck = false;
    options.captureOutput = true;
    options.env = {{"LUMORA_SHOWN_RECORD", record}};
    ChildProcess game;
    // The limit is far above the 31 frames checked, so that the game is still running when the
    // record is read.
    ASSERT_TRUE(game.Start(LUMORA_EXECUTABLE, {"--probe", "--frames", "100000"}, options));
    // The probe counts frame 30 after the shell recorded it.
    const std::string counted = "probe: frames 30\n";
    std::string output;
    // Ends on the awaited line or when Read gives up; the assertion after it tells the two apart.
    // The newline in the awaited text keeps a count such as 300 from matching.
    while (output.find(counted) == std::string::npos && game.Read(output, 20000)) {
    }
    ASSERT_NE(output.find(counted), std::string::npos) << output;

    std::ifstream in(record);
    ASSERT_TRUE(in) << record;
    std::vector<long> frames;
    std::string line;
    // Frame 31 and later may be on their way.
    while (frames.size() < 31 && std::getline(in, line)) {
        std::istringstream fields(line);
        // Only the first field of a line counts. An empty line leaves -1 here, which matches no
        // index below.
        long frame = -1;
        fields >> frame;
        frames.push_back(frame);
    }
    ASSERT_EQ(frames.size(), 31u) << "frames 0 to 30 were shown";
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(frames[i], static_cast<long>(i)) << "line " << i;
    // SIGKILL cannot be caught, so every check on the record has to come before it.
    game.Kill(SIGKILL);
}

TEST(AppShellSmoke, BadOptionsEndWithUsageError)
{
    // These runs are expected to end before a GL context is opened, so the leak check stays on.
    EXPECT_EQ(RunGame({"--device", "9"}, false), 2);
    EXPECT_EQ(RunGame({"--help"}, false), 0);
    EXPECT_EQ(RunGame({"--server", "nowhere"}, false), 2);
}
