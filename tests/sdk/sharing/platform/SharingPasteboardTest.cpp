/*
 * Checks pasteboards that are kept on disk as a folder for each name and a file for each content
 * type. Handles are opened by name, so two handles on one name share their content, even between
 * processes. Names and types are encoded before they become part of a path. As the content
 * outlasts a test, the fixture removes the named pasteboards before and after each case.
 */
#include "LinuxPaths.h"
#include "SharingPasteboard.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class SharingPasteboardTest : public ::testing::Test
{
protected:
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    // Covers the names used by the cases below. A case that uses a new name has to add it here, or
    // its content is still there on the next run.
    static void Clean()
    {
        for (const char* name : {"tessel_data", ".", "..", "../escape", "a/b", "general"})
            SharingPasteboard::removePasteboardWithName(name);
    }
    static unsigned Mode(const std::string& path)
    {
        struct stat st
        {
        };
        EXPECT_EQ(0, ::stat(path.c_str(), &st)) << path;
        // Drops the file type bits of st_mode, so folders and files can be compared with plain
        // permission numbers.
        return st.st_mode & 0777;
    }
};

} // namespace

TEST_F(SharingPasteboardTest, MissingIsNotCreatedUnlessAsked)
{
    EXPECT_FALSE(SharingPasteboard::pasteboardWithName("tessel_data", false));
    // An empty name is refused even when creation is asked for.
    EXPECT_FALSE(SharingPasteboard::pasteboardWithName("", true));
    auto board = SharingPasteboard::pasteboardWithName("tessel_data", true);
    ASSERT_TRUE(board);
    EXPECT_FALSE(board->dataForPasteboardType("content"));
    EXPECT_TRUE(SharingPasteboard::pasteboardWithName("tessel_data", false));
}

TEST_F(SharingPasteboardTest, ContentIsSharedByNameAndPrivate)
{
    auto writer = SharingPasteboard::pasteboardWithName("tessel_data", true);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->setData(SharingBytes{1, 2, 3}, "content"));
    auto reader = SharingPasteboard::pasteboardWithName("tessel_data", false);
    ASSERT_TRUE(reader);
    EXPECT_EQ((SharingBytes{1, 2, 3}), reader->dataForPasteboardType("content").value_or(SharingBytes{}));
    // Emptying writes zero bytes; the type is then present and empty.
    ASSERT_TRUE(writer->setData(SharingBytes{}, "content"));
    // The reader was opened before this second write and sees it all the same, so a handle must
    // not keep its own copy of the content.
    auto emptied = reader->dataForPasteboardType("content");
    ASSERT_TRUE(emptied);
    EXPECT_TRUE(emptied->empty());

    const std::string folder = LinuxPaths::Join(SharingPasteboard::RootFolder(), "tessel_data");
    // Group and others get no permission bits on the folder or the file.
    EXPECT_EQ(0700u, Mode(folder));
    EXPECT_EQ(0600u, Mode(LinuxPaths::Join(folder, "content")));
}

TEST_F(SharingPasteboardTest, NamesNeverLeaveTheirFolder)
{
    // In these names a dot becomes %2E and a slash %2F, so ".." turns into the ordinary folder
    // name %2E%2E and cannot lead out of the root.
    struct Case
    {
        const char* name;
        const char* folder;
    } cases[] = {{".", "%2E"}, {"..", "%2E%2E"}, {"../escape", "%2E%2E%2Fescape"}, {"a/b", "a%2Fb"}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.folder, SharingPasteboard::EncodeName(c.name));
        auto board = SharingPasteboard::pasteboardWithName(c.name, true);
        ASSERT_TRUE(board) << c.name;
        // The content type is encoded in the same way, otherwise this one would be written beside
        // the pasteboard's folder.
        ASSERT_TRUE(board->setData(SharingBytes{9}, "../content")) << c.name;
        const std::string folder = LinuxPaths::Join(SharingPasteboard::RootFolder(), c.folder);
        EXPECT_EQ(0700u, Mode(folder)) << c.name;
        EXPECT_EQ(0600u, Mode(LinuxPaths::Join(folder, "%2E%2E%2Fcontent"))) << c.name;
    }
    struct stat st
    {
    };
    EXPECT_NE(0, ::stat(LinuxPaths::Join(LinuxPaths::UserDir(), "escape").c_str(), &st));
}

TEST_F(SharingPasteboardTest, GeneralIsNotTheNamedPasteboardGeneral)
{
    auto named = SharingPasteboard::pasteboardWithName("general", true);
    ASSERT_TRUE(named);
    ASSERT_TRUE(named->setData(SharingBytes{1}, "content"));
    // The general pasteboard is written second. If both used one folder, the named one would now
    // read 2 instead of 1.
    SharingPasteboard general = SharingPasteboard::generalPasteboard();
    ASSERT_TRUE(general.setData(SharingBytes{2}, "content"));
    EXPECT_EQ((SharingBytes{1}), named->dataForPasteboardType("content").value_or(SharingBytes{}));
}

TEST_F(SharingPasteboardTest, RemovedPasteboardIsGone)
{
    auto board = SharingPasteboard::pasteboardWithName("tessel_data", true);
    ASSERT_TRUE(board && board->setData(SharingBytes{1}, "content"));
    SharingPasteboard::removePasteboardWithName("tessel_data");
    EXPECT_FALSE(SharingPasteboard::pasteboardWithName("tessel_data", false));
    // A handle opened before the removal finds nothing either.
    EXPECT_FALSE(board->dataForPasteboardType("content"));
}

TEST_F(SharingPasteboardTest, UpdatesFromTwoProcessesLoseNothing)
{
    auto board = SharingPasteboard::pasteboardWithName("tessel_data", true);
    ASSERT_TRUE(board);
    constexpr int kRounds = 100;
    // Reads a decimal number and returns it plus one. Absent or empty content counts as 0, so the
    // first update writes 1.
    auto increment = [](const std::optional<SharingBytes>& content) -> std::optional<SharingBytes> {
        const std::string text = content ? std::string(content->begin(), content->end()) : "0";
        const std::string next = std::to_string(std::stoi(text.empty() ? "0" : text) + 1);
        return SharingBytes(next.begin(), next.end());
    };
    std::vector<pid_t> children;
    for (int child = 0; child < 2; ++child) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child leaves through _exit, so it neither runs the remaining tests nor repeats the
        // parent's exit handlers and buffered output. Its result travels in the exit status, which
        // the parent checks below.
        if (pid == 0) {
            auto mine = SharingPasteboard::pasteboardWithName("tessel_data", false);
            bool ok = mine.has_value();
            for (int i = 0; ok && i < kRounds; ++i)
                ok = mine->updateData("content", increment);
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const auto content = board->dataForPasteboardType("content");
    ASSERT_TRUE(content);
    // If reading and writing were not one step, both processes could read 7 and both write 8, and
    // the total would fall short of 200.
    EXPECT_EQ(std::to_string(2 * kRounds), std::string(content->begin(), content->end()));
}
