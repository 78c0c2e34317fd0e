/*
 * Runs the login record tool as a child process and checks its exit status and the record file it
 * leaves behind. RunTool feeds the token through standard input while the open id goes in as an
 * argument. The tests then read the result through LumoraAuthRecord. All runs share one record
 * path, so each test deletes the record before it starts the tool.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "ChildProcess.h"
#include "LinuxPaths.h"
#include "LumoraAuthRecord.h"
#include "LumoraPlatformObserver.h"
#include "TempDir.h"

namespace {

// Runs the tool with args and input on its standard input, in the test's
// user folder; its exit status.
int RunTool(const std::vector<std::string>& args, const std::string& input)
{
    TempDir dir;
    dir.WriteFile("input", input);
    // The child's standard input is the file: the spawn inherits it.
    const int saved = dup(STDIN_FILENO);
    // Close-on-exec keeps this descriptor out of the child. The copy dup2 makes on standard input
    // doesn't carry the flag, so that one is inherited.
    const int in = open(dir.File("input").c_str(), O_RDONLY | O_CLOEXEC);
    if (saved < 0 || in < 0 || dup2(in, STDIN_FILENO) < 0)
        return -1;
    close(in);
    ChildProcess tool;
    const bool started = tool.Start(LOGINRECORD_TOOL, args);
    // Put back as soon as the child has its own copy, before waiting, so the test process gets its
    // standard input again even when the start failed.
    dup2(saved, STDIN_FILENO);
    close(saved);
    // -1 can't be mistaken for the statuses the tests expect, 0 and 2.
    return started ? tool.Wait() : -1;
}

} // namespace

TEST(LoginRecordTool, WritesAMessagingLoginTheBridgeReads)
{
    LumoraAuthRecord::DeleteLoginRecord();
    ASSERT_EQ(0, RunTool({"player-7"}, "token-7\n"));
    LoginRet record;
    ASSERT_EQ(kPlatformMivo, LumoraAuthRecord::LoadLoginRecord(record));
    EXPECT_EQ(kFlagSuccess, record.flag);
    EXPECT_EQ("player-7", record.open_id);
    ASSERT_EQ(1u, record.token.size());
    EXPECT_EQ(kTokenMivoAccess, record.token[0].type);
    EXPECT_EQ("token-7", record.token[0].value);
    struct stat st
    {
    };
    ASSERT_EQ(0, stat(LumoraAuthRecord::Path().c_str(), &st));
    // Read and write for the owner, nothing for group and others.
    EXPECT_EQ(0600u, st.st_mode & 0777) << "the record holds a token";
    LumoraAuthRecord::DeleteLoginRecord();
}

TEST(LoginRecordTool, RefusesBadUseAndWritesNothing)
{
    const struct
    {
        const char* name;
        std::vector<std::string> args;
        std::string input;
    } cases[] = {
        {"no open id", {}, "token\n"},
        {"two open ids", {"a", "b"}, "token\n"},
        {"empty open id", {""}, "token\n"},
        {"open id with a space", {"a b"}, "token\n"},
        {"no token", {"player"}, ""},
        {"empty token line", {"player"}, "\ntoken\n"},
        {"token with a space", {"player"}, "to ken\n"},
        {"token too long", {"player"}, std::string(LumoraAuthRecord::kMaxStringBytes + 1, 't') + "\n"},
    };
    for (const auto& c : cases) {
        // Without this, a record left from an earlier run would look like one written by the
        // refused call.
        LumoraAuthRecord::DeleteLoginRecord();
        EXPECT_EQ(2, RunTool(c.args, c.input)) << c.name;
        EXPECT_NE(0, access(LumoraAuthRecord::Path().c_str(), F_OK)) << c.name;
    }
}
