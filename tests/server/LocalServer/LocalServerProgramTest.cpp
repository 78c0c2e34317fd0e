#include "LocalServerFixture.h"

#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace CSProto;

namespace {

// The server program in a child process; its stdout is read for the
// "listening on" line.
class ServerProcess
{
public:
    ~ServerProcess() { Kill(SIGKILL); }

    // Runs the program with args; false when it could not start.
    bool Spawn(const std::vector<std::string>& args)
    {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0)
            return false;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            std::vector<char*> argv;
            std::string bin = LOCAL_SERVER_BIN;
            argv.push_back(bin.data());
            std::vector<std::string> copy = args;
            for (auto& arg : copy)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            execv(bin.c_str(), argv.data());
            _exit(127);
        }
        close(out[1]);
        m_out = out[0];
        return m_pid > 0;
    }

    // The port of the "listening on 127.0.0.1:PORT" line, 0 when the
    // program ended or stayed silent.
    uint16_t WaitListening(int timeoutMs = 10000)
    {
        std::string text;
        char chunk[256];
        for (;;) {
            pollfd fd{m_out, POLLIN, 0};
            if (poll(&fd, 1, timeoutMs) <= 0)
                return 0;
            ssize_t n = read(m_out, chunk, sizeof(chunk));
            if (n <= 0)
                return 0;
            text.append(chunk, size_t(n));
            size_t at = text.find("listening on 127.0.0.1:");
            if (at != std::string::npos && text.find('\n', at) != std::string::npos)
                return uint16_t(std::atoi(text.c_str() + at + std::strlen("listening on 127.0.0.1:")));
        }
    }

    // The exit status, or -1 when it did not end.
    int Wait()
    {
        int status = 0;
        if (m_pid <= 0 || waitpid(m_pid, &status, 0) != m_pid)
            return -1;
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // Sends the signal and returns the exit status.
    int Kill(int signal)
    {
        int status = -1;
        if (m_pid > 0) {
            kill(m_pid, signal);
            status = Wait();
        }
        if (m_out >= 0)
            close(m_out);
        m_out = -1;
        return status;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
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

} // namespace

TEST(LocalServerProgram, SigkillDuringAStreamOfResultsLeavesTheLastAnsweredOne)
{
    TempDir dir;
    std::string state = dir.File("state.db");
    ServerProcess process;
    ASSERT_TRUE(process.Spawn({"--port", "0", "--state", state}));
    uint16_t port = process.WaitListening();
    ASSERT_NE(0, port);

    RawGameClient client;
    ASSERT_TRUE(client.Connect(port));
    ASSERT_TRUE(client.Login("TOKEN"));
    auto body = NewBody(124);
    uint32_t answered = 0;
    for (uint32_t score = 1; score <= 60; ++score) {
        body->stSeasonScoreReq.dwValue4 = score;
        auto reply = client.Call(124, body.get());
        ASSERT_TRUE(reply);
        ASSERT_EQ(0, reply->stBody.stSeasonScoreRes.nResult);
        answered = score;
    }
    // One more on its way when the process dies.
    body->stSeasonScoreReq.dwValue4 = answered + 1;
    client.Send(124, body.get());
    process.Kill(SIGKILL);

    Db db;
    ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(state.c_str(), &db.db, SQLITE_OPEN_READWRITE, nullptr));
    EXPECT_EQ("ok", db.Text("PRAGMA integrity_check"));
    uint32_t last = uint32_t(std::stoul(db.Text("SELECT last_score FROM records WHERE mode = 0")));
    EXPECT_TRUE(last == answered || last == answered + 1) << last;
    struct stat st
    {
    };
    ASSERT_EQ(0, stat(state.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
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
