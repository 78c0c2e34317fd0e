/*
 * Runs debug commands and share reports against a fake game server. ParseCmd either acts at once
 * or, for "-gm", puts the rest of the line into a queue that is sent one command at a time; each
 * reply goes to the social pages and releases the next command. The server answers by script, so
 * delays, failures and player records can be set for each test. Replies are handled only while the
 * test pumps, which is why waiting is done with Pump and PumpFor.
 */
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CmdLineManager.h"
#include "DataServerFixture.h"
#include "GameData.h"
#include "LogReporter.h"
#include "PlayerData.h"
#include "RecordingSocialPages.h"

using Lumora::CmdLineManager;
using Lumora::LogReporter;

namespace {

// The id the server knows a share report by (ReportShareLogReq).
constexpr uint16_t kShareLogCmd = 202;

class DebugCommands : public DataServerFixture
{
protected:
    void SetUp() override
    {
        DataServerFixture::SetUp();
        Lumora::PlayerData::Create();
        Lumora::GameData::Create();
        CmdLineManager::Create();
        LogReporter::Create();
        // Counts the quits instead of ending the test process.
        Lumora::GameData::SetQuitHandler([this] { ++quits; });
    }
    void TearDown() override
    {
        // The handler holds this fixture, so it is taken away before anything else is torn down.
        // The managers then go in the reverse order of their creation.
        Lumora::GameData::SetQuitHandler(nullptr);
        LogReporter::Destroy();
        CmdLineManager::Destroy();
        Lumora::GameData::Destroy();
        Lumora::PlayerData::Destroy();
        DataServerFixture::TearDown();
    }
    static CmdLineManager& Commands() { return *CmdLineManager::self; }
    // Each command's reply echoes it.
    void EchoCommands()
    {
        // Sending the command back lets a test tell from the pages which reply belongs to which
        // command.
        server.SetScript(CmdLineManager::CMD_GM, [](const FakeGameServer::Request& request,
                                                    FakeGameServer::Reply& reply) {
            const std::string answer = std::string("done ") + request.body->stGMCmdReq.szCmd;
            std::strncpy(reply.body->stGMCmdRes.szAnswer, answer.c_str(), sizeof(reply.body->stGMCmdRes.szAnswer) - 1);
        });
    }

    RecordingSocialPages pages;
    int quits = 0;
};

} // namespace

TEST_F(DebugCommands, WordsWithoutTheirBlankDoNothing)
{
    // A command needs the blank after its word. "-kill" alone is ignored, and so is "-gm", which
    // would otherwise queue an empty command.
    Commands().ParseCmd(nullptr);
    Commands().ParseCmd("-kill");
    Commands().ParseCmd("-gm");
    Commands().ParseCmd("-other thing");
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(Commands().GetQueue().empty());
    Commands().ParseCmd("-rp 40"); // the recorder's percentage: no request, no quit
    Commands().ParseCmd("-debug x");
    Commands().ParseCmd("-del x");
    Commands().ParseCmd("-kill now");
    EXPECT_EQ(quits, 1) << "\"-kill\" and a word end the process";
    // A request sent by mistake would need a moment to arrive, so the test waits before counting.
    PumpFor(50);
    EXPECT_EQ(RequestCount(CmdLineManager::CMD_GM), 0);
}

TEST_F(DebugCommands, GameMasterCommandsGoOneAfterTheOthersReply)
{
    EchoCommands();
    // The delay keeps the first command open long enough to look at the queue.
    server.SetReplyDelay(std::chrono::milliseconds(100));
    Commands().ParseCmd("-gm add coins 5");
    Commands().ParseCmd("-gm add hearts 2");
    EXPECT_EQ(Commands().GetQueue().size(), 2u);
    FakeGameServer::Request first;
    ASSERT_TRUE(server.WaitForRequest(CmdLineManager::CMD_GM, &first));
    EXPECT_STREQ(first.body->stGMCmdReq.szCmd, "add coins 5");
    // 40 ms is well below the reply delay of 100 ms, so the first reply cannot have arrived and a
    // second request would be a fault in the order.
    PumpFor(40);
    EXPECT_EQ(RequestCount(CmdLineManager::CMD_GM), 1) << "the second waits for the first reply";
    ASSERT_TRUE(Pump([this] { return pages.calls.size() == 2; }));
    EXPECT_EQ(pages.calls, (std::vector<std::string>{"ShowGMReply done add coins 5", "ShowGMReply done add hearts 2"}));
    EXPECT_TRUE(Commands().GetQueue().empty());
    EXPECT_FALSE(Commands().IsInFlight());
}

TEST_F(DebugCommands, ALongCommandIsCutTo255BytesBetweenCharacters)
{
    EchoCommands();
    // 300 bytes are cut to 255.
    Commands().ParseCmd(("-gm " + std::string(300, 'a')).c_str());
    FakeGameServer::Request request;
    ASSERT_TRUE(server.WaitForRequest(CmdLineManager::CMD_GM, &request));
    EXPECT_EQ(std::string(request.body->stGMCmdReq.szCmd), std::string(255, 'a'));
    // Waits for the first reply, so the next command does not have to queue behind it.
    ASSERT_TRUE(Pump([this] { return !pages.calls.empty(); }));
    // The last character takes two bytes, so 254 and 2 make 256, one too many. A cut at 255 would
    // split it, so the whole character is dropped and 254 bytes remain.
    Commands().ParseCmd(("-gm " + std::string(254, 'b') + "\xC3\xA9").c_str());
    ASSERT_TRUE(server.WaitForRequest(CmdLineManager::CMD_GM, &request));
    EXPECT_EQ(std::string(request.body->stGMCmdReq.szCmd), std::string(254, 'b')) << "no half character";
}

TEST_F(DebugCommands, TheReplysPlayerRecordIsAppliedOnlyWhenItHoldsOne)
{
    struct Case
    {
        char hasPlayer;
        unsigned coins; // the player's coins after the reply
    };
    Lumora::PlayerData::self->UpdateCoinNumFromReward(77);
    // Both replies carry 4321 coins and differ only in the flag. The case without a player runs
    // first, because the coins stay changed after the other.
    for (const Case& c : {Case{0, 77}, Case{1, 4321}}) {
        server.SetScript(CmdLineManager::CMD_GM, [c](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
            reply.body->stGMCmdRes.chHasPlayer = c.hasPlayer;
            reply.body->stGMCmdRes.stPlayer.dwCoin = 4321;
            std::strcpy(reply.body->stGMCmdRes.szAnswer, "ok");
        });
        pages.calls.clear();
        Commands().ParseCmd("-gm give");
        ASSERT_TRUE(Pump([this] { return !pages.calls.empty(); }));
        EXPECT_EQ(Lumora::PlayerData::self->GetCoins(), c.coins) << int(c.hasPlayer);
    }
}

TEST_F(DebugCommands, AFailureDropsEveryQueuedCommand)
{
    server.CloseOnRequest(CmdLineManager::CMD_GM);
    Commands().ParseCmd("-gm one");
    Commands().ParseCmd("-gm two");
    // One message appears for two commands: the second is dropped with the first and never
    // reported by itself. The flag is cleared too, so a later command is not held up.
    ASSERT_TRUE(Pump([this] { return !pages.calls.empty(); }));
    EXPECT_EQ(pages.calls, (std::vector<std::string>{"ShowGMReply GM command failed"}));
    EXPECT_TRUE(Commands().GetQueue().empty());
    EXPECT_FALSE(Commands().IsInFlight());
}

TEST_F(DebugCommands, SharesAreReportedByTheirKey)
{
    struct Case
    {
        const char* key;
        int mode; // -1: nothing is sent
        int type;
    };
    // The end of the key gives the mode: HIGH_SCORE 0, CROWN 1, BEST_SCORE 2. FRIEND or MOMENT
    // gives the type, 1 or 0. The invitation has its own mode, 3, with the type of a friend share.
    const Case cases[] = {
        {"MSG_SHARE_FRIEND_HIGH_SCORE", 0, 1},
        {"MSG_SHARE_FRIEND_BEST_SCORE", 2, 1},
        {"MSG_SHARE_FRIEND_CROWN", 1, 1},
        {"MSG_SHARE_MOMENT_HIGH_SCORE", 0, 0},
        {"MSG_SHARE_MOMENT_BEST_SCORE", 2, 0},
        {"MSG_SHARE_MOMENT_CROWN", 1, 0},
        {"", -1, 0},
        {"MSG_OTHER", -1, 0},
        {"MSG_INVITE", 3, 1},
    };
    Lumora::PlayerData::self->SetCurrentInviteInfo(2);
    for (const Case& c : cases) {
        LogReporter::self->SetCurShareKey(c.key);
        LogReporter::self->SendCurShareLog();
        // Nothing can be awaited for a key that sends nothing. A stray report would show in the
        // count at the end, where nine cases less these two make 7.
        if (c.mode < 0)
            continue;
        FakeGameServer::Request request;
        ASSERT_TRUE(server.WaitForRequest(kShareLogCmd, &request)) << c.key;
        EXPECT_EQ(request.body->stReportShareLogReq.bMode, c.mode) << c.key;
        EXPECT_EQ(request.body->stReportShareLogReq.bType, c.type) << c.key;
    }
    // Gives a late, unwanted report time to arrive before the count.
    PumpFor(50);
    EXPECT_EQ(RequestCount(kShareLogCmd), 7) << "empty and unknown keys send nothing";
    EXPECT_EQ(Lumora::PlayerData::self->GetCurrentInviteInfo(), 1) << "an invitation uses one up";
}
