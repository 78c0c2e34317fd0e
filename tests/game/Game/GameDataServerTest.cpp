/*
 * Checks the game's central data store in three surroundings. Against a fake server, requests and
 * pushed notifications travel through the network layer, and each test pumps until the store shows
 * their effect. Without a server, the store is filled directly and read back, with just enough GUI
 * for message boxes. The last group reads the bundle's language table, named by LUMORA_BUNDLE, and
 * holds it to the rules the code relies on: text ids, unique keys, column counts and matching
 * format slots. The store, the handlers and the translation table are shared by the process, so
 * each fixture or test takes down what it set up.
 */
#include <lz4.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cwchar>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataServerFixture.h"
#include "GameData.h"
#include "GameSocialPages.h"
#include "GameStoreQueries.h"
#include "ScopedAnswer.h"
#include "TestLanguage.h"
#include "GameHelper.h"
#include "IAPProductData.h"
#include "LBSFriendListData.h"
#include "NPConfig.h"
#include "NPGUILanguage.h"
#include "NPStringUtil.h"
#include "PlayerData.h"
#include "TimeWraper.h"

namespace {

using Lumora::GameData;

// construct prepares the body for one command, so the same number has to be used when the body is
// sent or packed.
std::unique_ptr<CSProto::GsBody> Body(uint16_t cmd)
{
    auto body = std::make_unique<CSProto::GsBody>();
    body->construct(cmd);
    return body;
}

// Notification 117 holding bytes as its LZ4 block.
std::unique_ptr<CSProto::GsBody> Compressed(const std::vector<uint8_t>& packet)
{
    auto body = Body(GameData::CMD_COMPRESSED);
    // LZ4_compress_default returns 0 when the result does not fit into abData. The notification
    // would then hold an empty block, which is dropped, so packets given to this helper must stay
    // small.
    int size = LZ4_compress_default(reinterpret_cast<const char*>(packet.data()),
                                    reinterpret_cast<char*>(body->stCSCompressedNtf.abData), int(packet.size()),
                                    int(sizeof(body->stCSCompressedNtf.abData)));
    body->stCSCompressedNtf.iLen = size;
    return body;
}

// Builds a whole packet with its header, not just a body, since that is what the compressed
// notification carries. In these tests type 1 arrives as a mail and type 3 as a paper.
std::vector<uint8_t> MailPacket(uint8_t type)
{
    auto mail = Body(GameData::CMD_NEW_MAIL);
    mail->stMailEntry.ullMailID = 77;
    mail->stMailEntry.bMailType = type;
    return FakeGameServer::BuildPacket(GameData::CMD_NEW_MAIL, 0, "P1", *mail);
}

class GameDataServer : public DataServerFixture
{
protected:
    void SetUp() override
    {
        DataServerFixture::SetUp();
        GameData::Create();
        Lumora::IAPProductData::Create();
        Lumora::LBSFriendListData::Create();
        // By now the product list and the friend list exist; shop replies and papers write into
        // them.
        GameData::self->CreateNotification();
    }
    void TearDown() override
    {
        // The handler set by a test captures that test's local counter by reference, so it must be
        // gone before anything else could call it.
        GameData::SetQuitHandler(nullptr);
        GameData::Destroy();
        Lumora::LBSFriendListData::Destroy();
        Lumora::IAPProductData::Destroy();
        DataServerFixture::TearDown();
    }
    static GameData& Data() { return *GameData::self; }
};

TEST_F(GameDataServer, ShopWaitWhileARequestIsPendingSendsNothingMoreAndCallsBackOnce)
{
    // The delay keeps the first request open while the second wait is made, which is the situation
    // under test.
    server.SetReplyDelay(std::chrono::milliseconds(150));
    server.SetScript(GameData::CMD_SHOP_LIST, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
        auto& res = reply.body->stDiamondExchangeMartRes;
        res.shCount1 = 2;
        res.astList1[0] = {5, 10, 100};
        res.astList1[1] = {5, 20, 200}; // a repeated id: the first wins
        res.shCount2 = 1;
        res.astList2[0] = {3, 7, 70};
        res.shProductCount = 1;
        std::strcpy(res.astProduct[0].szProductID, "gems.small");
    });
    int calls = 0;
    auto waiter = [&calls](void*) { ++calls; };
    Data().WaitUntilSyncShopItemDataFinish(waiter, nullptr);
    // This wait joins the open request: it neither sends another nor adds a second callback, so
    // calls stays at 1.
    Data().WaitUntilSyncShopItemDataFinish(waiter, nullptr);
    ASSERT_TRUE(Pump([&] { return calls > 0; }));
    // Another 100 ms of pumping gives a surplus callback or request time to show up before the
    // counts are checked.
    PumpFor(100);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(RequestCount(GameData::CMD_SHOP_LIST), 1);
    ASSERT_TRUE(Data().IsSyncServerShopItemDataFinish());
    ASSERT_NE(Data().GetShopItemData(5, GameData::SHOP_LIST1), nullptr);
    // Both rows have id 5 with the values 10 and 20; 10 shows that the first was kept.
    EXPECT_EQ(Data().GetShopItemData(5, GameData::SHOP_LIST1)->wValue, 10);
    EXPECT_NE(Data().GetShopItemData(3, GameData::SHOP_LIST2), nullptr);
    // Item 3 does exist in the second list, so the null comes from the list number 3, which the
    // lookup of one item refuses. The lookup of a whole list answers the same number with the
    // first list instead.
    EXPECT_EQ(Data().GetShopItemData(3, 3), nullptr);
    EXPECT_EQ(&Data().GetAllShopItemData(3), &Data().GetAllShopItemData(GameData::SHOP_LIST1));
    ASSERT_EQ(Lumora::IAPProductData::self->GetProductNum(), 1u);
    EXPECT_STREQ(Lumora::IAPProductData::self->GetProductInfo(0).productId.data(), "gems.small");

    // Nothing is pumped after this call, so the callback must run before it returns.
    Data().WaitUntilSyncShopItemDataFinish(waiter, nullptr);
    EXPECT_EQ(calls, 2) << "synced lists call back at once";
    EXPECT_EQ(RequestCount(GameData::CMD_SHOP_LIST), 1);
}

// A new list replaces the old: an item it leaves out is gone.
TEST_F(GameDataServer, EachShopReplyReplacesTheLists)
{
    // Atomic because the server's script may read the id on another thread than the one changing
    // it here.
    std::atomic<int16_t> item{5};
    server.SetScript(GameData::CMD_SHOP_LIST, [&item](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
        auto& res = reply.body->stDiamondExchangeMartRes;
        res.shCount1 = 1;
        res.astList1[0] = {uint16_t(item.load()), 10, 100};
        res.shCount2 = 1;
        res.astList2[0] = {uint16_t(item.load()), 7, 70};
    });
    for (int16_t id : {5, 6}) {
        item = id;
        Data().RequestShopItemList();
        // The reply is only visible through the lists, so the wait is for the new id; for 6 this
        // also means the second reply has replaced the first.
        ASSERT_TRUE(Pump([&] { return Data().GetShopItemData(id, GameData::SHOP_LIST1) != nullptr; }));
    }
    for (int list : {GameData::SHOP_LIST1, GameData::SHOP_LIST2}) {
        EXPECT_EQ(Data().GetShopItemData(5, list), nullptr) << list;
        EXPECT_NE(Data().GetShopItemData(6, list), nullptr) << list;
    }
}

TEST_F(GameDataServer, FailedShopReplyKeepsTheListsAndStillCallsTheWaiter)
{
    server.SetScript(GameData::CMD_SHOP_LIST, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
        // The reply carries an error together with a row count of 1, to show that the rows of a
        // failed reply are not taken over. The waiter is called all the same, so a callback alone
        // does not mean that the lists are synced; callers have to ask.
        reply.body->stDiamondExchangeMartRes.nResult = 3;
        reply.body->stDiamondExchangeMartRes.shCount1 = 1;
    });
    int calls = 0;
    Data().WaitUntilSyncShopItemDataFinish([&calls](void*) { ++calls; }, nullptr);
    ASSERT_TRUE(Pump([&] { return calls > 0; }));
    EXPECT_FALSE(Data().IsSyncServerShopItemDataFinish());
    EXPECT_TRUE(Data().GetAllShopItemData(GameData::SHOP_LIST1).empty());
}

TEST_F(GameDataServer, CompressedMailActsAsTheMailItHolds)
{
    ASSERT_TRUE(PushAndWait(GameData::CMD_COMPRESSED, *Compressed(MailPacket(1)),
                            [] { return GameData::self->GetMailCount() != 0; }));
    EXPECT_NE(Data().GetMailInfoByID(77), nullptr);
    // Takes the same path as the mail before, but the wait is on the paper count, because the type
    // inside the unpacked mail decides where it is kept.
    ASSERT_TRUE(PushAndWait(GameData::CMD_COMPRESSED, *Compressed(MailPacket(3)),
                            [] { return GameData::self->GetPaperCount() != 0; }));
    EXPECT_EQ(Data().GetMailCount(), 1u) << "a paper is no mail";
    const Lumora::PaperRecordData* record = Lumora::LBSFriendListData::self->GetPaperRecordByID("", false);
    ASSERT_NE(record, nullptr) << "the paper reaches its sender's paper record";
    EXPECT_EQ(record->usedSlots, 1);
}

TEST_F(GameDataServer, DamagedOrNestedCompressedNotificationsAreDropped)
{
    struct Case
    {
        const char* name;
        std::unique_ptr<CSProto::GsBody> body;
    };
    std::vector<Case> cases;
    // Both layers are valid LZ4, so the only reason to drop this one is that the unpacked packet
    // is itself a compressed notification.
    cases.push_back({"nested", Compressed(FakeGameServer::BuildPacket(GameData::CMD_COMPRESSED, 0, "P1",
                                                                      *Compressed(MailPacket(1))))});
    auto garbage = Body(GameData::CMD_COMPRESSED);
    garbage->stCSCompressedNtf.iLen = 64;
    std::memset(garbage->stCSCompressedNtf.abData, 0xF0, 64);
    cases.push_back({"garbage block", std::move(garbage)});
    auto empty = Body(GameData::CMD_COMPRESSED);
    cases.push_back({"empty block", std::move(empty)});
    auto cut = Compressed(MailPacket(1));
    // The data stay whole, but the stated length ends 8 bytes early, so the block breaks off
    // before its end.
    cut->stCSCompressedNtf.iLen -= 8;
    cases.push_back({"cut block", std::move(cut)});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Pushed without waiting, since a dropped notification leaves nothing to wait for.
        server.Push(GameData::CMD_COMPRESSED, *c.body);
    }
    // A plain mail after them shows that every one of them has been read.
    ASSERT_TRUE(PushAndWait(
        GameData::CMD_NEW_MAIL,
        *[] {
            auto mail = Body(GameData::CMD_NEW_MAIL);
            // The id 9 differs from the 77 inside the nested and cut packets. If one of those got
            // through, the count would not be 1 or this mail would not be the one found.
            mail->stMailEntry.ullMailID = 9;
            return mail;
        }(),
        [] { return GameData::self->GetMailCount() != 0; }));
    ASSERT_EQ(Data().GetMailCount(), 1u);
    EXPECT_NE(Data().GetMailInfoByID(9), nullptr);
}

TEST_F(GameDataServer, KillAppQuitsThroughTheNormalEnd)
{
    int quits = 0;
    GameData::SetQuitHandler([&quits] { ++quits; });
    ASSERT_TRUE(PushAndWait(GameData::CMD_KILL_APP, *Body(GameData::CMD_KILL_APP), [&] { return quits > 0; }));
    // The pump stops at the first quit, and the count then shows that the one push did not call
    // the handler twice.
    EXPECT_EQ(quits, 1);
}

TEST_F(GameDataServer, HeartNotificationIsRecorded)
{
    auto heart = Body(GameData::CMD_NEW_HEART);
    heart->stHeartRec.dwHeartID = 12;
    ASSERT_TRUE(PushAndWait(GameData::CMD_NEW_HEART, *heart, [] { return GameData::self->GetHeartCount() != 0; }));
    EXPECT_EQ(Data().GetHeartIDByOrderIndex(0), 12u);
}

// The same store without a server. The GUI, the panel centre and the message box come up before
// the data because an error code opens a box, and they go down in the reverse order.
class GameDataStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gui = std::make_unique<ScopedGui>();
        Lumora::PanelCenter::Create();
        Lumora::MessageBoxUI::InitMessageBox();
        GameData::Create();
        Lumora::PlayerData::Create();
    }
    void TearDown() override
    {
        Lumora::PlayerData::Destroy();
        GameData::Destroy();
        Lumora::MessageBoxUI::ReleaseMessageBox();
        // Works off the GUI messages still waiting after the box is released, while the desktop
        // and the panel centre exist.
        NPGUIDesktop::sInstance->ProcGUIMsg();
        Lumora::PanelCenter::Destroy();
        gui.reset();
    }
    static GameData& Data() { return *GameData::self; }
    std::unique_ptr<ScopedGui> gui;
    // The stores reach the registry's pages and the clock reads the game
    // data through the game's answers.
    ScopedAnswer<Lumora::SocialPages, Lumora::GameSocialPages> pages;
    // As members, both answers are in place before SetUp and stay until after TearDown, so the
    // stores have them during their whole life.
    ScopedAnswer<Lumora::StoreQueries, Lumora::GameStoreQueries> storeQueries;
};

TEST_F(GameDataStore, LoginRewardAppendsUntilReset)
{
    const int16_t week[GameData::LOGIN_REWARD_DAYS] = {1, 2, 3, 4, 5, 6, 7};
    Data().SetLoginReward(week);
    // The second week is added behind the first: 14 entries, with index 7 holding the first day
    // again. Indices outside 0 to 13 give null rather than wrapping round, and Reset empties the
    // list.
    Data().SetLoginReward(week);
    EXPECT_EQ(Data().GetLoginRewardCount(), 14u);
    ASSERT_NE(Data().GetLoginRewardByIndex(7), nullptr);
    EXPECT_EQ(*Data().GetLoginRewardByIndex(7), 1);
    EXPECT_EQ(Data().GetLoginRewardByIndex(14), nullptr);
    EXPECT_EQ(Data().GetLoginRewardByIndex(-1), nullptr);
    Data().Reset();
    EXPECT_EQ(Data().GetLoginRewardCount(), 0u);
}

TEST_F(GameDataStore, QuestionRulesAreTextIdsInThrees)
{
    EXPECT_EQ(Data().GetQARuleData(0), (std::array<int, 3>{239, 240, 241}));
    // The ids start at 239 and go up by three for each question: 239 + 3 * 6 = 257.
    EXPECT_EQ(Data().GetQARuleData(6), (std::array<int, 3>{257, 258, 259}));
}

TEST_F(GameDataStore, ScoreMessagesFormatTheScoreAndUseOddTitlesLiterally)
{
    // Texts 8 and 9 name the modes, 222 to 224 serve as titles or texts, and 235 takes the score
    // and then the mode's name.
    TestLanguage language({{8, "Endless"},
                           {9, "Quick"},
                           {222, "Rank %d"},
                           {223, "%s best"},
                           {224, "100%% great"},
                           {225, "plain"},
                           {235, "%d {point|points} in %s"}});
    Lumora::PlayerData::self->SetScoreQuickMode(12345);
    struct Case
    {
        int kind;
        const char* title;
        const char* text;
    };
    // Kind 2 fills text 235 with the grouped score and the mode, and "100%%" in its title becomes
    // "100%". Kind 1 has a title that asks for a number it is not given, so it is shown as
    // written. Kind 3 is unknown and yields two empty strings.
    const Case cases[] = {
        {2, "100% great", "12,345 points in Quick"},
        {1, "Rank %d", "Quick best"},
        {0, "100% great", "plain"},
        {3, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The starting values show that both strings are overwritten even for the unknown kind,
        // not left alone.
        std::string title = "x", text = "y";
        Data().GetCurrentShowScoreMessage(title, text, c.kind);
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(text, c.text);
    }
    // The noun follows the score the text writes.
    Lumora::PlayerData::self->SetScoreQuickMode(1);
    std::string title, text;
    Data().GetCurrentShowScoreMessage(title, text, 2);
    EXPECT_EQ(text, "1 point in Quick");
}

TEST_F(GameDataStore, ErrorCodesShowTheirTextInAOneButtonBox)
{
    TestLanguage language({{187, "Code ten"}});
    // Code 10 maps to text 187, the only text this test's language has.
    GameData::ShowErrorCode(Lumora::PT_NONE, 10);
    Lumora::MessageBoxUI* box = BoxProbe::Only();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(BoxProbe::Text(box), "Code ten");
    EXPECT_EQ(BoxProbe::Buttons(box), 1);
    // The first box has to be closed before the next code, since the probe looks for the only box
    // open.
    ASSERT_TRUE(BoxProbe::Press(box, 0));
    // Code 15 has no text of its own, yet a box still opens, with nothing written in it.
    GameData::ShowErrorCode(Lumora::PT_NONE, 15);
    ASSERT_NE(BoxProbe::Only(), nullptr);
    EXPECT_EQ(BoxProbe::Text(BoxProbe::Only()), "");
    EXPECT_EQ(GameData::ErrorCodeText(31), 198);
}

TEST_F(GameDataStore, NoticeMailsOutliveAResetAndAreFoundById)
{
    auto entry = std::make_unique<CSProto::NoticeEntry>();
    entry->construct();
    entry->ullNoticeID = 41;
    // With the whole field filled, the copy has to stop at the field's size; the length check
    // below would fail if it ran on or lost the last character.
    std::memset(entry->szContent, 'x', sizeof(entry->szContent)); // no terminator
    Data().AddNoticeMailInfo(entry.get());
    Data().AddNoticeMailInfo(nullptr);
    // Unlike the login rewards, notices are kept by Reset; ClearNoticeMailInfo is what removes
    // them. The null entry added before is ignored, so the count is 1.
    Data().Reset();
    ASSERT_EQ(Data().GetNoticeMailCount(), 1u);
    EXPECT_EQ(Data().GetNoticeMailInfoIndexByID(41), 0);
    EXPECT_EQ(Data().GetNoticeMailInfoIndexByID(42), -1);
    EXPECT_EQ(Data().GetNoticeMailInfoByIndex(0)->texts[1].size(), sizeof(entry->szContent));
    EXPECT_EQ(Data().GetNoticeMailInfoByIndex(1), nullptr);
    Data().ClearNoticeMailInfo();
    EXPECT_TRUE(Data().IsActivityDataChanged());
    EXPECT_EQ(Data().GetNoticeMailCount(), 0u);
}

TEST_F(GameDataStore, ServerClockRunsFromTheLastSync)
{
    EXPECT_FALSE(Data().IsServerTimeInit());
    Data().SetSyncServerTime(1000);
    Data().Update(1.5f);
    EXPECT_TRUE(Data().IsServerTimeInit());
    EXPECT_FLOAT_EQ(Data().GetDeltaTimeAfterSyncServer(), 1.5f);
    long now = 0;
    Lumora::TimeWraper::GetCurTime(now);
    // 1000 from the sync plus 1.5 s of updates is 1001.5, and the whole seconds are reported. The
    // time moves only through Update, so the test does not depend on the real clock.
    EXPECT_EQ(now, 1001);
    Data().Reset();
    EXPECT_FALSE(Data().IsServerTimeInit());
}

TEST(GameDataBundle, LanguageRowsSitAtTheirTextIds)
{
    const char* bundle = std::getenv("LUMORA_BUNDLE");
    ASSERT_NE(bundle, nullptr);
    NPGUILanguage::ShutDown();
    NPConfig::mGUILanguagePath = std::string(bundle) + "/Language/";
    NPGUILanguage::Init();
    struct Case
    {
        int id;
        const char* text;
    };
    const Case cases[] = {{9, "Quick"}, {8, "Endless"}, {224, "Great game!"}, {235, "New best score: %d {point|points}!"}};
    for (const Case& c : cases)
        EXPECT_EQ(Lumora::GetTranslation(c.id), c.text) << c.id;
    // For these ids only the presence of a text is checked, so their wording may change without
    // touching the test.
    for (int id : {142, 143, 144, 145, 170, 171, 174, 175, 176, 177, 180, 187, 198, 209, 213, 222, 223, 225, 239, 259})
        EXPECT_NE(Lumora::GetTranslation(id), "") << id;
    NPGUILanguage::ShutDown();
    NPConfig::mGUILanguagePath.clear();
}

// The box of a refused request says why, by the server's code.
TEST(GameDataBundle, EachServerErrorCodeShowsItsReason)
{
    const char* bundle = std::getenv("LUMORA_BUNDLE");
    ASSERT_NE(bundle, nullptr);
    NPGUILanguage::ShutDown();
    NPConfig::mGUILanguagePath = std::string(bundle) + "/Language/";
    NPGUILanguage::Init();
    struct Case
    {
        int16_t code;
        const char* reason;
    };
    const Case cases[] = {
        {10, "Not enough coins."},
        {11, "Not enough diamonds."},
        {12, "Not enough hearts."},
        {13, "This item is sold out."},
        {14, "This mail no longer exists."},
        {17, "This attachment has already been collected."},
        {23, "The mailbox is full."},
        {26, "This player cannot receive hearts yet."},
        {28, "The friend list is full."},
        {29, "The player was not found."},
        {30, "This is not possible right now."},
        {31, "Please try again later."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lumora::GetTranslation(GameData::ErrorCodeText(c.code)), c.reason) << c.code;
    // These codes have no reason of their own and map to 0. They include 9 and 32, just outside
    // the range of the table above, and gaps within it.
    for (int16_t code : {0, 9, 15, 16, 18, 22, 24, 25, 27, 32})
        EXPECT_EQ(GameData::ErrorCodeText(code), 0) << code;
    NPGUILanguage::ShutDown();
    NPConfig::mGUILanguagePath.clear();
}

// A key names one row: pages find their captions by key, so a second row
// under the same key would hide the first.
TEST(GameDataBundle, EveryKeyOfTheLanguageTableNamesOneRow)
{
    const char* bundle = std::getenv("LUMORA_BUNDLE");
    ASSERT_NE(bundle, nullptr);
    std::ifstream table(std::string(bundle) + "/Language/Language.csv");
    ASSERT_TRUE(table.good());
    std::map<std::string, int> firstLine;
    std::string line;
    int number = 0;
    while (std::getline(table, line)) {
        ++number;
        // For a line without a comma, find gives npos and the whole line is taken as the key.
        const std::string key = line.substr(0, line.find(','));
        if (key.empty())
            continue;
        // emplace leaves an existing entry alone, so on a duplicate at->second is the line where
        // the key first stood.
        auto [at, fresh] = firstLine.emplace(key, number);
        EXPECT_TRUE(fresh) << "\"" << key << "\" on lines " << at->second << " and " << number;
    }
    // Keeps the test from passing on a table that is nearly empty or was cut short.
    EXPECT_GT(number, 500);
}

// The loader splits a row at every comma (a comma inside a text is written
// "\d"), so a row with more fields than the header has columns shows pieces
// of its sentences in the wrong languages.
TEST(GameDataBundle, EveryRowOfTheLanguageTableHasTheHeadersColumns)
{
    const char* bundle = std::getenv("LUMORA_BUNDLE");
    ASSERT_NE(bundle, nullptr);
    std::ifstream table(std::string(bundle) + "/Language/Language.csv");
    ASSERT_TRUE(table.good());
    const auto fields = [](const std::string& line) { return std::count(line.begin(), line.end(), ',') + 1; };
    std::string line;
    ASSERT_TRUE(std::getline(table, line));
    // The header sets the measure: three commas make four fields, and each later line must have
    // the same number.
    const auto columns = fields(line);
    EXPECT_EQ(columns, 4) << "key, number, English, German";
    int number = 1;
    while (std::getline(table, line)) {
        ++number;
        EXPECT_EQ(fields(line), columns) << "line " << number << ": " << line;
    }
}

// Pages also find texts by their row's number (the row under the header is
// 0), and the keys "textN" and "unusedN" say the number their row must
// have: a row put in the middle of the table moves every row below it onto
// another page's number, so new rows go at the end or into an unused row.
TEST(GameDataBundle, NumberedKeysOfTheLanguageTableStayOnTheirRows)
{
    const char* bundle = std::getenv("LUMORA_BUNDLE");
    ASSERT_NE(bundle, nullptr);
    std::ifstream table(std::string(bundle) + "/Language/Language.csv");
    ASSERT_TRUE(table.good());
    std::string line;
    ASSERT_TRUE(std::getline(table, line));
    // Starts at -1 so that the first line after the header becomes row 0, matching the text ids.
    int row = -1;
    int numbered = 0;
    while (std::getline(table, line)) {
        ++row;
        const std::string key = line.substr(0, line.find(','));
        for (const std::string prefix : {"text", "unused"}) {
            // Only keys made of the prefix and digits are held to their row. "text12" must stand
            // on row 12, while "text" alone or "textual" is passed over; stoi therefore always
            // gets at least one digit and nothing else.
            if (key.compare(0, prefix.size(), prefix) != 0 || key.size() == prefix.size() ||
                key.find_first_not_of("0123456789", prefix.size()) != std::string::npos)
                continue;
            ++numbered;
            EXPECT_EQ(std::stoi(key.substr(prefix.size())), row) << "\"" << key << "\" is on row " << row;
        }
    }
    // If the key scheme changed and nothing matched any more, the loop would check nothing; this
    // bound makes that fail.
    EXPECT_GT(numbered, 100);
}

// The printf conversions ("%d", "%s", "%%") and the numbered slots ("{0}")
// of a text, in their order: what the code fills in must be there in every
// language, or the text is shown literally or loses its number.
std::vector<std::wstring> LanguageTextSlots(const std::wstring& text)
{
    std::vector<std::wstring> slots;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'%') {
            size_t end = i + 1;
            // Skips flags, width, precision and length letters up to the conversion letter, so
            // "%02d" is kept as one slot and differs from "%d".
            while (end < text.size() && std::wcschr(L"-+ #0123456789.hlLqjzt", text[end]) != nullptr)
                ++end;
            // A percent sign with nothing after it is no slot, as in "ends in %".
            if (end < text.size()) {
                slots.push_back(text.substr(i, end - i + 1));
                // Goes on behind the conversion. In "%d0%% price" the scan takes "%d", passes the
                // 0 as plain text and takes "%%" whole; without this step the second percent sign
                // would start a slot of its own.
                i = end;
            }
        } else if (text[i] == L'{') {
            const size_t close = text.find(L'}', i);
            // The first character after the brace that is not a digit must be the closing brace
            // itself. "{0}" passes, "{x}" fails at the x, and "{}" is ruled out by requiring
            // something in between.
            if (close != std::wstring::npos && close > i + 1 &&
                text.find_first_not_of(L"0123456789", i + 1) == close) {
                slots.push_back(text.substr(i, close - i + 1));
                i = close;
            }
        }
    }
    return slots;
}

TEST(GameDataBundle, LanguageTextSlotsAreTheConversionsAndNumberedSlotsInOrder)
{
    struct Case
    {
        const wchar_t* text;
        std::vector<std::wstring> slots;
    };
    const Case cases[] = {
        {L"plain", {}},
        {L"%dh %dm %ds", {L"%d", L"%d", L"%d"}},
        {L"%d0%% price", {L"%d", L"%%"}},
        {L"I scored %d points in %s!", {L"%d", L"%s"}},
        {L"%02d:%02d", {L"%02d", L"%02d"}},
        {L"{1} before {0}, {x} and {} are words", {L"{1}", L"{0}"}},
        {L"ends in %", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LanguageTextSlots(c.text), c.slots) << std::string(c.text, c.text + std::wcslen(c.text));
}

// Every text the game shows in English reads in German too: an empty German
// cell shows an empty caption, and a German text whose slots differ from the
// English one's is shown literally or with the wrong number in it.
TEST(GameDataBundle, EveryEnglishTextHasAGermanOneWithTheSameSlots)
{
    const char* bundle = std::getenv("LUMORA_BUNDLE");
    ASSERT_NE(bundle, nullptr);
    // A table of its own, loaded directly from the file, so the shared translation table and its
    // path stay untouched.
    NPGUILanguage table;
    ASSERT_TRUE(table.LoadCSV(std::string(bundle) + "/Language/Language.csv"));
    const auto utf8 = [](const std::wstring& text) { return NPStringUtil::UnicodeToUTF8(text); };
    size_t checked = 0;
    for (const NPGUILanguage::NPLineInfo& line : table.GetLines()) {
        // Rows without an English text show nothing in English and need no German one.
        if (line.texts.empty() || line.texts[0].empty())
            continue;
        ++checked;
        // Stops here on a row with one column, as the second text is read just below.
        ASSERT_GE(line.texts.size(), 2u) << line.key << " has no German column";
        const std::wstring& english = line.texts[0];
        const std::wstring& german = line.texts[1];
        EXPECT_FALSE(german.empty()) << line.key << " (\"" << utf8(english) << "\") has no German text";
        // The order counts as well as the set: "%d %s" against "%s %d" fails, because printf takes
        // its arguments by position.
        EXPECT_EQ(LanguageTextSlots(german), LanguageTextSlots(english))
            << line.key << ": \"" << utf8(english) << "\" against \"" << utf8(german) << "\"";
    }
    // Counts only rows that have an English text, so a table full of empty cells cannot pass.
    EXPECT_GT(checked, 300u);
}

} // namespace
