/*
 * Passes file data and command records through named pasteboards and checks what the reader gets
 * back. setFileData stores data of up to 10485760 bytes whole in tessel_file, while larger data
 * goes into numbered packets with an index in its place. fileDataForAppID joins the packets by
 * that index and empties them. Records of several app IDs are kept side by side, and reading one
 * takes out that one alone.
 */
#include "AppCommunicate.h"
#include "ChatFixture.h"

#include <gtest/gtest.h>

namespace {

class AppCommunicateTest : public ChatFixture
{
};

// i * 31 alone repeats every 256 bytes; adding i / 4096 shifts each 4096-byte block, so byte 0 is
// 0 and byte 4096 is 1.
SharingBytes Pattern(size_t size)
{
    SharingBytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(i * 31 + i / 4096);
    return bytes;
}

std::optional<SharingBytes> Content(const std::string& name)
{
    auto board = SharingPasteboard::pasteboardWithName(name, false);
    return board ? board->dataForPasteboardType("content") : std::nullopt;
}

} // namespace

TEST_F(AppCommunicateTest, LargeFileDataTravelsInPackets)
{
    // 26214400 is two full packets of 10485760 and a rest of 5242880. Exactly 20971520 makes two
    // packets with no empty third, and exactly 10485760 is still stored whole.
    struct Case
    {
        size_t size;
        std::vector<size_t> packets;
    } cases[] = {
        {26214400, {10485760, 10485760, 5242880}},
        {20971520, {10485760, 10485760}},
        {10485760, {}},
        {1, {}},
    };
    for (const Case& c : cases) {
        const SharingBytes data = Pattern(c.size);
        ASSERT_TRUE(AppCommunicate::setFileData(data, std::string("A")));
        const auto file = Content("tessel_file");
        ASSERT_TRUE(file);
        if (c.packets.empty()) {
            EXPECT_EQ(data, *file) << c.size;
        } else {
            const auto index = SharingPropertyList::Read(*file);
            ASSERT_TRUE(index) << c.size;
            EXPECT_EQ(int64_t(c.packets.size()), *index->find("packetCount")->asInteger());
            for (size_t i = 0; i < c.packets.size(); ++i) {
                EXPECT_EQ(int64_t(c.packets[i]), *index->find("tessel_file" + std::to_string(i))->asInteger());
                EXPECT_EQ(c.packets[i], Content("tessel_file" + std::to_string(i))->size());
            }
        }
        const auto back = AppCommunicate::fileDataForAppID(std::string("A"));
        ASSERT_TRUE(back) << c.size;
        EXPECT_TRUE(data == *back) << c.size;
        for (size_t i = 0; i < c.packets.size(); ++i)
            EXPECT_TRUE(Content("tessel_file" + std::to_string(i))->empty()) << "packet " << i << " emptied";
    }
}

TEST_F(AppCommunicateTest, PacketOfTheWrongSizeGivesNothingNotShorterData)
{
    ASSERT_TRUE(AppCommunicate::setFileData(Pattern(26214400), std::string("A")));
    auto packet = SharingPasteboard::pasteboardWithName("tessel_file1", false);
    ASSERT_TRUE(packet);
    // The index still gives 10485760 bytes for packet 1, so 100 bytes must fail the whole read.
    // All three packets are emptied even so.
    ASSERT_TRUE(packet->setData(Pattern(100), "content"));
    EXPECT_FALSE(AppCommunicate::fileDataForAppID(std::string("A")));
    for (const char* name : {"tessel_file0", "tessel_file1", "tessel_file2"})
        EXPECT_TRUE(Content(name)->empty()) << name;
}

TEST_F(AppCommunicateTest, RawDictionaryIsNoPacketIndexWithoutItsKeys)
{
    using Dict = SharingPlistValue::Dictionary;
    // File data may itself be a property list and must then come back unchanged. These rows lack
    // packetCount, give it as a string, or list fewer packet sizes than it says, so none of them
    // is taken for an index.
    struct Case
    {
        Dict dict;
    } cases[] = {
        {Dict{{"name", "not an index"}}},
        {Dict{{"packetCount", "1"}, {"tessel_file0", int64_t(1)}}},
        {Dict{{"packetCount", int64_t(2)}, {"tessel_file0", int64_t(1)}}},
        {Dict{{"packetCount", int64_t(1000000)}}},
    };
    for (const Case& c : cases) {
        const SharingBytes raw = *SharingPropertyList::WriteBinary(SharingPlistValue(c.dict));
        ASSERT_TRUE(AppCommunicate::setFileData(raw, std::string("A")));
        EXPECT_EQ(raw, AppCommunicate::fileDataForAppID(std::string("A")).value_or(SharingBytes{}));
    }
}

TEST_F(AppCommunicateTest, ReadingOneAppsRecordKeepsTheOthers)
{
    AppCommunicateData a;
    a.MakeCommand(kTesselCmdGetMessageReq);
    AppCommunicateData b;
    b.MakeCommand(kTesselCmdLaunchReq);
    ASSERT_TRUE(AppCommunicate::setAppCommunicateData(&a, std::string("A")));
    ASSERT_TRUE(AppCommunicate::setAppCommunicateData(&b, std::string("B")));

    auto readB = AppCommunicate::appCommunicateDataForAppID(std::string("B"));
    ASSERT_TRUE(readB);
    EXPECT_EQ(uint32_t(kTesselCmdLaunchReq), readB->command);
    // The first read removed the record of B, so a second one finds nothing.
    EXPECT_FALSE(AppCommunicate::appCommunicateDataForAppID(std::string("B")));
    auto readA = AppCommunicate::appCommunicateDataForAppID(std::string("A"));
    ASSERT_TRUE(readA);
    EXPECT_EQ(uint32_t(kTesselCmdGetMessageReq), readA->command);
}

TEST_F(AppCommunicateTest, UnreadableDataPasteboardIsNoRecord)
{
    auto board = AppCommunicate::getDataPasteboard();
    // These bytes spell the start of a binary property list with nothing after it, so parsing has
    // to fail.
    ASSERT_TRUE(board && board->setData(SharingBytes{'b', 'p', 'l', 'i', 's', 't'}, "content"));
    EXPECT_FALSE(AppCommunicate::appCommunicateDataForAppID(std::string("A")));
    EXPECT_FALSE(AppCommunicate::setAppCommunicateData(nullptr, std::string("A")));
    EXPECT_FALSE(AppCommunicate::propertyListForAppID(std::nullopt));
}
