/*
 * Checks AtomicFile against a real folder: a write replaces the whole file, a failed write keeps
 * the old contents, and neither leaves a second file beside it. Faults are injected through the
 * write function that AtomicFile::Write takes as its last argument. The one used here,
 * ScriptedWrite, takes its answers from globals, so a case must set g_script, g_next and
 * g_repeatLast before the call it wants to steer.
 */
#include "AtomicFile.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <unistd.h>
#include <vector>

TEST(AtomicFile, WriteReplacesWholeFileWithMode)
{
    TempDir dir;
    std::string path = dir.File("secret.dat");
    ASSERT_TRUE(AtomicFile::Write(path, std::string("first version"), 0600));
    // The second text is the shorter one: written over the old bytes without cutting the file, it
    // would read back as "twost version".
    ASSERT_TRUE(AtomicFile::Write(path, std::string("two"), 0600));
    std::string back;
    ASSERT_TRUE(AtomicFile::Read(path, back));
    EXPECT_EQ(back, "two");
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // No temporary file is left behind.
    int files = 0;
    for (auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST(AtomicFile, WriteIntoMissingFolderFailsAndReadRespectsCap)
{
    TempDir dir;
    EXPECT_FALSE(AtomicFile::Write(dir.File("no/such/file"), std::string("x")));
    dir.WriteFile("big", std::string(100, 'a'));
    std::string out;
    // The file holds 100 bytes, and the cap is inclusive: 99 refuses it, 100 lets it through.
    EXPECT_FALSE(AtomicFile::Read(dir.File("big"), out, 99));
    EXPECT_TRUE(AtomicFile::Read(dir.File("big"), out, 100));
    EXPECT_FALSE(AtomicFile::Read(dir.File("missing"), out));
}

namespace {

// One answer of the scripted write: write at most `limit` bytes, or fail
// with `error` when limit is negative.
struct WriteStep
{
    int limit;
    int error;
};

std::vector<WriteStep> g_script;
size_t g_next = 0;
bool g_repeatLast = false;

ssize_t ScriptedWrite(int fd, const void* data, size_t size)
{
    // A script that is used up hands over to the real write. With g_repeatLast its last step
    // answers every later call instead, which needs a script of at least one step.
    if (g_next >= g_script.size() && !g_repeatLast)
        return ::write(fd, data, size);
    const WriteStep step = g_script[g_next < g_script.size() ? g_next : g_script.size() - 1];
    ++g_next;
    if (step.limit < 0) {
        errno = step.error;
        return -1;
    }
    // A limit of 0 asks for no bytes and so answers 0 without an error.
    return ::write(fd, data, std::min(size, static_cast<size_t>(step.limit)));
}

int CountFiles(const std::string& dir)
{
    int files = 0;
    for (auto& entry : std::filesystem::directory_iterator(dir)) {
        (void)entry;
        ++files;
    }
    return files;
}

} // namespace

TEST(AtomicFile, ShortAndInterruptedWritesAreRetriedAndFaultsKeepTheOldFile)
{
    struct Case
    {
        const char* name;
        std::vector<WriteStep> script;
        // An EINTR that repeats never lets a byte through, so Write has to give up by itself or
        // that case would hang.
        bool repeatLast;
        bool written;
    } cases[] = {
        {"one byte a call", {{1, 0}}, true, true},
        {"short then interrupted then rest", {{3, 0}, {-1, EINTR}, {-1, EINTR}, {5, 0}}, false, true},
        {"interrupted before anything", {{-1, EINTR}}, false, true},
        {"interrupted for ever", {{-1, EINTR}}, true, false},
        {"disk full after a short write", {{4, 0}, {-1, ENOSPC}}, false, false},
        {"nothing written without an error", {{2, 0}, {0, 0}}, false, false},
    };
    // These are 39 bytes: the second case writes 3, is interrupted twice, writes 5, and the other
    // 31 go through once the script is used up.
    const std::string fresh = "the new contents, longer than one write";
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.File("save.dat");
        ASSERT_TRUE(AtomicFile::Write(path, std::string("old contents")));
        g_script = c.script;
        g_next = 0;
        g_repeatLast = c.repeatLast;
        EXPECT_EQ(AtomicFile::Write(path, fresh.data(), fresh.size(), 0600, ScriptedWrite), c.written) << c.name;
        g_script.clear();
        std::string back;
        ASSERT_TRUE(AtomicFile::Read(path, back)) << c.name;
        EXPECT_EQ(back, c.written ? fresh : std::string("old contents")) << c.name;
        EXPECT_EQ(CountFiles(dir.Path()), 1) << c.name << ": a temporary file was left behind";
    }
}

TEST(AtomicFile, WriteRefusesMissingWriterOrData)
{
    TempDir dir;
    EXPECT_FALSE(AtomicFile::Write(dir.File("a"), "x", 1, 0644, nullptr));
    EXPECT_FALSE(AtomicFile::Write(dir.File("b"), nullptr, 4, 0644));
    // Null data is accepted with size 0 and makes an empty file, the one file counted below; the
    // two refused writes leave nothing.
    EXPECT_TRUE(AtomicFile::Write(dir.File("empty"), nullptr, 0, 0644));
    EXPECT_EQ(CountFiles(dir.Path()), 1);
}
