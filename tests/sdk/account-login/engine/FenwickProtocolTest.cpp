/*
 * Runs the account login engine against fake servers on the loopback address and checks the fields
 * it sends, what it keeps from replies and how often it retries. A test gives the server a script,
 * makes an engine, starts a request and then turns the run loop until RecordingDelegate has
 * counted the wanted number of ends. The delegate and the server keep counting when a test makes a
 * new engine, so table-driven tests take the counts before each request and compare with those.
 * Time-outs are reached by advancing the test clock, not by waiting.
 */
#include "DeploySettings.h"
#include "FakeAccountServer.h"
#include "FenwickConfFolder.h"
#include "FenwickProtocol.h"
#include "FenwickTestLoop.h"
#include "FenwickTlv_0x100.h"
#include "FenwickTlv_0x105.h"
#include "FenwickTlv_0x107.h"
#include "FenwickTlv_0x141.h"
#include "FenwickTlv_0x17.h"
#include "FenwickTlv_0x18.h"
#include "FenwickTlv_0x2.h"
#include "FenwickTlv_Buff.h"
#include "FenwickTlv_String.h"
#include "NetworkState.h"
#include "TryServerSet.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Answer = FakeAccountServer::Answer;
using Action = FakeAccountServer::Action;
using Request = FakeAccountServer::Request;
using Tags = std::vector<uint16_t>;

struct Outcome
{
    int successes = 0;
    int pictures = 0;
    std::vector<int32_t> failures;
    std::vector<stNetworkInfo> reports;
};

class RecordingDelegate : public FenwickProtocolDelegate
{
public:
    // Pings end here too: one answered with a server time counts as a success, just as a login
    // does.
    void loginSuccessSig(const FenwickSigList*, const FenwickUserInfo*, const std::vector<uint8_t>*) override
    {
        ++outcome.successes;
    }
    void loginFailed(int32_t code, const std::string*) override { outcome.failures.push_back(code); }
    void showPicture(const std::vector<uint8_t>*) override { ++outcome.pictures; }
    void networkInfo(const stNetworkInfo* info) override { outcome.reports.push_back(*info); }

    // Counts the callbacks that finish a request. Network reports are left out because they come
    // per attempt: a ping that breaks six times gives six reports but one end.
    int Ends() const { return outcome.successes + outcome.pictures + int(outcome.failures.size()); }

    Outcome outcome;
};

Answer Reply(uint16_t sub, uint8_t code, std::vector<std::shared_ptr<FenwickTlv>> fields = {})
{
    return Answer{Action::Reply, FakeAccountServer::LoginReply(sub, code, fields)};
}

class FenwickProtocolTest : public ::testing::Test
{
protected:
    static constexpr uint16_t kClientVer = 8001;

    // The saved Wi-Fi server set is removed, the network type forced and the host order fixed, so
    // that neither an earlier run nor the machine decides which server the engine tries.
    void SetUp() override
    {
        unlink(FenwickConfFolder::DataSafeFilePathWithName("ServerSetForWifi").c_str());
        NetworkState::ForceType(NetworkState::kWifi);
        TryServerSet::SetHostOrderSourceForTest([] { return 1; });
    }

    void TearDown() override
    {
        // The engine goes first, while the network type and host order it was made under are still
        // in force.
        engine.reset();
        NetworkState::Reset();
        TryServerSet::SetHostOrderSourceForTest(nullptr);
        DeploySettings::Clear();
        unlink(FenwickConfFolder::DataSafeFilePathWithName("ServerSetForWifi").c_str());
    }

    // The engine against one fake server, fixed as its only server.
    void Make(FakeAccountServer::Script script)
    {
        // An ASSERT in a helper leaves only the helper, so the calling test goes on after a
        // failure here. The port is read from the server once it has started.
        ASSERT_TRUE(server.Start(std::move(script)));
        MakeEngine();
        std::string host = "127.0.0.1";
        ASSERT_TRUE(engine->setServerIp(&host, server.Port()));
    }

    void MakeEngine()
    {
        // Replaces any engine of an earlier table row, so fields held by that one do not carry
        // over. The delegate is shared and keeps its counts.
        engine = std::make_unique<FenwickProtocol>(loop, kClientVer, 0x601, 1, &delegate);
        auto tlv100 = std::make_shared<FenwickTlv_0x100>();
        tlv100->dwAppClientVer = 0x601;
        engine->addBasicTlv(tlv100);
        engine->addBasicTlv(std::make_shared<FenwickTlv_0x107>());
        // Tickets from a login are filed under this appid, which is why a later test looks for the
        // key "1001".
        engine->setLoginAppid(1001, 1);
    }

    bool WaitForEnds(int ends)
    {
        // The number is a running total for the delegate, not for the current request; after
        // earlier requests, pass the old Ends() plus one.
        return RunLoopUntil(loop, [&] { return delegate.Ends() >= ends; });
    }

    MemSig PasswordTicket(uint32_t uin)
    {
        uint8_t digest[16] = {1, 2, 3};
        MemSig sig;
        EXPECT_TRUE(engine->genTGTGTbyPasswd(digest, uin, 1, &sig));
        return sig;
    }

    FenwickTestClock wall;
    SdkRunLoop loop;
    FakeAccountServer server;
    RecordingDelegate delegate;
    std::unique_ptr<FenwickProtocol> engine;
    std::array<uint8_t, 16> ticketKey = {};
};

TEST_F(FenwickProtocolTest, PingSendsVersionAndUnknownOperator)
{
    Make([](const Request&) { return Reply(0, 0); });
    ASSERT_EQ(engine->pingServer(), FenwickProtocol::kStartOk);
    // False while a ping is running; it turns true again once the ping has failed or been reset.
    EXPECT_FALSE(engine->hasPingServer());
    ASSERT_TRUE(WaitForEnds(1));

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].command, 0x811);
    // The 0x100 and 0x107 fields added by MakeEngine are held by the engine but do not go out with
    // a ping.
    EXPECT_EQ(requests[0].Tags(), (Tags{0x18, 0x141}));
    EXPECT_EQ(requests[0].Field<FenwickTlv_0x18>(0x18)->dwAppClientVer, kClientVer);
    EXPECT_EQ(requests[0].Field<FenwickTlv_0x141>(0x141)->sOperator, "Unknown");
}

TEST_F(FenwickProtocolTest, ServerTimeFollowsTheReplyTime)
{
    Make([this](const Request&) {
        auto time = std::make_shared<FenwickTlv_0x17>();
        time->dwTime = uint32_t(wall.Now()) + 100;
        time->dwClientIP = 0x7F000001;
        return Reply(0, 0, {time});
    });
    EXPECT_EQ(engine->serverTime(), 0u);
    ASSERT_EQ(engine->pingServer(), 0);
    ASSERT_TRUE(WaitForEnds(1));
    EXPECT_EQ(engine->cPingRst(), FenwickProtocol::kPingAnswered);
    EXPECT_EQ(engine->dwDiffTime(), 100);
    EXPECT_EQ(engine->dwClientIP(), 0x7F000001u);
    // The engine keeps the difference of 100 s, not the time itself, so the server time moves on
    // with the local clock: 50 s later it is still 100 s ahead.
    wall.Advance(50);
    EXPECT_EQ(engine->serverTime(), uint32_t(wall.Now()) + 100);
    EXPECT_EQ(delegate.outcome.successes, 1);
}

// A ping answered without a server time used to stay "running", so a login
// waiting for it never started.
TEST_F(FenwickProtocolTest, PingReplyWithoutServerTimeEndsThePing)
{
    struct Case
    {
        uint8_t code;
    } cases[] = {{0}, {16}};
    // Each row has its own server, delegate and engine, so one end is enough to wait for. Both
    // reply codes lack the time field and must leave the ping as failed, not running.
    for (const Case& c : cases) {
        FakeAccountServer peer;
        ASSERT_TRUE(peer.Start([&](const Request&) { return Reply(0, c.code); }));
        RecordingDelegate watcher;
        FenwickProtocol ping(loop, kClientVer, 1, 1, &watcher);
        std::string host = "127.0.0.1";
        ping.setServerIp(&host, peer.Port());
        ASSERT_EQ(ping.pingServer(), 0);
        ASSERT_TRUE(RunLoopUntil(loop, [&] { return watcher.Ends() == 1; }));
        EXPECT_EQ(ping.cPingRst(), FenwickProtocol::kPingFailed) << int(c.code);
        EXPECT_TRUE(ping.hasPingServer());
    }
}

TEST_F(FenwickProtocolTest, BrokenPingIsSentSixTimesThenFails)
{
    Make([](const Request&) { return Answer{Action::Drop, {}}; });
    ASSERT_EQ(engine->pingServer(), 0);
    ASSERT_TRUE(WaitForEnds(1));
    // Keeps the loop turning after the failure, so that a seventh attempt would show in the counts
    // below.
    RunLoopFor(loop, 0.1);
    EXPECT_EQ(server.RequestCount(), 6u);
    EXPECT_EQ(server.Connections(), 6);
    EXPECT_EQ(engine->cPingRst(), FenwickProtocol::kPingFailed);
    EXPECT_EQ(delegate.outcome.failures, (std::vector<int32_t>{1}));
    ASSERT_EQ(delegate.outcome.reports.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(delegate.outcome.reports[i].wRst, FenwickProtocol::kRstBroken);
        // Tries are numbered from 0, so the six reports carry 0 to 5.
        EXPECT_EQ(delegate.outcome.reports[i].wTry, i);
    }
}

TEST_F(FenwickProtocolTest, BrokenPingMovesToTheNextServerOfTheList)
{
    FakeAccountServer builtin, fallback;
    ASSERT_TRUE(builtin.Start([](const Request&) { return Answer{Action::Drop, {}}; }));
    ASSERT_TRUE(fallback.Start([](const Request&) { return Answer{Action::Drop, {}}; }));
    DeploySettings::Set("accountLogin.builtinHostA", "127.0.0.1");
    DeploySettings::Set("accountLogin.builtinHostB", "127.0.0.1");
    DeploySettings::Set("accountLogin.builtinHostPort", builtin.Port());
    DeploySettings::Set("accountLogin.defaultServerIp", "127.0.0.1");
    DeploySettings::Set("accountLogin.defaultServerPort", fallback.Port());
    // No setServerIp here: a fixed server would keep the engine from walking the list. The
    // settings are in place before the engine is made.
    MakeEngine();

    // The list ends the ping before the six tries seen with a fixed server: three servers give
    // three connections and a single failure.
    ASSERT_EQ(engine->pingServer(), 0);
    ASSERT_TRUE(WaitForEnds(1));
    // Two built-in names, then the default; the list then has no next server.
    EXPECT_EQ(builtin.Connections(), 2);
    EXPECT_EQ(fallback.Connections(), 1);
    EXPECT_EQ(engine->cPingRst(), FenwickProtocol::kPingFailed);
    EXPECT_EQ(delegate.outcome.failures, (std::vector<int32_t>{1}));
}

TEST_F(FenwickProtocolTest, LongHostTextIsCutToFitItsField)
{
    const std::string longHost(40, 'h');
    DeploySettings::Set("accountLogin.builtinHostA", longHost);
    DeploySettings::Set("accountLogin.builtinHostB", longHost);
    DeploySettings::Set("accountLogin.defaultServerIp", "");
    MakeEngine();
    engine->connectToRemortServer();
    // The field holds kHostLength bytes with the closing zero, so 31 of the 40 characters remain.
    EXPECT_EQ(std::strlen(engine->stInfo().acHostName), stNetworkInfo::kHostLength - 1);
    EXPECT_EQ(std::string(engine->stInfo().acHostName), longHost.substr(0, 31));
}

// Each row gives the engine some held fields and names the start result and the tags expected on
// the wire, in order. A held picture session (0x104) shortens the request to that field and the
// ticket; 0x108 needs 0x109 beside it, or the login is refused with 4 before anything is sent.
TEST_F(FenwickProtocolTest, PasswordLoginFieldsFollowWhatIsHeld)
{
    struct Case
    {
        const char* name;
        std::vector<uint16_t> held;
        int32_t start;
        Tags sent;
    } cases[] = {
        {"first request", {}, 0, {0x100, 0x107, 0x116, 0x106}},
        {"picture session held", {0x104}, 0, {0x104, 0x106}},
        {"ksid and device id", {0x108, 0x109}, 0, {0x108, 0x109, 0x100, 0x107, 0x116, 0x106}},
        {"ksid without device id", {0x108}, 4, {}},
    };
    ASSERT_TRUE(server.Start([](const Request&) { return Reply(1, 0); }));
    std::string host = "127.0.0.1";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeEngine();
        engine->setServerIp(&host, server.Port());
        for (uint16_t tag : c.held) {
            std::shared_ptr<FenwickTlv> tlv;
            // 0x109 is held as a string field and the other tags as plain buffers, so the type has
            // to follow the tag.
            if (tag == 0x109) {
                auto text = std::make_shared<FenwickTlv_String>(tag);
                text->sString = "010203040506070";
                tlv = text;
            } else {
                auto buff = std::make_shared<FenwickTlv_Buff>(tag);
                buff->acSigBuff = {1, 2, 3};
                tlv = buff;
            }
            engine->addBasicTlv(tlv);
        }
        size_t before = server.RequestCount();
        MemSig ticket = PasswordTicket(12345);
        int ends = delegate.Ends();
        ASSERT_EQ(engine->loginWithPasswd(&ticket), c.start);
        if (c.start != 0) {
            // Nothing ends when the start is refused, so there is no callback to wait for; the
            // loop turns briefly to show that no request slips out.
            RunLoopFor(loop, 0.1);
            EXPECT_EQ(server.RequestCount(), before);
            continue;
        }
        ASSERT_TRUE(WaitForEnds(ends + 1));
        // The server collects the requests of all rows, so the last one belongs to this row.
        Request sent = server.Requests().back();
        EXPECT_EQ(sent.subCommand, 1);
        EXPECT_EQ(sent.Tags(), c.sent);
        EXPECT_EQ(sent.Field<FenwickTlv_Buff>(0x106)->acSigBuff, ticket.sig);
    }
}

TEST_F(FenwickProtocolTest, PasswordTicketIsEightyBytes)
{
    MakeEngine();
    MemSig ticket = PasswordTicket(12345);
    EXPECT_EQ(ticket.sigName, "TGTGT");
    EXPECT_EQ(ticket.dwAppid, 1001u);
    EXPECT_EQ(ticket.sig.size(), 80u);
    EXPECT_EQ(ticket.sigKey.size(), 16u);

    // This engine holds neither 0x100 nor 0x107 and makes no ticket. The silent-server test adds
    // both and gets one without calling setLoginAppid, so the appid is not what is missing here.
    FenwickProtocol bare(loop, kClientVer, 1, 1, &delegate);
    uint8_t digest[16] = {};
    MemSig out;
    EXPECT_FALSE(bare.genTGTGTbyPasswd(digest, 1, 0, &out));
}

TEST_F(FenwickProtocolTest, BrokenRequestsAreResentByKind)
{
    struct Case
    {
        const char* name;
        int32_t function;
        size_t sent;
    } cases[] = {
        {"password login: one resend", FenwickProtocol::kLoginWithPasswd, 2},
        {"name to uin: one resend", FenwickProtocol::kNameToUin, 2},
        {"picture answer: none", FenwickProtocol::kCheckPic, 1},
    };
    ASSERT_TRUE(server.Start([](const Request&) { return Answer{Action::Drop, {}}; }));
    std::string host = "127.0.0.1";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeEngine();
        engine->setServerIp(&host, server.Port());
        auto name = std::make_shared<FenwickTlv_String>(0x112);
        name->sString = "1234";
        engine->addBasicTlv(name);
        // The session is built here but added only for the picture answer. Holding 0x104 would
        // turn the password login into its short form and change what that row tests.
        auto session = std::make_shared<FenwickTlv_Buff>(0x104);
        auto code = std::make_shared<FenwickTlv_0x2>();
        engine->addBasicTlv(code);
        MemSig ticket = PasswordTicket(12345);
        size_t before = server.RequestCount();
        int ends = delegate.Ends();
        // Starts at -1 so that a row which starts nothing cannot pass the check for 0 below.
        int32_t start = -1;
        if (c.function == FenwickProtocol::kLoginWithPasswd)
            start = engine->loginWithPasswd(&ticket);
        else if (c.function == FenwickProtocol::kNameToUin)
            start = engine->nameToUin();
        else {
            engine->addBasicTlv(session);
            start = engine->checkPic();
        }
        ASSERT_EQ(start, 0);
        ASSERT_TRUE(WaitForEnds(ends + 1));
        RunLoopFor(loop, 0.1);
        // The count includes the first request, so 2 means one resend. It is a difference because
        // the rows share one server.
        EXPECT_EQ(server.RequestCount() - before, c.sent);
        EXPECT_EQ(delegate.outcome.failures.back(), 1);
        // The engine must be idle again after the failure, or it would still look busy with the
        // old request.
        EXPECT_EQ(engine->nowFunction(), FenwickProtocol::kNone);
    }
}

// Replies that arrive but cannot be read end with failure 6 and a kRstBadReply report, unlike a
// broken connection, which gives failure 1. The rows damage the frame's end, the field list and
// the encryption of the nested list in turn.
TEST_F(FenwickProtocolTest, DamagedRepliesTakeTheBadReplyPath)
{
    struct Case
    {
        const char* name;
        std::function<Answer(const Request&)> answer;
    } cases[] = {
        {"bad ETX",
         [](const Request&) {
             return Answer{Action::BadEtx, FakeAccountServer::LoginReply(1, 0, {})};
         }},
        {"truncated field list",
         [](const Request&) {
             return Answer{Action::Reply, {0x00, 0x01, 0x00, 0x00, 0x02, 0x01, 0x00}};
         }},
        {"0x119 under another key",
         [](const Request&) {
             uint8_t wrongKey[16] = {9};
             auto nested = std::make_shared<FenwickTlv_Buff>(0x119);
             nested->acSigBuff = FakeAccountServer::NestedList({}, wrongKey);
             return Reply(1, 0, {nested});
         }},
    };
    // The script reads this index while the server answers and the test changes it between rows,
    // hence the atomic. It is set before the request that needs it.
    std::atomic<size_t> which{0};
    ASSERT_TRUE(server.Start([&](const Request& r) { return cases[which].answer(r); }));
    std::string host = "127.0.0.1";
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SCOPED_TRACE(cases[i].name);
        which = i;
        MakeEngine();
        engine->setServerIp(&host, server.Port());
        MemSig ticket = PasswordTicket(12345);
        int ends = delegate.Ends();
        ASSERT_EQ(engine->loginWithPasswd(&ticket), 0);
        ASSERT_TRUE(WaitForEnds(ends + 1));
        EXPECT_EQ(delegate.outcome.failures.back(), 6);
        EXPECT_EQ(delegate.outcome.reports.back().wRst, FenwickProtocol::kRstBadReply);
        EXPECT_STREQ(delegate.outcome.reports.back().acErrorStr, "return pkg error");
    }
}

TEST_F(FenwickProtocolTest, PictureReplyKeepsSessionAndPicture)
{
    Make([](const Request&) {
        auto session = std::make_shared<FenwickTlv_Buff>(0x104);
        session->acSigBuff = {4, 4};
        auto picture = std::make_shared<FenwickTlv_0x105>();
        picture->acSig = {5};
        picture->acPicData = {0x89, 'P', 'N', 'G'};
        // Code 2 ends the login through showPicture instead of success or failure. Both fields
        // stay with the engine afterwards; the kept 0x104 is what makes a following password login
        // use the short form.
        return Reply(1, 2, {session, picture});
    });
    MemSig ticket = PasswordTicket(12345);
    ASSERT_EQ(engine->loginWithPasswd(&ticket), 0);
    ASSERT_TRUE(WaitForEnds(1));
    EXPECT_EQ(delegate.outcome.pictures, 1);
    ASSERT_NE(engine->basicTlvByTag(0x104), nullptr);
    auto picture = std::dynamic_pointer_cast<FenwickTlv_0x105>(engine->basicTlvByTag(0x105));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->acPicData.size(), 4u);
}

TEST_F(FenwickProtocolTest, NestedTicketsAreStoredUnderTheRunningAppid)
{
    Make([this](const Request& request) {
        auto st = std::make_shared<FenwickTlv_Buff>(0x114);
        st->acSigBuff = {0x57};
        auto tgt = std::make_shared<FenwickTlv_Buff>(0x10a);
        tgt->acSigBuff = {0x47};
        auto nested = std::make_shared<FenwickTlv_Buff>(0x119);
        // The client's ticket key is inside the password ticket it sent;
        // the test knows it from the ticket it made.
        nested->acSigBuff = FakeAccountServer::NestedList({st, tgt}, ticketKey.data());
        (void)request;
        return Reply(1, 0, {nested});
    });
    MemSig ticket = PasswordTicket(12345);
    // The script uses this key when the request arrives, so it has to be copied before the login
    // starts. With another key the engine could not open the nested list and would report a bad
    // reply.
    std::copy_n(ticket.sigKey.begin(), 16, ticketKey.begin());
    ASSERT_EQ(engine->loginWithPasswd(&ticket), 0);
    ASSERT_TRUE(WaitForEnds(1));
    ASSERT_EQ(delegate.outcome.successes, 1);
    // Tickets from the nested list are found by tag first and then by the appid as decimal text.
    const auto* st = engine->sigTlvDictByTag(0x114);
    ASSERT_NE(st, nullptr);
    ASSERT_EQ(st->count("1001"), 1u);
    EXPECT_EQ(std::static_pointer_cast<FenwickTlv_Buff>(st->at("1001"))->acSigBuff, (std::vector<uint8_t>{0x57}));
    // The 0x119 wrapper is opened and not kept among the basic fields; its contents are.
    EXPECT_EQ(engine->basicTlvByTag(0x119), nullptr);
}

TEST_F(FenwickProtocolTest, ResetDuringAPingLetsLaterLoginsGo)
{
    // Silence leaves the ping running, so only the reset can explain the change of hasPingServer()
    // below.
    Make([](const Request&) { return Answer{Action::Silence, {}}; });
    ASSERT_EQ(engine->pingServer(), 0);
    EXPECT_FALSE(engine->hasPingServer());
    engine->resetProtocol();
    EXPECT_TRUE(engine->hasPingServer());
}

// A server that never answers: the read time-out (the server's 5 s on a
// fixed server) ends the wait like a broken connection, and the login is
// sent once more before it fails.
TEST_F(FenwickProtocolTest, SilentServerTimesOutAndIsAskedOnceMore)
{
    ASSERT_TRUE(server.Start([](const Request&) { return Answer{Action::Silence, {}}; }));
    FenwickProtocol silent(loop, kClientVer, 1, 1, &delegate);
    // Without these two fields genTGTGTbyPasswd would refuse to make the ticket.
    auto tlv100 = std::make_shared<FenwickTlv_0x100>();
    silent.addBasicTlv(tlv100);
    silent.addBasicTlv(std::make_shared<FenwickTlv_0x107>());
    std::string host = "127.0.0.1";
    silent.setServerIp(&host, server.Port());
    uint8_t digest[16] = {};
    MemSig ticket;
    ASSERT_TRUE(silent.genTGTGTbyPasswd(digest, 1, 0, &ticket));
    ASSERT_EQ(silent.loginWithPasswd(&ticket), 0);

    // The request must have reached the server before the clock moves, so that it is the wait for
    // the reply that runs out. The short run afterwards shows that real time alone ends nothing.
    ASSERT_TRUE(RunLoopUntil(loop, [&] { return server.RequestCount() == 1; }));
    RunLoopFor(loop, 0.05);
    EXPECT_EQ(delegate.Ends(), 0);
    // One second past the limit ends the first wait. The resend starts a wait of its own, so the
    // clock has to be moved a second time before the login fails.
    wall.Advance(RemortServerList::kFixedTimeout + 1);
    ASSERT_TRUE(RunLoopUntil(loop, [&] { return server.RequestCount() == 2; }));
    EXPECT_EQ(delegate.Ends(), 0);
    wall.Advance(RemortServerList::kFixedTimeout + 1);
    ASSERT_TRUE(RunLoopUntil(loop, [&] { return delegate.Ends() == 1; }));
    EXPECT_EQ(delegate.outcome.failures, (std::vector<int32_t>{1}));
    // Each timed-out attempt gives a report, but the delegate hears of one failure, after the
    // second.
    ASSERT_EQ(delegate.outcome.reports.size(), 2u);
    EXPECT_STREQ(delegate.outcome.reports[0].acErrorStr, "read timed out");
}

} // namespace
