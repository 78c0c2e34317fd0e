/*
 * Checks that font tables are assembled into one font file and taken apart again. The file is a
 * 12-byte header, a 16-byte record for each table and then the table bodies, each padded to a
 * multiple of four. Numbers in it are big-endian, so the tests read them with U32 and U16 and
 * build table names with Tag.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SystemFont.h"

namespace {

// Each char goes through uint8_t first: where char is signed, 0x80 would otherwise widen to
// 0xFFFFFF80 and spoil the higher bytes. The caller makes sure that four bytes follow the
// position.
uint32_t U32(const std::string& s, size_t at)
{
    return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) |
           (uint32_t(uint8_t(s[at + 2])) << 8) | uint32_t(uint8_t(s[at + 3]));
}
uint32_t U16(const std::string& s, size_t at)
{
    return (uint32_t(uint8_t(s[at])) << 8) | uint32_t(uint8_t(s[at + 1]));
}

// Takes exactly four characters and the terminator, so a shorter name needs its space written out,
// as in "CFF ". For example, "head" becomes 0x68656164.
constexpr uint32_t Tag(const char (&t)[5])
{
    return (uint32_t(uint8_t(t[0])) << 24) | (uint32_t(uint8_t(t[1])) << 16) | (uint32_t(uint8_t(t[2])) << 8) |
           uint32_t(uint8_t(t[3]));
}

} // namespace

TEST(SystemFont, TrueTypeTablesGiveVersionOneAndTheDirectoryFields)
{
    std::vector<SystemFont::Table> tables = {
        {Tag("head"), std::string("\x00\x01\x02\x03\x04", 5)},
        {Tag("glyf"), std::string("\x10\x20\x30\x40", 4)},
        {Tag("cmap"), std::string("")},
    };
    std::string font = SystemFont::FontDataForTables(tables);
    // Three records take 48 bytes after the header; without them the reads below would run outside
    // the string.
    ASSERT_GE(font.size(), 12u + 48u);
    EXPECT_EQ(U32(font, 0), 0x00010000u);
    EXPECT_EQ(U16(font, 4), 3u);   // tables
    EXPECT_EQ(U16(font, 6), 32u);  // 2 * 16
    EXPECT_EQ(U16(font, 8), 1u);   // log2(2)
    EXPECT_EQ(U16(font, 10), 16u); // 3 * 16 - 32

    // Records in the given order, offsets past the directory, padded bodies.
    EXPECT_EQ(U32(font, 12), Tag("head"));
    // The checksum is the sum of the body's big-endian words, the last filled with zeros: 00 01 02
    // 03 and 04 00 00 00.
    EXPECT_EQ(U32(font, 12 + 4), 0x00010203u + 0x04000000u);
    // Bodies begin at 12 + 3 * 16 = 60. The first takes 5 bytes, padded to 8, so the next starts
    // at 68 and the empty third at 72, which is also the end of the file. The recorded length
    // stays the unpadded 5.
    EXPECT_EQ(U32(font, 12 + 8), 60u);
    EXPECT_EQ(U32(font, 12 + 12), 5u);
    EXPECT_EQ(U32(font, 28), Tag("glyf"));
    EXPECT_EQ(U32(font, 28 + 8), 68u);
    EXPECT_EQ(U32(font, 44 + 8), 72u);
    EXPECT_EQ(U32(font, 44 + 12), 0u);
    EXPECT_EQ(font.size(), 72u);
    EXPECT_EQ(font.substr(60, 8), std::string("\x00\x01\x02\x03\x04\x00\x00\x00", 8));
}

// The CFF table changes the file's first four bytes from the version number to OTTO. With no
// tables at all the result is an empty string, not a bare header.
TEST(SystemFont, ACFFTableMakesAnOpenTypeFile)
{
    std::string font = SystemFont::FontDataForTables({{Tag("CFF "), "abcd"}, {Tag("head"), "x"}});
    EXPECT_EQ(font.substr(0, 4), "OTTO");
    EXPECT_TRUE(SystemFont::FontDataForTables({}).empty());
}

TEST(SystemFont, ReadingBackGivesTheSameTablesAndDamageIsRefused)
{
    std::vector<SystemFont::Table> tables = {{Tag("head"), "12345"}, {Tag("name"), "ab"}};
    std::string font = SystemFont::FontDataForTables(tables);
    std::vector<SystemFont::Table> read;
    ASSERT_TRUE(SystemFont::ReadTables(font, read));
    ASSERT_EQ(read.size(), 2u);
    // The length in the record is used, so the three padding bytes do not come back as data.
    EXPECT_EQ(read[0].data, "12345");
    EXPECT_EQ(read[1].tag, Tag("name"));

    // Cuts inside the first record: 12 header bytes and 8 of its 16.
    std::string truncated = font.substr(0, 20);
    EXPECT_FALSE(SystemFont::ReadTables(truncated, read));
    std::string outside = font;
    // Byte 20 is the highest byte of that offset, so 44 becomes 0x7F00002C.
    outside[12 + 8] = '\x7F'; // first table's offset far past the end
    EXPECT_FALSE(SystemFont::ReadTables(outside, read));
    EXPECT_FALSE(SystemFont::ReadTables("ttcf and more bytes", read));
    EXPECT_FALSE(SystemFont::ReadTables("", read));
}
