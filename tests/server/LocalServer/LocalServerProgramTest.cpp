#include "ChildProcess.h"
#include "LocalServerFixture.h"

#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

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
