#include "ChildProcess.h"
#include "LocalServerFixture.h"
#include "LoopbackListener.h"
#include "OverlayBundle.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace CSProto;

namespace {

// The server program in a child process; its stdout is read for the
// "listening on" line.
class ServerProcess
{
public:
    // Runs the program with args; false when it could not start.
    bool Spawn(const std::vector<std::string>& args)
    {
        ChildProcess::Options options;
        options.captureOutput = true;
        return m_child.Start(LOCAL_SERVER_BIN, args, options);
    }

    // The port of the "listening on 127.0.0.1:PORT" line, 0 when the
    // program ended or stayed silent.
    uint16_t WaitListening(int timeoutMs = 10000)
    {
        std::string text;
        for (;;) {
            if (!m_child.Read(text, timeoutMs))
                return 0;
            size_t at = text.find("listening on 127.0.0.1:");
            if (at != std::string::npos && text.find('\n', at) != std::string::npos)
                return uint16_t(std::atoi(text.c_str() + at + std::strlen("listening on 127.0.0.1:")));
        }
    }

    // The exit status, or -1 when it did not end.
    int Wait() { return m_child.Wait(); }

    // Sends the signal and returns the exit status.
    int Kill(int signal) { return m_child.Kill(signal); }
    pid_t Pid() const { return m_child.Pid(); }

private:
    ChildProcess m_child;
};

struct Db
{
    sqlite3* db = nullptr;
    ~Db() { sqlite3_close(db); }
    std::string Text(const char* sql)
    {
        sqlite3_stmt* stmt = nullptr;
        std::string value;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
        return value;
    }
};

// The bundle's settings with some values changed, in a file of dir.
std::string SettingsFile(const TempDir& dir, const nlohmann::json& changes)
{
    std::ifstream in(LinuxPaths::Join(LinuxPaths::BundleDir(), LocalServerSettings::BUNDLE_FILE));
    nlohmann::json doc = nlohmann::json::parse(in);
    doc.update(changes);
    dir.WriteFile("local-server.json", doc.dump());
    return dir.File("local-server.json");
}

// Seconds of CPU the process has used, user and system.
double CpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t end = text.rfind(')');
    if (end == std::string::npos)
        return -1;
    // After the name: state, then fields 4 to 13; utime and stime are 14 and 15.
    std::istringstream fields(text.substr(end + 2));
    std::string skip;
    for (int i = 3; i < 14; ++i)
        fields >> skip;
    long long user = 0, system = 0;
    fields >> user >> system;
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

} // namespace

// Results go to the store's thread in a stream of whole games (spend,
// start, result), sent at once so that many wait there when the process
// is killed. Round after round on the same file: every result answered
// before the kill is kept, and the file stays sound.
TEST(LocalServerProgram, SigkillWhileResultsWaitForTheStoreLosesNoAnsweredOne)
{
    TempDir dir;
    const std::string state = dir.File("state.db");
    const std::string settings = SettingsFile(dir, {{"maxHearts", 255}});
    constexpr uint32_t kGames = 30;
    constexpr uint32_t kAnswered = 10;
    uint32_t before = 0; // plays the file held
    for (int round = 0; round < 3; ++round) {
        ServerProcess process;
        ASSERT_TRUE(process.Spawn({"--port", "0", "--state", state, "--settings", settings}));
        uint16_t port = process.WaitListening();
        ASSERT_NE(0, port);
        RawGameClient client;
        ASSERT_TRUE(client.Connect(port));
        ASSERT_TRUE(client.Login("TOKEN"));
        for (uint32_t game = 1; game <= kGames; ++game) {
            client.Send(130, SpendOrder({HeartsSpent(1)}, uint64_t(round) << 32 | game).get());
            client.Send(216);
            client.Send(124, ResultOf(0, game).get());
        }
        uint32_t answered = 0;
        while (answered < kAnswered) {
            auto reply = client.Read();
            ASSERT_TRUE(reply) << "round " << round;
            if (reply->stHead.wCmd != 125)
                continue;
            ASSERT_EQ(0, reply->stBody.stSeasonScoreRes.nResult) << "round " << round;
            ++answered;
        }
        process.Kill(SIGKILL);

        Db db;
        ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(state.c_str(), &db.db, SQLITE_OPEN_READWRITE, nullptr));
        EXPECT_EQ("ok", db.Text("PRAGMA integrity_check")) << "round " << round;
        uint32_t plays = uint32_t(std::stoul(db.Text("SELECT plays FROM records WHERE mode = 0")));
        EXPECT_GE(plays, before + answered) << "round " << round << ": an answered result is lost";
        EXPECT_LE(plays, before + kGames) << "round " << round;
        before = plays;
    }
    struct stat st
    {
    };
    ASSERT_EQ(0, stat(state.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
}

// Out of descriptors, with every connection it holds logged in, the server
// closes each further connection at once through its reserve descriptor
// instead of leaving it in the backlog, and waits without burning CPU; the
// connections it holds are served on, and once descriptors free, logins
// succeed again.
TEST(LocalServerProgram, OutOfDescriptorsItShedsNewConnectionsAndDoesNotSpin)
{
    TempDir dir;
    ServerProcess process;
    ASSERT_TRUE(process.Spawn({"--port", "0", "--state", dir.File("state.db")}));
    uint16_t port = process.WaitListening();
    ASSERT_NE(0, port);
    RawGameClient bystander;
    ASSERT_TRUE(bystander.Connect(port));
    ASSERT_TRUE(bystander.Login("TOKEN-B"));

    rlimit low{64, 64};
    ASSERT_EQ(0, prlimit(process.Pid(), RLIMIT_NOFILE, &low, nullptr));
    // Every connection held has spoken: none of them makes way.
    std::vector<std::unique_ptr<RawGameClient>> held;
    for (int i = 0; i < 100; ++i) {
        auto client = std::make_unique<RawGameClient>();
        client->openId = "PH";
        if (!client->Connect(port) || !client->Login("TOKEN-H"))
            break;
        held.push_back(std::move(client));
    }
    ASSERT_GT(held.size(), 10u);
    ASSERT_LT(held.size(), 100u) << "the descriptors did not run out";
    RawGameClient late;
    ASSERT_TRUE(late.Connect(port));
    EXPECT_FALSE(late.Login("TOKEN-L")) << "past the limit a connection is closed, not answered";
    EXPECT_TRUE(late.WaitClosed(5000)) << "and not left waiting";

    const double cpuBefore = CpuSeconds(process.Pid());
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double cpuAfter = CpuSeconds(process.Pid());
    ASSERT_GE(cpuBefore, 0);
    EXPECT_LT(cpuAfter - cpuBefore, 0.3) << "CPU seconds used in one second of waiting";

    auto beat = bystander.Call(122);
    ASSERT_TRUE(beat);
    EXPECT_EQ(123, beat->stHead.wCmd);

    held.clear();
    bool loggedIn = false;
    for (int attempt = 0; attempt < 50 && !loggedIn; ++attempt) {
        RawGameClient fresh;
        loggedIn = fresh.Connect(port) && fresh.Login("TOKEN-F") != nullptr;
        if (!loggedIn)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(loggedIn) << "descriptors freed: logins succeed again";
    EXPECT_EQ(0, process.Kill(SIGTERM));
}

// Out of descriptors, a connection that has sent nothing since it was
// accepted makes way for a new one, the one that waited longest first: a
// holder of silent connections keeps no other player out, and the server
// does not spin.
TEST(LocalServerProgram, OutOfDescriptorsASilentConnectionMakesWay)
{
    TempDir dir;
    ServerProcess process;
    ASSERT_TRUE(process.Spawn({"--port", "0", "--state", dir.File("state.db")}));
    uint16_t port = process.WaitListening();
    ASSERT_NE(0, port);
    RawGameClient bystander;
    ASSERT_TRUE(bystander.Connect(port));
    ASSERT_TRUE(bystander.Login("TOKEN-B"));

    rlimit low{64, 64};
    ASSERT_EQ(0, prlimit(process.Pid(), RLIMIT_NOFILE, &low, nullptr));
    std::vector<std::unique_ptr<RawGameClient>> silent;
    for (int i = 0; i < 100; ++i) {
        silent.push_back(std::make_unique<RawGameClient>());
        ASSERT_TRUE(silent.back()->Connect(port));
    }
    RawGameClient late;
    late.openId = "PL";
    ASSERT_TRUE(late.Connect(port));
    auto login = late.Login("TOKEN-L");
    ASSERT_TRUE(login) << "a silent holder keeps a player out";
    EXPECT_EQ(0, login->stBody.stAccountLoginRes.nResult);
    EXPECT_TRUE(silent.front()->WaitClosed(5000)) << "the longest silent made way";

    const double cpuBefore = CpuSeconds(process.Pid());
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double cpuAfter = CpuSeconds(process.Pid());
    ASSERT_GE(cpuBefore, 0);
    EXPECT_LT(cpuAfter - cpuBefore, 0.3) << "CPU seconds used in one second of waiting";
    auto beat = bystander.Call(122);
    ASSERT_TRUE(beat);
    EXPECT_EQ(123, beat->stHead.wCmd);
    EXPECT_EQ(0, process.Kill(SIGTERM));
}

TEST(LocalServerProgram, RefusesWhatItCannotUse)
{
    TempDir dir;
    const std::string garbage = "this is not a database, and it must stay as it is\n";
    dir.WriteFile("bad.db", garbage);
    struct Case
    {
        const char* name;
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {"unreadable state file", {"--port", "0", "--state", dir.File("bad.db")}, 1},
        {"port out of range", {"--port", "70000"}, 2},
        {"unknown argument", {"--host", "0.0.0.0"}, 2},
    };
    for (const Case& c : cases) {
        ServerProcess process;
        ASSERT_TRUE(process.Spawn(c.args)) << c.name;
        EXPECT_EQ(0, process.WaitListening()) << c.name;
        EXPECT_EQ(c.status, process.Wait()) << c.name;
    }
    FILE* file = std::fopen(dir.File("bad.db").c_str(), "rb");
    ASSERT_NE(nullptr, file);
    char text[128] = {};
    size_t n = std::fread(text, 1, sizeof(text), file);
    std::fclose(file);
    EXPECT_EQ(garbage, std::string(text, n)) << "left untouched";
}

TEST(LocalServerProgram, StopsOnSigterm)
{
    TempDir dir;
    ServerProcess process;
    ASSERT_TRUE(process.Spawn({"--port", "0", "--state", dir.File("state.db")}));
    ASSERT_NE(0, process.WaitListening());
    EXPECT_EQ(0, process.Kill(SIGTERM));
}

namespace {

// The program's output (standard output and error) until it listens or
// ends, and how it ended when it did.
struct ProgramStart
{
    std::string output;
    uint16_t port = 0; // of the "listening on" line, 0 without one
    int status = -1;   // exit status when it ended, else -1
};

ProgramStart StartProgram(ChildProcess& child, const std::vector<std::string>& args,
                          const std::vector<std::pair<std::string, std::string>>& env)
{
    ProgramStart start;
    ChildProcess::Options options;
    options.captureOutput = true;
    options.captureErrors = true;
    options.env = env;
    if (!child.Start(LOCAL_SERVER_BIN, args, options))
        return start;
    constexpr const char* kListening = "listening on 127.0.0.1:";
    while (child.Read(start.output, 10000)) {
        const size_t at = start.output.find(kListening);
        if (at != std::string::npos && start.output.find('\n', at) != std::string::npos) {
            start.port = uint16_t(std::atoi(start.output.c_str() + at + std::strlen(kListening)));
            return start;
        }
    }
    start.status = child.WaitFor(10000);
    return start;
}

} // namespace

// The deployment's port held by another program: the server listens on a
// free one and says so; a port asked for with --port is kept to, and its
// being taken ends the program with the reason.
TEST(LocalServerProgram, TakenDefaultPortFallsBackToAFreeOneButAGivenPortIsKept)
{
    LoopbackListener other;
    ASSERT_TRUE(other.Open());
    TempDir dir;
    const OverlayBundle bundle(nlohmann::json{{"gameServer", {{"port", other.Port()}}}});
    ASSERT_TRUE(bundle.Ok());
    const std::string settings = SettingsFile(dir, nlohmann::json::object());
    const std::vector<std::pair<std::string, std::string>> env = {{"LUMORA_BUNDLE", bundle.Path()}};
    {
        ChildProcess child;
        const ProgramStart start = StartProgram(child, {"--state", dir.File("state.db"), "--settings", settings}, env);
        ASSERT_NE(0, start.port) << start.output;
        EXPECT_NE(other.Port(), start.port);
        EXPECT_NE(std::string::npos, start.output.find("port " + std::to_string(other.Port()) + " is taken"))
            << start.output;
        RawGameClient client;
        EXPECT_TRUE(client.Connect(start.port));
        EXPECT_EQ(0, child.Kill(SIGTERM));
    }
    {
        ChildProcess child;
        const ProgramStart start = StartProgram(
            child, {"--port", std::to_string(other.Port()), "--state", dir.File("state.db"), "--settings", settings},
            env);
        EXPECT_EQ(0, start.port) << start.output;
        EXPECT_EQ(1, start.status) << start.output;
        EXPECT_NE(std::string::npos, start.output.find(std::strerror(EADDRINUSE))) << start.output;
    }
}

// A user folder the server cannot make its state folder in ends it with
// exit status 1 and the real reason, not a missing file.
TEST(LocalServerProgram, UnusableUserFolderEndsWithTheReason)
{
    struct Case
    {
        const char* name;
        bool readOnly;     // the folder exists without write permission
        const char* cause; // strerror text expected in the message
    };
    const Case cases[] = {
        {"read-only folder", true, std::strerror(EACCES)},
        {"a file where the folder goes", false, std::strerror(ENOTDIR)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.readOnly && geteuid() == 0) {
            std::printf("skipped '%s': permissions do not bind root\n", c.name);
            continue;
        }
        TempDir dir;
        const std::string home = dir.File("home");
        if (c.readOnly)
            ASSERT_EQ(0, mkdir(home.c_str(), 0500));
        else
            dir.WriteFile("home", "not a folder");
        ChildProcess child;
        const ProgramStart start = StartProgram(child, {"--port", "0", "--settings", SettingsFile(dir, nlohmann::json::object())},
                                                {{"LUMORA_HOME", home}});
        chmod(home.c_str(), 0700);
        EXPECT_EQ(0, start.port) << start.output;
        EXPECT_EQ(1, start.status) << start.output;
        EXPECT_NE(std::string::npos, start.output.find(c.cause)) << start.output;
        EXPECT_EQ(std::string::npos, start.output.find(std::strerror(ENOENT))) << start.output;
    }
}

// The scripts that run the server beside the game (tools/local-server.sh)
// tell a server that died during play from one that still runs, and say
// how it ended: the signal that killed it, or the stop it was asked for by
// someone else.
TEST(LocalServerScript, ServerThatDiedDuringPlayIsReported)
{
    // Until the server has ended (reaped, or a zombie not reaped yet).
    const std::string untilGone = "; while kill -0 \"$LOCAL_SERVER_PID\" 2>/dev/null && ! grep -q '^[0-9]* (.*) Z' "
                                  "\"/proc/$LOCAL_SERVER_PID/stat\" 2>/dev/null; do sleep 0.05; done";
    struct Case
    {
        const char* name;
        std::string during; // what happens while "the game" runs
        int status;         // of the script: 0 when the check passed
        const char* told;   // how the death is said; null: not said
    };
    const Case cases[] = {
        {"still running", "true", 0, nullptr},
        {"killed", "kill -KILL \"$LOCAL_SERVER_PID\"" + untilGone, 1, "died during play: killed by signal 9 (SIGKILL)"},
        {"stopped from outside", "kill -TERM \"$LOCAL_SERVER_PID\"" + untilGone, 1,
         "died during play: stopped by SIGTERM, exit status 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string script = std::string("source '") + LUMORA_SOURCE_DIR + "/tools/local-server.sh'\n" +
                                   "start_local_server '" + LOCAL_SERVER_BIN + "' --port 0 --state '" +
                                   dir.File("state.db") + "' --settings '" +
                                   SettingsFile(dir, nlohmann::json::object()) + "' || exit 3\n" + c.during +
                                   "\nstatus=0\nlocal_server_alive || status=1\nstop_local_server\nexit $status\n";
        ChildProcess child;
        ChildProcess::Options options;
        options.captureOutput = true;
        options.captureErrors = true;
        ASSERT_TRUE(child.Start("/bin/bash", {"-c", script}, options));
        std::string output;
        while (child.Read(output, 20000)) {}
        EXPECT_EQ(c.status, child.WaitFor(20000)) << output;
        EXPECT_EQ(c.told != nullptr, output.find("died during play") != std::string::npos) << output;
        if (c.told != nullptr)
            EXPECT_NE(std::string::npos, output.find(c.told)) << output;
    }
}
