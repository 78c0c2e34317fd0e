/*
 * Writes lines through MivoApiLog and VarnholtLog::Write, then reads the log file back to check
 * trimming, line format, masking of secret values and recovery when the file cannot be opened.
 * Reset makes the next line behave like the first of a process, the one that trims an old log and
 * adds the banner. Lines are also kept in memory, which lets the tests tell a line that was logged
 * from one that reached the disk.
 */
#include "AtomicFile.h"
#include "LinuxPaths.h"
#include "SdkClock.h"
#include "VarnholtLog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class VarnholtLogTest : public ::testing::Test
{
protected:
    void SetUp() override { VarnholtLog::Reset(); }
    void TearDown() override
    {
        VarnholtLog::Reset();
        SdkClock::SetShared(nullptr);
    }

    static std::string LogText()
    {
        std::string text;
        AtomicFile::Read(VarnholtLog::LogPath(), text);
        return text;
    }

    static std::string LastLine()
    {
        std::string text = LogText();
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        // Without any newline rfind gives npos, and npos + 1 wraps to 0, so a text of one line is
        // returned whole.
        return text.substr(text.rfind('\n') + 1);
    }

    // Bytes that differ along the file, so a wrong cut shows.
    static std::string Pattern(size_t size)
    {
        std::string bytes(size, '\0');
        // i * 7 alone would repeat every 26 bytes; i / 251 shifts the letters once every 251
        // bytes, so a cut that is wrong by a multiple of 26 shows too. The bytes are all letters,
        // so there is no newline at which a trimmed log could be shortened further.
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
        return bytes;
    }
};

} // namespace

TEST_F(VarnholtLogTest, AnOversizedLogKeepsItsLastHalfMegabyteAtTheFirstLine)
{
    struct Case
    {
        size_t size;
        bool trimmed;
    };
    // 1048576 bytes is the largest size kept whole; one byte more and only the last kKeptBytes
    // remain.
    for (const Case c : {Case{1048577, true}, Case{1048576, false}, Case{10, false}}) {
        SCOPED_TRACE(c.size);
        // Makes the MivoApiLog call below the first one again, so it meets the old file and has to
        // decide about trimming in every round.
        VarnholtLog::Reset();
        const std::string old = Pattern(c.size);
        ASSERT_TRUE(LinuxPaths::MakeDirs(VarnholtLog::DocumentsDir()));
        ASSERT_TRUE(AtomicFile::Write(VarnholtLog::LogPath(), old));
        MivoApiLog("/src/Share.cpp", 7, "after %s", "start");

        const std::string kept = c.trimmed ? old.substr(c.size - VarnholtLog::kKeptBytes) : old;
        const std::string text = LogText();
        ASSERT_GT(text.size(), kept.size());
        // A plain truth check, so a mismatch does not print hundreds of kilobytes.
        EXPECT_TRUE(text.compare(0, kept.size(), kept) == 0);
        // The banner has to begin exactly where the kept bytes end: nothing lost, nothing in
        // between.
        EXPECT_EQ(kept.size(), text.find("\n\n\n\n\n********** BEGIN LOG ON ", kept.size()));
        EXPECT_NE(std::string::npos, LastLine().find("-MIVOAPI- Share.cpp:7 after start"));
        // access fails when the file is absent, so the trimming must not leave its temporary copy
        // behind.
        EXPECT_NE(0, ::access(VarnholtLog::TempLogPath().c_str(), F_OK));
        // Kept or cut, the log is the user's alone from now on.
        struct stat info{};
        ASSERT_EQ(0, ::stat(VarnholtLog::LogPath().c_str(), &info));
        EXPECT_EQ(0600u, info.st_mode & 0777u);
    }
}

TEST_F(VarnholtLogTest, LinesCarryStampFileAndLine)
{
    // A quarter second is exact in a double and appears as the 250 milliseconds in the pattern
    // below; the date and time are matched by shape alone.
    SdkClock::SetShared(std::make_shared<SdkManualClock>(1.7e9 + 0.25));
    struct Case
    {
        const char* path;
        const char* expectedTail;
    };
    // Without a last path component (trailing slash, empty or null path) the line number is left
    // out along with the file name.
    const Case cases[] = {
        {"/game/sdk/MivoApi.cpp", "-MIVOAPI- MivoApi.cpp:12 count 3"},
        {"/game/sdk/", "-MIVOAPI- count 3"},
        {"", "-MIVOAPI- count 3"},
        {nullptr, "-MIVOAPI- count 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path ? c.path : "(none)");
        MivoApiLog(c.path, 12, "count %d", 3);
        const std::string line = LastLine();
        EXPECT_TRUE(std::regex_match(line, std::regex(R"(\d{4}-\d{2}-\d{2}:\d{2}:\d{2}:\d{2}:250-MIVOAPI- .*)")))
            << line;
        // The last match must start at line length minus tail length, which means that the line
        // ends with the tail.
        EXPECT_EQ(line.size() - std::string(c.expectedTail).size(), line.rfind(c.expectedTail)) << line;
    }
    struct stat info{};
    ASSERT_EQ(0, ::stat(VarnholtLog::LogPath().c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777u);
    // One banner per process, however many lines.
    const std::string text = LogText();
    // First and last match at the same position leave no room for a second banner.
    EXPECT_EQ(text.find("BEGIN LOG ON"), text.rfind("BEGIN LOG ON"));
}

TEST_F(VarnholtLogTest, ALogThatCannotOpenWritesNothingAndTheNextLineTriesAgain)
{
    // A file where the documents folder belongs.
    ASSERT_TRUE(AtomicFile::Write(VarnholtLog::DocumentsDir(), std::string("x")));
    MivoApiLog(__FILE__, __LINE__, "lost");
    // The line is kept in memory even though it could not be written.
    EXPECT_EQ(std::vector<std::string>{"lost"}, VarnholtLog::Lines());
    // Frees the path, so the next line can create the folder and open the log; the lost line is
    // not written later.
    ASSERT_EQ(0, ::unlink(VarnholtLog::DocumentsDir().c_str()));
    MivoApiLog(__FILE__, __LINE__, "kept");
    const std::string text = LogText();
    EXPECT_EQ(std::string::npos, text.find("lost"));
    EXPECT_NE(std::string::npos, text.find("kept"));
}

TEST_F(VarnholtLogTest, SecretValuesNeverReachTheLog)
{
    struct Case
    {
        const char* line;
        const char* written;
    };
    // A value is replaced up to the next separator, closing quote or end of line, and its name
    // stays readable. "monkey" is left alone although it ends in "key", and an empty value gets no
    // stars.
    const Case cases[] = {
        {"open varnholt42://cb#access_token=T0K&expires_in=60", "open varnholt42://cb#access_token=***&expires_in=60"},
        {R"(reply {"access_token" : "T0K","openid":"O"})", R"(reply {"access_token" : "***","openid":"O"})"},
        {"skey=S1 pay_token=P encrytoken=E token_key=K key=V", "skey=*** pay_token=*** encrytoken=*** token_key=*** key=***"},
        {"monkey=1 token=", "monkey=1 token="},
        {"tail access_token=ABC", "tail access_token=***"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        VarnholtLog::Write(c.line);
        EXPECT_EQ(c.written, VarnholtLog::Lines().back());
        // The masked text must be in the file as well as in the memory list.
        EXPECT_NE(std::string::npos, LastLine().find(c.written));
    }
    // The secret arrives as a format argument, so masking has to work on the finished text and not
    // on the format string.
    MivoApiLog(__FILE__, __LINE__, "token=%s", "SECRET");
    EXPECT_EQ(std::string::npos, LogText().find("SECRET"));
}

TEST(MivoApiGetLastPathComponent, CountsAndCopiesTheLastComponent)
{
    struct Case
    {
        const char* path;
        int count;
        std::string copied;
    };
    const Case cases[] = {
        {"/a/b/Thing.cpp", 9, "Thing.cpp"},
        {"/a/b/", 0, ""},
        {"", 0, ""},
        {nullptr, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path ? c.path : "(none)");
        EXPECT_EQ(c.count, MivoApiGetLastPathComponent(c.path));
        // After a count of 0 the test makes no demand on what the copy holds.
        if (c.count > 0)
            EXPECT_EQ(c.copied, MivoApiLastPathComponent());
    }
    // The count is the full length of 70, but the copy stops at 63 characters, so the count must
    // not be taken as the length of the copy.
    const std::string path = "/x/" + std::string(70, 'n');
    EXPECT_EQ(70, MivoApiGetLastPathComponent(path.c_str()));
    EXPECT_EQ(std::string(63, 'n'), MivoApiLastPathComponent());
}
