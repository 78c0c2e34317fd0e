/*
 * Checks how crash keys are merged into a save file made of fixed 76-byte records. The first two
 * tests work on images in memory: WithCrashRecord sets or adds the keys, and MakeRecord fixes the
 * byte layout. The last two go through Save in a temporary user folder, where the id in
 * LastLoginInfo.dat chooses which file under Documents/Log is written. Value reads single records
 * back for the comparisons.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "AtomicFile.h"
#include "TempDir.h"
#include "v3oCrashReportRecord.h"

namespace {

using Record = v3oCrashReportRecord;

// "LastLoginInfo.dat": the id zero-padded to 32 bytes, then the mode.
std::string LastLogin(const std::string& id)
{
    // A longer id is cut to 32 bytes and a shorter one filled with zeros. An id of exactly 32
    // therefore has no terminator in the file, and a reader must stop at the field's width.
    std::string bytes = id.substr(0, 32);
    bytes.resize(32, '\0');
    // The length is given because the literal holds zero bytes: the mode is 1 as a little-endian
    // 32-bit number, making 36 bytes in all.
    bytes += std::string("\1\0\0\0", 4);
    return bytes;
}

// Gives a marker text when the record is absent, so that a missing record is not confused with one
// whose value is empty, as logFile and recordFile are after a crash.
std::string Value(const std::string& image, int32_t type, const std::string& key)
{
    std::string value;
    return Record::FindRecord(image, type, key, value) ? value : "<none>";
}

} // namespace

// Three keys are set: isCrashed, logFile and recordFile. Each count is the whole records given
// plus the keys not yet there with the right type. The earlier crash case holds 3 records, lacks
// only recordFile and so ends with 4.
TEST(CrashReportRecord, SetsTheCrashKeysAndKeepsEveryOtherRecord)
{
    const std::string sound = Record::MakeRecord(Record::kTypeInt, "Sound", "0");
    const std::string flow = Record::MakeRecord(Record::kTypeFloat, "FLOW20261212", "1.500000");
    struct Case
    {
        const char* name;
        std::string image;
        size_t records; // after the crash record is set
    } cases[] = {
        {"empty file", "", 3},
        {"other records only", sound + flow, 5},
        {"earlier crash reset to 0",
         sound + Record::MakeRecord(Record::kTypeInt, "isCrashed", "0") +
             Record::MakeRecord(Record::kTypeText, "logFile", "old.log"),
         4},
        // A float of the same key is another record: the integer is added.
        {"float of the same key", Record::MakeRecord(Record::kTypeFloat, "isCrashed", "0.000000"), 4},
        {"trailing bytes short of a record", sound + std::string(30, 'x'), 4},
    };
    for (const Case& c : cases) {
        const std::string out = Record::WithCrashRecord(c.image);
        // Also shows that a broken tail is dropped: 76 + 30 bytes go in and 4 * 76 = 304 come out,
        // with the new records starting on a record boundary.
        ASSERT_EQ(out.size() % Record::kRecordBytes, 0u) << c.name;
        EXPECT_EQ(out.size() / Record::kRecordBytes, c.records) << c.name;
        EXPECT_EQ(Value(out, Record::kTypeInt, "isCrashed"), "1") << c.name;
        EXPECT_EQ(Value(out, Record::kTypeText, "logFile"), "") << c.name;
        EXPECT_EQ(Value(out, Record::kTypeText, "recordFile"), "") << c.name;
        // Records before the crash keys stay where they were, byte for byte.
        if (c.image.compare(0, sound.size(), sound) == 0) {
            EXPECT_EQ(out.substr(0, sound.size()), sound) << c.name;
        }
    }
    const std::string both = Record::WithCrashRecord(sound + flow);
    EXPECT_EQ(both.substr(Record::kRecordBytes, Record::kRecordBytes), flow);
    // The float record of the same key keeps its old value, since a lookup goes by type and key
    // together.
    EXPECT_EQ(Value(Record::WithCrashRecord(Record::MakeRecord(Record::kTypeFloat, "isCrashed", "0.000000")),
                    Record::kTypeFloat, "isCrashed"),
              "0.000000");
}

// The record is three 32-bit numbers, a key field of 32 bytes from 12 and a value field of 32
// bytes from 44, which ends at 76.
TEST(CrashReportRecord, RecordLayoutIsSeventySixLittleEndianBytes)
{
    const std::string record = Record::MakeRecord(Record::kTypeText, "recordFile", std::string(40, 'r'));
    ASSERT_EQ(record.size(), 76u);
    // Octal escapes: type 3, key length 10 for recordFile, and value length 40. The length is that
    // of the value as given, although fewer characters are stored.
    EXPECT_EQ(record.substr(0, 12), std::string("\3\0\0\0\12\0\0\0\50\0\0\0", 12));
    EXPECT_EQ(record.substr(12, 11), std::string("recordFile\0", 11));
    EXPECT_EQ(record.substr(44, 32), std::string(31, 'r') + '\0'); // cut to 31 characters
}

// An id that is empty, incomplete or would lead out of the folder must give an error text and
// create nothing.
TEST(CrashReportRecord, SaveWritesTheLastPlayersFileOnly)
{
    struct Case
    {
        const char* name;
        const char* lastLogin; // nullptr: no file
        bool saved;
    } cases[] = {
        {"no player logged in yet", nullptr, false},
        {"id leaving the save folder", "../../evil", false},
        {"empty id", "", false},
        {"file too short", "abc", false},
        {"player id", "p1234", true},
        {"id of 32 characters", "0123456789abcdef0123456789abcdef", true},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so a save file from an earlier case cannot hide a wrong
        // result.
        TempDir user;
        if (c.lastLogin != nullptr)
            user.WriteFile("Documents/LastLoginInfo.dat",
                           std::string(c.name) == "file too short" ? "abc" : LastLogin(c.lastLogin));
        std::string error;
        EXPECT_EQ(Record::Save(user.Path(), error), c.saved) << c.name;
        if (!c.saved) {
            EXPECT_FALSE(error.empty()) << c.name;
            struct stat info;
            // A stat that fails means the Log folder itself was not made, which rules out a file
            // under any name in it.
            EXPECT_NE(stat(user.File("Documents/Log").c_str(), &info), 0) << c.name << ": wrote a save file";
            continue;
        }
        std::string image;
        ASSERT_TRUE(AtomicFile::Read(user.File(std::string("Documents/Log/") + c.lastLogin + ".dat"), image)) << c.name;
        EXPECT_EQ(Value(image, Record::kTypeInt, "isCrashed"), "1") << c.name;
    }
}

TEST(CrashReportRecord, SaveUpdatesAnExistingSaveFileInPlace)
{
    TempDir user;
    user.WriteFile("Documents/LastLoginInfo.dat", LastLogin("p77"));
    // The crash record sits between two others, at byte 76, so both neighbours can be checked for
    // having stayed in place.
    const std::string before = Record::MakeRecord(Record::kTypeInt, "Sound", "1") +
                               Record::MakeRecord(Record::kTypeInt, "isCrashed", "0") +
                               Record::MakeRecord(Record::kTypeInt, "Tutorial", "2");
    user.WriteFile("Documents/Log/p77.dat", before);
    std::string error;
    ASSERT_TRUE(Record::Save(user.Path(), error)) << error;
    std::string after;
    ASSERT_TRUE(AtomicFile::Read(user.File("Documents/Log/p77.dat"), after));
    // isCrashed is overwritten where it stands and only the other two keys are added, so 228 bytes
    // become 380.
    ASSERT_EQ(after.size(), before.size() + 2 * Record::kRecordBytes);
    EXPECT_EQ(after.substr(0, 76), before.substr(0, 76));
    EXPECT_EQ(after.substr(152, 76), before.substr(152, 76));
    EXPECT_EQ(Value(after, Record::kTypeInt, "isCrashed"), "1");
    // A second crash leaves the same file.
    ASSERT_TRUE(Record::Save(user.Path(), error)) << error;
    std::string again;
    ASSERT_TRUE(AtomicFile::Read(user.File("Documents/Log/p77.dat"), again));
    // All three keys exist by now, so nothing more is added and the file does not grow with each
    // crash.
    EXPECT_EQ(again, after);
}
