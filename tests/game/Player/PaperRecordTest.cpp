/*
 * Tests the paper records on two levels: first a single PaperRecordData ring, filled with AddPaper
 * and passed through Encode and Decode, then the friend list's load and save on real files. The
 * file tests go through SignIn, which sets the player id before loading because the file name is
 * made from that id. The PaperFile fixture rebuilds the singletons and empties the Documents
 * folder around its tests, so a test sees again just what it saved and signed in to itself.
 */
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameData.h"
#include "LBSFriendListData.h"
#include "PaperRecordData.h"
#include "PlayerData.h"
#include "TempDir.h"
#include "TestLanguage.h"

using Lumora::LBSFriendListData;
using Lumora::PaperRecordData;

namespace {

// The ring's times from the oldest paper on.
std::vector<uint64_t> Times(const PaperRecordData& record)
{
    std::vector<uint64_t> times;
    // Once the ring has wrapped, slot order is not time order. The walk starts at the oldest slot
    // and wraps: with 3 slots and the oldest in slot 1 it reads 1, 2, 0.
    for (int i = 0; i < record.usedSlots; ++i)
        times.push_back(record.times[(record.OldestSlot() + i) % PaperRecordData::SLOTS]);
    return times;
}

std::string ReadAll(const std::string& path)
{
    // Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty string,
    // which differs from the one zero byte of a file without records.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST(PaperRecord, RingKeepsTimeOrderAndRefusesOlderThanAFullRing)
{
    PaperRecordData record;
    record.Init("B");
    ASSERT_TRUE(record.AddPaper("ten", 10, false));
    ASSERT_TRUE(record.AddPaper("twenty", 20, false));
    // A late arrival goes between its neighbours in time instead of to the end; the text check
    // below shows that the text moved along with its time.
    ASSERT_TRUE(record.AddPaper("fifteen", 15, false));
    EXPECT_EQ(Times(record), (std::vector<uint64_t>{10, 15, 20}));
    EXPECT_EQ(record.GetText((record.OldestSlot() + 1) % 3), "fifteen");

    EXPECT_FALSE(record.AddPaper("five", 5, false)) << "older than everything a full ring keeps";
    EXPECT_EQ(Times(record), (std::vector<uint64_t>{10, 15, 20}));

    ASSERT_TRUE(record.AddPaper("thirty", 30, false));
    EXPECT_EQ(Times(record), (std::vector<uint64_t>{15, 20, 30})) << "the newest pushes the oldest out";

    // The ring holds 15, 20, 30. Since 17 is newer than the oldest, 15 makes room and 17 becomes
    // the new oldest.
    ASSERT_TRUE(record.AddPaper("seventeen", 17, false));
    EXPECT_EQ(Times(record), (std::vector<uint64_t>{17, 20, 30})) << "a full ring drops its oldest for a middle one";
    // Five of the six papers were accepted. The refused one is not counted, while the evicted ones
    // still are, so total can exceed the three slots.
    EXPECT_EQ(record.total, 5) << "every stored paper counts";
}

TEST(PaperRecord, DuplicatesAreRefusedButTheOtherDirectionIsNot)
{
    PaperRecordData record;
    record.Init("B");
    ASSERT_TRUE(record.AddPaper("hi", 10, false));
    // A duplicate has the same text, time and direction; the next call differs in direction alone
    // and is stored.
    EXPECT_FALSE(record.AddPaper("hi", 10, false)) << "the same mail received twice is stored once";
    EXPECT_TRUE(record.AddPaper("hi", 10, true)) << "the player's own paper of that time and text is another";
    EXPECT_EQ(record.usedSlots, 2);
}

TEST(PaperRecord, TurnToReplyFollowsTheNewestPaper)
{
    PaperRecordData record;
    record.Init("B");
    EXPECT_TRUE(record.IsNewSender());
    EXPECT_FALSE(record.IsYourTurnToReply());
    ASSERT_TRUE(record.AddPaper("question", 100, false));
    EXPECT_FALSE(record.IsNewSender());
    EXPECT_TRUE(record.IsYourTurnToReply());
    ASSERT_TRUE(record.AddPaper("answer", 101, true)) << "a sent paper is stamped later than the one it answers";
    EXPECT_FALSE(record.IsYourTurnToReply());
    ASSERT_TRUE(record.AddPaper("again", 102, false));
    // This fourth paper overwrites the question from 100. The player's own answer from 101 is
    // still in the ring, so the record is not all his own.
    ASSERT_TRUE(record.AddPaper("more", 103, false));
    EXPECT_TRUE(record.IsYourTurnToReply()) << "the ring wrapped: the newest is slot 0";
    EXPECT_FALSE(record.IsRecordAllMyself());
}

TEST(PaperRecord, TextsAreCutTo279BytesBetweenCharacters)
{
    // GetRecordByIndex puts one of these two texts in front of the paper, chosen by its direction.
    TestLanguage language({{PaperRecordData::TEXT_SENT, "me: "}, {PaperRecordData::TEXT_RECEIVED, "you: "}}, 540);
    PaperRecordData record;
    record.Init("B");
    ASSERT_TRUE(record.AddPaper(std::string(300, 'x'), 1, false));
    EXPECT_EQ(record.GetText(0), std::string(279, 'x'));
    // 278 ASCII bytes and a two-byte character: the character does not fit.
    ASSERT_TRUE(record.AddPaper(std::string(278, 'y') + "\xC3\xA9", 2, true));
    // 278 + 2 = 280 bytes is one too many, so both bytes of the character go; keeping the first
    // would leave broken UTF-8.
    EXPECT_EQ(record.GetText(1), std::string(278, 'y'));
    EXPECT_EQ(record.GetRecordByIndex(0), "you: " + std::string(279, 'x'));
    EXPECT_EQ(record.GetRecordByIndex(1).substr(0, 4), "me: ");
    // Two papers are stored, so the valid indexes are 0 and 1. Anything outside gives an empty
    // text without a prefix.
    EXPECT_EQ(record.GetRecordByIndex(2), "");
    EXPECT_EQ(record.GetRecordByIndex(-1), "");
}

TEST(PaperRecord, FileFormIsTheRecordByteForByte)
{
    PaperRecordData record;
    record.Init(std::string(64, 'i')); // fills the id field without a terminator
    ASSERT_TRUE(record.AddPaper("hello", 0x0102030405060708ull, false));
    // The offsets below follow from the layout: the id takes 64 bytes from 4, three texts of 280
    // bytes run from 68 to 908, three 8-byte times run to 932, and the counters follow. Moving a
    // field breaks saved files.
    unsigned char bytes[PaperRecordData::RECORD_SIZE];
    record.Encode(bytes);
    EXPECT_EQ(bytes[0], 1) << "other has written";
    EXPECT_EQ(bytes[4], 'i');
    EXPECT_EQ(bytes[67], 'i');
    // Six bytes are compared so that the terminator after the text is covered too.
    EXPECT_EQ(std::memcmp(bytes + 68, "hello", 6), 0);
    EXPECT_EQ(bytes[908], 0x08) << "times are little-endian";
    EXPECT_EQ(bytes[915], 0x01);
    EXPECT_EQ(bytes[932], 1) << "next slot";
    EXPECT_EQ(bytes[936], 1) << "used slots";
    EXPECT_EQ(bytes[940], 1) << "total";
    const PaperRecordData back = PaperRecordData::Decode(bytes);
    // The id fills its field, so reading it must stop at 64 bytes rather than run on into the
    // first text.
    EXPECT_EQ(back.GetPlayerId(), std::string(64, 'i'));
    EXPECT_EQ(Times(back), (std::vector<uint64_t>{0x0102030405060708ull}));
}

TEST(PaperRecord, RingCountsOutOfRangeReadAsAnEmptyRecord)
{
    struct Case
    {
        int32_t next;
        int32_t used;
        bool empty;
    };
    // A next slot of 0 to 2 and a used count of 0 to 3 are accepted. One counter out of range is
    // enough to empty the record, as with next 3 and used 1.
    const Case cases[] = {{0, 0, false}, {2, 3, false}, {3, 1, true}, {-1, 1, true}, {1, 4, true}, {1, -2, true}};
    for (const Case& c : cases) {
        PaperRecordData record;
        record.Init("B");
        ASSERT_TRUE(record.AddPaper("x", 1, false));
        unsigned char bytes[PaperRecordData::RECORD_SIZE];
        record.Encode(bytes);
        std::memcpy(bytes + 932, &c.next, 4);
        std::memcpy(bytes + 936, &c.used, 4);
        const PaperRecordData back = PaperRecordData::Decode(bytes);
        SCOPED_TRACE(std::to_string(c.next) + "/" + std::to_string(c.used));
        EXPECT_EQ(back.GetPlayerId(), "B");
        // The emptied record keeps its player id but loses both counters and the written flag.
        if (c.empty) {
            EXPECT_EQ(back.usedSlots, 0);
            EXPECT_EQ(back.nextSlot, 0);
            EXPECT_EQ(back.otherWritten, 0);
        } else {
            EXPECT_EQ(back.usedSlots, c.used);
        }
        // Whatever was read, the ring works.
        PaperRecordData again = back;
        EXPECT_TRUE(again.AddPaper("y", 2, true));
    }
}

// The paper file of the signed-in player, in the test's user folder.
class PaperFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Lumora::PlayerData::Create();
        Lumora::GameData::Create();
        LBSFriendListData::Create();
        // The folder is emptied here as well as in TearDown, because a file left by an aborted run
        // would be loaded at the first sign-in.
        std::filesystem::remove_all(TestUserDir() + "/Documents");
    }
    void TearDown() override
    {
        LBSFriendListData::Destroy();
        Lumora::GameData::Destroy();
        Lumora::PlayerData::Destroy();
        std::filesystem::remove_all(TestUserDir() + "/Documents");
    }
    static LBSFriendListData& Nearby() { return *LBSFriendListData::self; }
    static void SignIn(const std::string& id)
    {
        Lumora::PlayerData::self->SetPlayerID(id);
        Nearby().Init();
        Nearby().LoadPaperRecord();
    }
    static std::string File(const std::string& name) { return TestUserDir() + "/Documents/" + name; }
};

TEST_F(PaperFile, FirstLoginCreatesTheFileAndPapersPersistOldestFirst)
{
    SignIn("P1");
    EXPECT_TRUE(std::filesystem::exists(File("P1.msg")));
    EXPECT_EQ(Nearby().GetPaperRecordCount(), 0);
    Nearby().AddPaperRecord("A", "from a", 5, false);
    Nearby().AddPaperRecord("B", "from b", 6, false);
    Nearby().SavePaperRecord();
    // The file is the encoded records back to back, with no header.
    EXPECT_EQ(ReadAll(File("P1.msg")).size(), 2 * PaperRecordData::RECORD_SIZE);
    for (const auto& entry : std::filesystem::directory_iterator(TestUserDir() + "/Documents"))
        EXPECT_EQ(entry.path().filename(), "P1.msg") << "no temporary file is left behind";

    SignIn("P1");
    ASSERT_EQ(Nearby().GetPaperRecordCount(), 2);
    const PaperRecordData* a = Nearby().GetPaperRecordByID("A", false);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetText(0), "from a");
    EXPECT_EQ(Nearby().GetPaperRecordByID("C", false), nullptr);

    Nearby().ClearPaperRecord();
    EXPECT_EQ(ReadAll(File("P1.msg")), std::string(1, '\0')) << "no record is one zero byte";
    SignIn("P1");
    EXPECT_EQ(Nearby().GetPaperRecordCount(), 0);
}

TEST_F(PaperFile, ACutFileReadsItsWholeRecordsOnly)
{
    PaperRecordData record;
    std::string bytes;
    for (const char* id : {"A", "B", "C"}) {
        record.Init(id);
        record.AddPaper(id, 1, false);
        std::string one(PaperRecordData::RECORD_SIZE, '\0');
        record.Encode(reinterpret_cast<unsigned char*>(one.data()));
        bytes += one;
    }
    // One byte beyond three whole records must neither become a fourth record nor spoil the first
    // three.
    bytes += '\x7f';
    // SetUp removed the folder and nobody has signed in yet, so it must be made here: ofstream
    // does not create folders.
    std::filesystem::create_directories(TestUserDir() + "/Documents");
    std::ofstream(File("P2.msg"), std::ios::binary) << bytes;
    SignIn("P2");
    EXPECT_EQ(Nearby().GetPaperRecordCount(), 3);
    ASSERT_NE(Nearby().GetPaperRecordByID("C", false), nullptr);
}

TEST_F(PaperFile, UnsafePlayerIdsAreHexEncodedInTheFileName)
{
    struct Case
    {
        const char* id;
        const char* file;
    };
    // One unsuitable character gets the whole id encoded, two hex digits a byte behind a tilde:
    // "a/b" is 61 2f 62. An empty id leaves the bare tilde.
    const Case cases[] = {
        {"Plain-1_x", "Plain-1_x.msg"},
        {"../evil", "~2e2e2f6576696c.msg"},
        {"a/b", "~612f62.msg"},
        {"", "~.msg"},
    };
    for (const Case& c : cases) {
        SignIn(c.id);
        EXPECT_EQ(Nearby().GeneratePaperRecordFileName(), File(c.file)) << c.id;
        EXPECT_TRUE(std::filesystem::exists(File(c.file))) << c.id;
    }
    // Unencoded, the id would have led out of Documents to this path.
    EXPECT_FALSE(std::filesystem::exists(TestUserDir() + "/evil.msg"));
}

TEST_F(PaperFile, TheHundredAndFirstPlayerReusesTheOldestRecord)
{
    SignIn("P3");
    // The times run from 1 to MAX_RECORDS, which makes F0 the oldest and F1 the next.
    for (int i = 0; i < LBSFriendListData::MAX_RECORDS; ++i)
        Nearby().AddPaperRecord("F" + std::to_string(i), "hi", uint64_t(i + 1), false);
    ASSERT_EQ(Nearby().GetPaperRecordCount(), LBSFriendListData::MAX_RECORDS);
    Nearby().AddPaperRecord("NEW", "hello", 500, false);
    EXPECT_EQ(Nearby().GetPaperRecordCount(), LBSFriendListData::MAX_RECORDS);
    EXPECT_EQ(Nearby().GetPaperRecordByID("F0", false), nullptr) << "the oldest player's papers are lost";
    ASSERT_NE(Nearby().GetPaperRecordByID("NEW", false), nullptr);
    // Saving and signing in again shows that the replacement reached the file as well as the
    // memory.
    Nearby().SavePaperRecord();
    SignIn("P3");
    ASSERT_EQ(Nearby().GetPaperRecordCount(), LBSFriendListData::MAX_RECORDS);
    EXPECT_NE(Nearby().GetPaperRecordByID("F1", false), nullptr);
    EXPECT_NE(Nearby().GetPaperRecordByID("NEW", false), nullptr);
}

TEST_F(PaperFile, AnUnreadableFileIsNeitherReadNorWritten)
{
    // The path exists but cannot be read as a file, which must not be taken for a first login that
    // creates one.
    std::filesystem::create_directories(File("P4.msg")); // a folder where the file should be
    SignIn("P4");
    EXPECT_EQ(Nearby().GetPaperRecordCount(), 0);
    Nearby().AddPaperRecord("A", "kept in memory", 1, false);
    Nearby().SavePaperRecord();
    EXPECT_TRUE(std::filesystem::is_directory(File("P4.msg")));
    EXPECT_NE(Nearby().GetPaperRecordByID("A", false), nullptr);
}
