/*
 * Checks that the stored login survives a save and a load, and that damaged bytes on disk read as
 * no login. The Put helpers lay out items by hand, and RecordBytes joins them into a whole record
 * whose open id and token count the caller supplies, so that a test can swap in bad ones. The
 * tests write those bytes to the record's own path and load them; a load returns the stored
 * platform, or 0 for no record.
 */
#include "BridgeFixture.h"

#include "AtomicFile.h"

#include <sys/stat.h>

namespace {
// Lowest byte first: 7200 (0x1C20) becomes 20 1C 00 00.
void PutLength(std::string& out, uint32_t length)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((length >> (8 * i)) & 0xFF);
}

// An integer is laid out like a string, with its length of 4 ahead of the value, so it takes 8
// bytes; -1 ends in four FF bytes.
void PutInt(std::string& out, int32_t value)
{
    PutLength(out, 4);
    PutLength(out, static_cast<uint32_t>(value));
}

void PutString(std::string& out, const std::string& value)
{
    PutLength(out, static_cast<uint32_t>(value.size()));
    out += value;
}

LoginRet SampleRecord()
{
    LoginRet ret;
    ret.platform = kPlatformMivo;
    ret.open_id = "OPENID";
    ret.token = {{kTokenMivoAccess, "access", 0}, {kTokenMivoPay, "pay", 7200}};
    ret.pf = "further";
    return ret;
}

// flag 0, desc "", platform 2, open id, one token, three empty strings.
std::string RecordBytes(const std::string& openIdItem, const std::string& countItem)
{
    std::string out;
    PutInt(out, 0);
    PutString(out, "");
    PutInt(out, kPlatformMivo);
    out += openIdItem;
    out += countItem;
    PutInt(out, kTokenMivoAccess);
    PutString(out, "access");
    PutInt(out, 0);
    PutString(out, "");
    PutString(out, "");
    PutString(out, "");
    return out;
}
} // namespace

using LumoraAuthRecordTest = BridgeFixture;

TEST_F(LumoraAuthRecordTest, SavedRecordReadsBackWithMode0600)
{
    ASSERT_EQ(1, LumoraAuthRecord::SaveLoginRecord(SampleRecord()));
    LoginRet read;
    EXPECT_EQ(kPlatformMivo, LumoraAuthRecord::LoadLoginRecord(read));
    EXPECT_EQ("OPENID", read.open_id);
    ASSERT_EQ(2u, read.token.size());
    EXPECT_EQ("pay", read.token[1].value);
    EXPECT_EQ(7200, read.token[1].expiration);
    EXPECT_EQ("further", read.pf);
    struct stat st
    {
    };
    ASSERT_EQ(0, stat(LumoraAuthRecord::Path().c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
}

TEST_F(LumoraAuthRecordTest, MissingFileIsNoRecord)
{
    LoginRet read;
    EXPECT_EQ(0, LumoraAuthRecord::LoadLoginRecord(read));
}

TEST_F(LumoraAuthRecordTest, DamagedRecordsReadAsNone)
{
    std::string hugeString;
    PutString(hugeString, std::string(LumoraAuthRecord::kMaxStringBytes + 1, 'x'));
    std::string negativeCount;
    PutInt(negativeCount, -1);
    std::string manyTokens;
    PutInt(manyTokens, 1000000);
    std::string goodId;
    PutString(goodId, "id");
    std::string oneToken;
    PutInt(oneToken, 1);
    const std::string sound = RecordBytes(goodId, oneToken);

    struct Case
    {
        const char* name;
        std::string bytes;
    };
    // The 8-byte integer stands where the token count belongs. The first 20 bytes of a sound
    // record are the flag (8), desc (4) and platform (8), so the length 0x7FFFFFFF that follows
    // them is the open id's. Cutting 3 bytes leaves one byte of the last string's length.
    const Case cases[] = {
        {"integer item of 8 bytes", RecordBytes(goodId,
                                                [] {
                                                    std::string s;
                                                    PutLength(s, 8);
                                                    s += std::string(8, '\1');
                                                    return s;
                                                }())},
        {"string over the cap", RecordBytes(hugeString, oneToken)},
        {"negative token count", RecordBytes(goodId, negativeCount)},
        {"token count beyond the bytes", RecordBytes(goodId, manyTokens)},
        {"truncated", sound.substr(0, sound.size() - 3)},
        {"length past the end", sound.substr(0, 20) + std::string("\xff\xff\xff\x7f", 4)},
        {"empty file", ""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(AtomicFile::Write(LumoraAuthRecord::Path(), c.bytes, 0600)) << c.name;
        LoginRet read;
        // Set beforehand to show that a failed load leaves the caller's record alone, even when
        // the damage lies after the open id.
        read.open_id = "kept";
        EXPECT_EQ(0, LumoraAuthRecord::LoadLoginRecord(read)) << c.name;
        EXPECT_EQ("kept", read.open_id) << c.name;
        EXPECT_TRUE(read.token.empty()) << c.name;
    }
    // The undamaged bytes must load, or the cases above might be failing through a mistake in
    // RecordBytes.
    ASSERT_TRUE(AtomicFile::Write(LumoraAuthRecord::Path(), sound, 0600));
    LoginRet read;
    EXPECT_EQ(kPlatformMivo, LumoraAuthRecord::LoadLoginRecord(read));
}

TEST_F(LumoraAuthRecordTest, EmptyStringKeepsFieldAndZeroByteCutsString)
{
    std::string emptyId;
    PutString(emptyId, "");
    std::string cutId;
    // The size is given because building from the bare literal would stop at the zero byte; all
    // five bytes reach the file.
    PutString(cutId, std::string("ab\0cd", 5));
    std::string oneToken;
    PutInt(oneToken, 1);

    ASSERT_TRUE(AtomicFile::Write(LumoraAuthRecord::Path(), RecordBytes(emptyId, oneToken), 0600));
    LoginRet read;
    read.open_id = "before";
    EXPECT_EQ(kPlatformMivo, LumoraAuthRecord::LoadLoginRecord(read));
    EXPECT_EQ("before", read.open_id);

    ASSERT_TRUE(AtomicFile::Write(LumoraAuthRecord::Path(), RecordBytes(cutId, oneToken), 0600));
    EXPECT_EQ(kPlatformMivo, LumoraAuthRecord::LoadLoginRecord(read));
    EXPECT_EQ("ab", read.open_id);
}
