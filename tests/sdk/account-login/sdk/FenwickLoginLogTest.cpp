/*
 * Drives FenwickLoginLog directly, with no server, and checks the JSON entries it holds, the
 * report built from them and the file it leaves on disk. An entry is opened with setProcessBegin,
 * filled by setters that act on the current entry, and closed with setProcessEnd. The fixture
 * deletes the stored file around each test, because a new log picks up whatever lies at that path.
 * Times come from the fixture's test clock, so durations are exact.
 */
#include "AtomicFile.h"
#include "FenwickConfFolder.h"
#include "FenwickLoginLog.h"
#include "FenwickTestLoop.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string LogPath()
{
    return FenwickConfFolder::DataSafeFilePathWithName(FenwickLoginLog::kFileName);
}

class FenwickLoginLogTest : public ::testing::Test
{
protected:
    void SetUp() override { unlink(LogPath().c_str()); }
    void TearDown() override { unlink(LogPath().c_str()); }

    // Gives a null value when the file can't be read and a discarded one when it isn't JSON.
    // Neither passes is_array(), so callers catch both cases with one check.
    nlohmann::json Stored() const
    {
        std::string bytes;
        if (!AtomicFile::Read(LogPath(), bytes))
            return nullptr;
        return nlohmann::json::parse(bytes, nullptr, false);
    }

    FenwickTestClock wall;
    SdkRunLoop loop;
    const std::string ping = "ping";
    const std::string login = "login";
};

// The ping runs from 0 to 2 s and the login from 1 to 2.5 s, hence 2000 and 1500 in "used".
TEST_F(FenwickLoginLogTest, EntryBegunDuringAPingWaitsBehindIt)
{
    FenwickLoginLog log("0.0.6.1");
    log.setProcessBegin(ping);
    wall.Advance(1);
    log.setProcessBegin(login);
    log.setUin(12345); // the ping's entry is current: it gets the uin
    wall.Advance(1);
    // Ending the ping makes the waiting login current, so the appid set next lands there. A null
    // type ends whatever entry is current.
    ASSERT_TRUE(log.setProcessEnd(&ping, 0));
    log.setAppid(0x3e9);
    wall.Advance(0.5);
    ASSERT_TRUE(log.setProcessEnd(nullptr, 0));

    nlohmann::json entries = log.loginArray();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]["type"], "ping");
    EXPECT_EQ(entries[0]["used"], "2000");
    EXPECT_EQ(entries[1]["type"], "login");
    EXPECT_EQ(entries[1]["app"], "0x3e9");
    // The login entry's time runs from its own start.
    EXPECT_EQ(entries[1]["used"], "1500");
    EXPECT_EQ(entries[1]["oper"], "Unknown");
}

TEST_F(FenwickLoginLogTest, KeepsTwentyEntriesInAPrivateFile)
{
    {
        // The inner scope destroys this log first, so the checks below rest on the file alone.
        FenwickLoginLog log("1");
        // Uins 0 to 24 go in. With room for 20, the oldest five drop out, leaving 5 first and 24
        // last.
        for (int i = 0; i < 25; ++i) {
            log.setProcessBegin(login);
            log.setUin(uint32_t(i));
            log.setProcessEnd(nullptr, 0);
        }
        EXPECT_EQ(log.loginArray().size(), FenwickLoginLog::kMaxEntries);
    }
    nlohmann::json stored = Stored();
    ASSERT_TRUE(stored.is_array());
    ASSERT_EQ(stored.size(), 20u);
    EXPECT_EQ(stored[0]["uin"], "5");
    EXPECT_EQ(stored[19]["uin"], "24");

    struct stat info;
    ASSERT_EQ(stat(LogPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Replaced whole: no temporary file stays beside it.
    int files = 0;
    // Matches on part of the name, so a leftover with an added prefix or suffix would be counted
    // too.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(LogPath()).parent_path()))
        files += entry.path().filename().string().find(FenwickLoginLog::kFileName) != std::string::npos;
    EXPECT_EQ(files, 1);

    FenwickLoginLog reopened("1");
    EXPECT_EQ(reopened.loginArray(), stored);
}

TEST_F(FenwickLoginLogTest, DamagedFileStartsAnEmptyLog)
{
    // In order: empty, not JSON, JSON but no array, and an array where the number and the string
    // are skipped and one object survives.
    const char* contents[] = {"", "not json", "{\"type\":\"ping\"}", "[1, \"x\", {\"type\":\"login\"}]"};
    size_t expected[] = {0, 0, 0, 1};
    for (size_t i = 0; i < 4; ++i) {
        ASSERT_TRUE(AtomicFile::Write(LogPath(), std::string(contents[i]), 0600));
        FenwickLoginLog log("1");
        EXPECT_EQ(log.loginArray().size(), expected[i]) << contents[i];
    }
}

TEST_F(FenwickLoginLogTest, NetworkStepsCarryWhatTheRecordHas)
{
    FenwickLoginLog log("1");
    log.setProcessBegin(login);
    stNetworkInfo connected;
    connected.wCmd = 0x810;
    connected.wSubCmd = 1;
    connected.wRst = -2001;
    connected.wTry = 1;
    connected.cConn = 1;
    connected.wPort = 443;
    connected.cNetType = 2;
    FenwickCopyText(connected.acHostName, "127.0.0.1");
    FenwickCopyText(connected.acHostIp, "127.0.0.1");
    FenwickCopyText(connected.acErrorStr, "connection lost");
    log.networkInfo(&connected);
    // Sets just the two command numbers. Its step below lacks try, conn, port, ip, net and str,
    // while rst2 and used are written even at zero.
    stNetworkInfo reused;
    reused.wCmd = 0x810;
    reused.wSubCmd = 2;
    log.networkInfo(&reused);
    log.setProcessEnd(nullptr, 1);

    nlohmann::json steps = log.loginArray()[0]["log"];
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0], (nlohmann::json{{"cmd", "0x810"},
                                        {"sub", "0x1"},
                                        {"rst2", "-2001"},
                                        {"used", "0"},
                                        {"try", "1"},
                                        {"conn", "1"},
                                        {"port", "443"},
                                        {"ip", "127.0.0.1"},
                                        {"net", "2"},
                                        {"str", "connection lost"}}));
    EXPECT_EQ(steps[1], (nlohmann::json{{"cmd", "0x810"}, {"sub", "0x2"}, {"rst2", "0"}, {"used", "0"}}));
    // The entry's own rst2 is "0", although its first step failed with -2001; the last step had 0.
    EXPECT_EQ(log.loginArray()[0]["rst2"], "0");
}

TEST_F(FenwickLoginLogTest, AppidListAndKsidTexts)
{
    FenwickLoginLog log("1");
    log.setProcessBegin(login);
    const uint32_t appids[] = {0x10, 0x2a};
    log.setAppidList(appids, 2);
    log.setKsidForReport({1, 2, 3});
    log.setProcessEnd(nullptr, 0);
    EXPECT_EQ(log.loginArray()[0]["applst"], "0x10,0x2a");
    nlohmann::json report = nlohmann::json::parse(*log.jsonLoginString());
    EXPECT_EQ(report["ksid"], "AQID");
    EXPECT_EQ(report["os"], "1");
    EXPECT_EQ(report["sdk_v"], "1");
    EXPECT_EQ(report["app_v"], "1");
}

TEST_F(FenwickLoginLogTest, ReportIsFramedZlibOfTheSnapshot)
{
    FenwickLoginLog log("1");
    EXPECT_FALSE(log.jsonLoginData().has_value()); // nothing ended yet
    log.setProcessBegin(login);
    log.setProcessEnd(nullptr, 0);
    std::optional<std::vector<uint8_t>> data = log.jsonLoginData();
    ASSERT_TRUE(data.has_value());
    ASSERT_GT(data->size(), 4u);
    EXPECT_EQ((*data)[0], 0x00);
    EXPECT_EQ((*data)[1], 0x01);
    // The length is big-endian and leaves out the 4 framing bytes: 0x01 0x2C would mean 300.
    size_t n = (size_t((*data)[2]) << 8) | (*data)[3];
    EXPECT_EQ(n + 4, data->size());
    // uncompress takes the capacity in textLength and overwrites it with the real length, so the
    // text is trimmed afterwards.
    std::string text(4096, '\0');
    uLongf textLength = text.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(&text[0]), &textLength, data->data() + 4, uLong(n)), Z_OK);
    text.resize(textLength);
    EXPECT_EQ(text, *log.jsonLoginString());

    // Confirmed: the sent entries go, a later one stays, and there is no
    // report until another entry ends.
    log.setProcessBegin(login);
    log.clearLoginLog();
    EXPECT_EQ(log.loginArray().size(), 1u);
    EXPECT_FALSE(log.jsonLoginData().has_value());
}

TEST_F(FenwickLoginLogTest, StepsAndEndsNeedAnEntry)
{
    FenwickLoginLog log("1");
    EXPECT_FALSE(log.setProcessStep(nullptr, 2));
    EXPECT_FALSE(log.setProcessEnd(nullptr, 0));
    log.setProcessBegin(ping);
    // A type that doesn't match the current entry is refused and changes nothing, so the ping
    // still accepts the step below.
    EXPECT_FALSE(log.setProcessEnd(&login, 0));
    EXPECT_TRUE(log.setProcessStep(&ping, 2));
    EXPECT_EQ(log.loginArray()[0]["rst1"], "2");
}

} // namespace
