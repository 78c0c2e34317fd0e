/*
 * Checks the save object against real files under the test user's Documents folder: one file of
 * fixed-size records for each player, and a small file that tells the next start who logged in
 * last. Helpers build both layouts byte by byte, so a test can plant a file the game would not
 * write itself and see what is read back. A test first calls Restart(), whose Init() reads the
 * last login and that player's records, and then LoginAs(), which switches to the named player's
 * file. Values that must survive go through SaveFile() and a second Restart(), because reading
 * them from the same object would show its memory and not the disk.
 */
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "AtomicFile.h"
#include "GameData.h"
#include "GameSave.h"
#include "ItemData.h"
#include "NPConfig.h"
#include "PlayerData.h"
#include "TempDir.h"

using Lumora::GameSave;

namespace {

std::string Documents()
{
    return TestUserDir() + "/Documents";
}

// Lays out one record of 76 bytes: type, key length and value length as little-endian 32-bit
// numbers at 0, 4 and 8, then the key at 12 and the value at 44, 32 bytes each. The lengths are
// passed apart from the texts so that a test can make them disagree.
std::string Record(int32_t type, int32_t keyLength, int32_t valueLength, const std::string& key,
                   const std::string& value)
{
    std::string bytes(GameSave::RECORD_SIZE, '\0');
    auto put = [&](size_t at, int32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
    };
    put(0, type);
    put(4, keyLength);
    put(8, valueLength);
    // As many bytes are replaced as are put in, so the record keeps its size: a key of 3
    // characters leaves 29 zeros behind it, one of 32 fills the field and leaves no terminating
    // zero.
    bytes.replace(12, std::min<size_t>(key.size(), 32), key.substr(0, 32));
    bytes.replace(44, std::min<size_t>(value.size(), 32), value.substr(0, 32));
    return bytes;
}

// Hands back just the bytes, so the caller does not learn whether the read succeeded; tests that
// care about the file's presence ask the file system as well.
std::string ReadAll(const std::string& path)
{
    std::string bytes;
    AtomicFile::Read(path, bytes);
    return bytes;
}

// Makes the folders first, since SetUp() has removed the whole Documents tree. A failed assertion
// here leaves this helper but not the test that called it, and it needs the void return type.
void WriteFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(AtomicFile::Write(path, bytes));
}

// Builds the 36 bytes of the last-login file: the id in 32 zero-filled bytes, then the customer
// mode as a little-endian 32-bit number at 32.
std::string LastLogin(const std::string& id, int32_t mode)
{
    std::string bytes(GameSave::LAST_LOGIN_SIZE, '\0');
    bytes.replace(0, std::min<size_t>(id.size(), 32), id.substr(0, 32));
    for (int i = 0; i < 4; ++i)
        bytes[32 + i] = static_cast<char>(static_cast<uint32_t>(mode) >> (8 * i));
    return bytes;
}

// Fails as write(2) does, with -1 and errno set, so the save meets an ordinary disk error.
ssize_t FailingWrite(int, const void*, size_t)
{
    errno = EIO;
    return -1;
}

// A writer that lets every write through, counting them.
int g_passedWrites = 0;
ssize_t PassingWrite(int fd, const void* data, size_t size)
{
    ++g_passedWrites;
    // The real result goes back unchanged, so a short or failed write still reaches the caller.
    return ::write(fd, data, size);
}

// A fresh user folder with the stores the save file talks to.
class GameSaveTest : public ::testing::Test
{
protected:
    // The folder is emptied before any store is created, so no test sees another's files. Init()
    // is not called here; each test reaches it through Restart(), after planting the files it
    // needs.
    void SetUp() override
    {
        std::filesystem::remove_all(Documents());
        Lumora::PlayerData::Create();
        Lumora::GameData::Create();
        Lumora::ItemData::Create();
        GameSave::Create();
    }
    void TearDown() override
    {
        // The write function is static and would outlive the save object; resetting it here keeps
        // a test that stopped halfway from handing its writer to the next one.
        GameSave::SetWriteFunction(nullptr);
        GameSave::Destroy();
        Lumora::ItemData::Destroy();
        Lumora::GameData::Destroy();
        Lumora::PlayerData::Destroy();
    }
    // A new start: a new save object reads what the previous one left.
    GameSave& Restart()
    {
        // References taken from an earlier Restart() or LoginAs() dangle from here on. The other
        // stores are kept, so the player id set before stays in PlayerData.
        GameSave::Destroy();
        GameSave::Create();
        GameSave::self->Init();
        return *GameSave::self;
    }
    // The id has to be set before the load, because the load derives the file's name from it.
    GameSave& LoginAs(const std::string& id)
    {
        Lumora::PlayerData::self->SetPlayerID(id);
        GameSave::self->LoadFile(false);
        return *GameSave::self;
    }
};

// The caller's -1 coming back shows that an absent key yields the default passed in, not zero.
TEST_F(GameSaveTest, FreshInstallReturnsDefaultsAndShowsGuestLogin)
{
    GameSave& save = Restart();
    EXPECT_EQ(save.GetInt("Sound", -1), -1);
    EXPECT_TRUE(save.IsCustomerModeShow());
    EXPECT_EQ(save.GetLastLoginID(), "");
}

// No SaveFile() is called here: the load itself creates the missing file.
TEST_F(GameSaveTest, PlayerFileLivesUnderDocumentsLog)
{
    Restart();
    GameSave& save = LoginAs("p1");
    EXPECT_EQ(save.GetPlayerPath(), TestUserDir() + "/Documents/Log/p1.dat");
    EXPECT_TRUE(std::filesystem::exists(save.GetPlayerPath())) << "a missing file is created empty";
}

// A record is found by its type and its key together. With the key alone the float would replace
// the integer, and the file would hold 76 bytes instead of 152.
TEST_F(GameSaveTest, IntAndFloatOfOneKeyAreTwoRecords)
{
    Restart();
    GameSave& save = LoginAs("p1");
    save.SetInt("A", 1);
    save.SetFloat("A", 2.0f);
    save.SaveFile(false);
    EXPECT_EQ(ReadAll(save.GetPlayerPath()).size(), 2u * GameSave::RECORD_SIZE);
    EXPECT_EQ(save.GetInt("A", 0), 1);
    EXPECT_FLOAT_EQ(save.GetFloat("A", 0.0f), 2.0f);
    Restart();
    GameSave& reloaded = LoginAs("p1");
    EXPECT_EQ(reloaded.GetInt("A", 0), 1) << "each record is written in its own place";
    EXPECT_FLOAT_EQ(reloaded.GetFloat("A", 0.0f), 2.0f);
}

// Going from "9" to "10" also changes the value's length, so both must be rewritten. The single
// record left after the reload shows that the old one was updated and not followed by a second.
TEST_F(GameSaveTest, LaterValueWinsAfterReload)
{
    Restart();
    GameSave& save = LoginAs("p1");
    save.SetInt("A", 9);
    save.SaveFile(false);
    save.SetInt("A", 10);
    save.SaveFile(false);
    Restart();
    EXPECT_EQ(LoginAs("p1").GetInt("A", 0), 10);
    EXPECT_EQ(GameSave::self->GetRecords().size(), 1u);
}

// The file has 80 bytes: one whole record of 76 and 4 left over, too few for another.
TEST_F(GameSaveTest, TrailingBytesBeyondWholeRecordsAreIgnored)
{
    WriteFile(Documents() + "/Log/p1.dat", Record(1, 1, 1, "A", "7") + std::string(4, 'x'));
    Restart();
    GameSave& save = LoginAs("p1");
    EXPECT_EQ(save.GetRecords().size(), 1u);
    EXPECT_EQ(save.GetInt("A", 0), 7);
}

// Lengths read from the file are forced into 0 to 31, whatever they claim: -5 becomes 0, and 1000
// becomes 31. They are not recomputed from the text, as "Key" with its length of 31 shows. A key
// of 32 characters without a zero gives up its last one to the terminator.
TEST_F(GameSaveTest, DamagedRecordsLoadClampedAndTerminated)
{
    struct Case
    {
        int32_t keyLength;
        int32_t valueLength;
        std::string key;
        std::string value;
        int32_t wantKeyLength;
        int32_t wantValueLength;
    };
    const std::string noZero(32, 'k');
    const Case cases[] = {
        {-5, 1000, "K", "1", 0, 31},
        {40, -1, noZero, std::string(32, '9'), 31, 0},
        {INT32_MAX, INT32_MIN, "Key", "2", 31, 0},
    };
    std::string file;
    for (const Case& c : cases)
        file += Record(1, c.keyLength, c.valueLength, c.key, c.value);
    WriteFile(Documents() + "/Log/p1.dat", file);
    Restart();
    GameSave& save = LoginAs("p1");
    // The loop below indexes the records by case, so a wrong count has to stop the test here.
    ASSERT_EQ(save.GetRecords().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const GameSave::SaveInfo& record = save.GetRecords()[i];
        EXPECT_EQ(record.keyLength, cases[i].wantKeyLength) << i;
        EXPECT_EQ(record.valueLength, cases[i].wantValueLength) << i;
        EXPECT_LE(std::strlen(record.key), 31u) << i;
        EXPECT_LE(std::strlen(record.value), 31u) << i;
    }
    EXPECT_EQ(std::string(save.GetRecords()[1].key), std::string(31, 'k'));
}

// The stored text is cut to leave room for its terminator, but valueLength keeps the 40 of the
// text passed in. It can therefore exceed the field and must not be used as a copy size.
TEST_F(GameSaveTest, LongValuesAreCutTo31Characters)
{
    Restart();
    GameSave& save = LoginAs("p1");
    save.SetString("logFile", std::string(40, 'v'));
    EXPECT_EQ(std::string(save.GetRecords()[0].value), std::string(31, 'v'));
    EXPECT_EQ(save.GetRecords()[0].valueLength, 40);
}

TEST_F(GameSaveTest, NewPlayerStartsEmpty)
{
    WriteFile(Documents() + "/LastLoginInfo.dat", LastLogin("old", 0));
    WriteFile(Documents() + "/Log/old.dat", Record(1, 3, 1, "LBS", "1") + Record(1, 5, 1, "Sound", "0"));
    GameSave& save = Restart();
    EXPECT_EQ(save.GetInt("LBS", -1), 1) << "the last player's records are read at start-up";
    LoginAs("new");
    EXPECT_EQ(save.GetInt("LBS", -1), -1);
    EXPECT_TRUE(save.GetRecords().empty());
    // Saving straight after the switch would write the old player's two records into the new
    // player's file if they were still held.
    save.SaveFile(false);
    EXPECT_EQ(ReadAll(save.GetPlayerPath()), "");
}

// An id of 32 characters fills its field with no terminating zero, so reading it back must stop at
// the field's width or run on into the mode.
TEST_F(GameSaveTest, LastLoginRoundTripsA32CharacterId)
{
    const std::string id(32, 'a');
    Restart();
    LoginAs(id);
    GameSave::self->SaveNextTimeCustomerMode(0);
    EXPECT_EQ(ReadAll(Documents() + "/LastLoginInfo.dat").size(), 36u);
    GameSave& save = Restart();
    EXPECT_EQ(save.GetLastLoginID(), id);
    EXPECT_FALSE(save.IsCustomerModeShow());
    // The mode read is noted for the debug output; read before the game's
    // data store exists, it is read all the same.
    const std::vector<std::string> notes = Lumora::GameData::self->TakeOutputFileInfo();
    EXPECT_NE(std::find(notes.begin(), notes.end(), "m_bCustomerModeShow 0"), notes.end());
    Lumora::GameData::Destroy();
    EXPECT_EQ(Restart().GetLastLoginID(), id);
    // Put back before the next login, and so that TearDown() finds the store it destroys.
    Lumora::GameData::Create();

    // A shorter id is followed by zeros to its field's end.
    LoginAs("p1");
    GameSave::self->SaveNextTimeCustomerMode(1);
    const std::string bytes = ReadAll(Documents() + "/LastLoginInfo.dat");
    ASSERT_EQ(bytes.size(), 36u);
    EXPECT_EQ(bytes.substr(0, 32), "p1" + std::string(30, '\0'));
}

// At 35 bytes the file is one short of 36. The id in it is complete, yet the whole file is
// ignored, so p1's records are not loaded either and "Sound" gives the default instead of 0.
TEST_F(GameSaveTest, ShortLastLoginFileCountsAsMissing)
{
    WriteFile(Documents() + "/Log/p1.dat", Record(1, 5, 1, "Sound", "0"));
    WriteFile(Documents() + "/LastLoginInfo.dat", LastLogin("p1", 0).substr(0, 35));
    GameSave& save = Restart();
    EXPECT_EQ(save.GetLastLoginID(), "");
    EXPECT_TRUE(save.IsCustomerModeShow());
    EXPECT_EQ(save.GetInt("Sound", -1), -1);
}

// One character that cannot stand in a file name as it is turns the whole id into "~" and two hex
// digits a byte: "../x" is 2e 2e 2f 78. An empty id leaves the bare "~", which still names a file.
TEST_F(GameSaveTest, UnsafePlayerIdIsHexEncodedInsideLog)
{
    struct Case
    {
        const char* id;
        const char* file;
    };
    const Case cases[] = {{"../x", "~2e2e2f78.dat"}, {"", "~.dat"}, {"a/b", "~612f62.dat"}, {"ok-1_2", "ok-1_2.dat"}};
    Restart();
    for (const Case& c : cases) {
        GameSave& save = LoginAs(c.id);
        EXPECT_EQ(save.GetPlayerPath(), Documents() + "/Log/" + c.file) << c.id;
        EXPECT_TRUE(std::filesystem::exists(save.GetPlayerPath())) << c.id;
    }
    // Used as it stands, "../x" would have climbed out of Log to this path.
    EXPECT_FALSE(std::filesystem::exists(Documents() + "/x.dat"));
}

TEST_F(GameSaveTest, InterruptedSaveLeavesOldFileLoadable)
{
    Restart();
    GameSave& save = LoginAs("p1");
    save.SetInt("Sound", 0);
    save.SaveFile(false);
    save.SetInt("Sound", 1);
    save.SetInt("More", 5);
    // The file now holds Sound 0 while memory holds Sound 1 and More 5. The failed save must leave
    // the first state on disk whole, not a mixture of the two.
    GameSave::SetWriteFunction(&FailingWrite);
    save.SaveFile(false);
    GameSave::SetWriteFunction(nullptr);

    Restart();
    GameSave& reloaded = LoginAs("p1");
    EXPECT_EQ(reloaded.GetInt("Sound", -1), 0);
    EXPECT_EQ(reloaded.GetInt("More", -1), -1);
    for (const auto& entry : std::filesystem::directory_iterator(Documents() + "/Log"))
        EXPECT_EQ(entry.path().filename(), "p1.dat") << "no temporary file is left behind";

    // A writer that succeeds writes the save through it, with the file mode
    // of the plain write.
    const std::string path = Documents() + "/Log/p1.dat";
    const std::filesystem::perms plain = std::filesystem::status(path).permissions();
    reloaded.SetInt("More", 6);
    g_passedWrites = 0;
    GameSave::SetWriteFunction(&PassingWrite);
    reloaded.SaveFile(false);
    GameSave::SetWriteFunction(nullptr);
    // Without this count the test would also pass if the save ignored the function it was given.
    EXPECT_GT(g_passedWrites, 0);
    EXPECT_EQ(std::filesystem::status(path).permissions(), plain);
    Restart();
    EXPECT_EQ(LoginAs("p1").GetInt("More", -1), 6);
}

// The login gets no records from this file of 2097152 bytes, yet the player can still set values.
// Had the save gone through, one record of 76 bytes would stand in its place.
TEST_F(GameSaveTest, FileThatCannotBeReadIsNeverWrittenOver)
{
    const std::string oversized(2u << 20, 'x');
    WriteFile(Documents() + "/Log/p1.dat", oversized);
    Restart();
    GameSave& save = LoginAs("p1");
    save.SetInt("A", 1);
    save.SaveFile(false);
    EXPECT_EQ(ReadAll(Documents() + "/Log/p1.dat").size(), oversized.size());
}

// The logout state swallows one save and is used up by it. The record stays in memory meanwhile,
// so the second save writes its 76 bytes; its true argument then clears the records.
TEST_F(GameSaveTest, SaveAfterLogoutStateWritesNothingOnce)
{
    Restart();
    GameSave& save = LoginAs("p1");
    save.SetInt("A", 1);
    save.SetLogoutState(true);
    save.SaveFile(false);
    EXPECT_EQ(ReadAll(save.GetPlayerPath()), "");
    save.SaveFile(true);
    EXPECT_EQ(ReadAll(save.GetPlayerPath()).size(), 76u);
    EXPECT_TRUE(save.GetRecords().empty()) << "clear after empties the records";
}

// With the switch off the load ends before it chooses a path, so no path is set and no empty file
// is created.
TEST_F(GameSaveTest, GameSaveSwitchOffSuspendsLoadAndSave)
{
    Restart();
    Lumora::GameData::self->SetGameSave(false);
    GameSave& save = LoginAs("p1");
    EXPECT_EQ(save.GetPlayerPath(), "");
    EXPECT_FALSE(std::filesystem::exists(Documents() + "/Log/p1.dat"));
}

// A day's traffic record reaches the traffic page's fortnight; the record of
// a day long gone (the file keeps every day's) is not charted there, where
// it would push every bar a day off its date.
TEST_F(GameSaveTest, PlayerRecordsReachItemSelectionAndTraffic)
{
    const std::string today = Lumora::PlayerData::GetTodayTimeStr(); // FLOW and the date
    WriteFile(Documents() + "/Log/p1.dat",
              Record(1, 9, 1, "QuickItem", "5") + Record(1, 11, 1, "EndlessItem", "6") +
                  Record(2, 12, 8, "FLOW20000103", "9.000000") + Record(2, 12, 8, today, "1.500000") +
                  Record(1, 5, 1, "Other", "1"));
    Restart();
    LoginAs("p1");
    // The mode selects the record that is read: 1 answers from "QuickItem", 2 from "EndlessItem".
    Lumora::GameData::self->SetGameMode(1);
    std::vector<Lumora::ItemInfo> items = Lumora::ItemData::self->GetLastTimeSelectItems();
    ASSERT_EQ(items.size(), 2u) << "5 is the digits 101, lowest bit first";
    EXPECT_EQ(items[0].type, 0u);
    EXPECT_EQ(items[1].type, 2u);
    Lumora::GameData::self->SetGameMode(2);
    items = Lumora::ItemData::self->GetLastTimeSelectItems();
    ASSERT_EQ(items.size(), 2u) << "6 is the digits 011, lowest bit first: items 1 and 2";
    EXPECT_EQ(items[0].type, 1u);
    EXPECT_EQ(items[1].type, 2u);
    // The map is keyed by the date as a number, the key's text after "FLOW". It has an entry for
    // each charted day, also for those without a record, so its size stays FLOW_DAYS though the
    // file has one recent day.
    const std::map<int, float>& flow = Lumora::PlayerData::self->GetFlow();
    EXPECT_FLOAT_EQ(flow.at(std::stoi(today.substr(4))), 1.5f);
    EXPECT_EQ(flow.count(20000103), 0u);
    EXPECT_EQ(flow.size(), size_t(Lumora::PlayerData::FLOW_DAYS));
}

} // namespace

// The language a player picks is kept in his file under "Language" but not
// applied at the next start: the game starts in its first language, and the
// stored choice stays for the options page to write again.
TEST_F(GameSaveTest, StoredLanguageIsKeptButTheGameStartsInItsFirstLanguage)
{
    Restart();
    GameSave& save = LoginAs("p1");
    // Writes p1 as the last login, so the restart below reads his file, with its stored language,
    // during start-up.
    save.SaveNextTimeCustomerMode(0);
    save.SetInt("Language", 1);
    save.SaveFile(false);
    // Set to the other language first; otherwise the 0 expected after the restart could simply be
    // left from before.
    NPConfig::mGlobalLang = 1;
    Restart();
    EXPECT_EQ(NPConfig::mGlobalLang, 0);
    EXPECT_EQ(LoginAs("p1").GetInt("Language", -1), 1) << "the choice itself is not lost";
}
