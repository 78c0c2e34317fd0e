/*
 * Runs FenwickSdk end to end against a fake account server on the local host. The fixture points
 * the server settings at that server, and Create() builds the SDK and waits for its creation ping.
 * Login calls return a start code at once; the outcome reaches Caller later, while the run loop
 * turns, so tests wait for a number of callbacks before they look at results. AccountService
 * answers on the server's threads, steered by switches the tests set beforehand, and keeps what it
 * received for later checks.
 */
#include "DeploySettings.h"
#include "FakeAccountServer.h"
#include "FenwickConfFolder.h"
#include "FenwickLog.h"
#include "FenwickSdk.h"
#include "FenwickTestLoop.h"
#include "FenwickTlv_0x100.h"
#include "FenwickTlv_0x105.h"
#include "FenwickTlv_0x113.h"
#include "FenwickTlv_0x141.h"
#include "FenwickTlv_0x17.h"
#include "FenwickTlv_0x18.h"
#include "FenwickTlv_0x2.h"
#include "FenwickTlv_0xa.h"
#include "FenwickTlv_Buff.h"
#include "FenwickTlv_String.h"
#include "FenwickTranSdk.h"
#include "FenwickWireInts.h"
#include "LinuxPaths.h"
#include "Md5HashBuffer.h"
#include "MivoCipher.h"
#include "NetworkState.h"
#include "TryServerSet.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Answer = FakeAccountServer::Answer;
using Action = FakeAccountServer::Action;
using Request = FakeAccountServer::Request;
using Bytes = std::vector<uint8_t>;
using TlvList = std::vector<std::shared_ptr<FenwickTlv>>;

constexpr uint32_t kAppid = 1001;
const std::string kPassword = "secret";
// Handed out by the service as the session key, and used again to open report bodies and seal
// their replies.
const Bytes kStKey = {0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x5b, 0x5c, 0x5d, 0x5e, 0x5f, 0x50};
// Must stay 16 bytes: it also serves as the sealing key for exchange answers, and Handle refuses a
// key of another length.
const Bytes kTgtKey = {0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x7b, 0x7c, 0x7d, 0x7e, 0x7f, 0x70};
const Bytes kKsid = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

Bytes ToBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// plainLength goes in as the buffer's capacity and comes out as the plain length. A failed
// decryption gives an empty result, which callers recognise by its size.
Bytes Open(const uint8_t* cipher, size_t length, const uint8_t* key)
{
    Bytes out(10240);
    int32_t plainLength = int32_t(out.size());
    if (!MivoDecrypt(0, cipher, int32_t(length), key, out.data(), &plainLength))
        return {};
    out.resize(size_t(plainLength));
    return out;
}

// The cipher text is longer than the plain text, so the buffer has 32 spare bytes and is cut to
// the written length afterwards.
Bytes Seal(const Bytes& plain, const uint8_t* key)
{
    Bytes out(plain.size() + 32);
    int32_t length = int32_t(out.size());
    MivoEncrypt(0, plain.data(), int32_t(plain.size()), key, out.data(), &length);
    out.resize(size_t(length));
    return out;
}

std::shared_ptr<FenwickTlv> Buff(uint16_t tag, const Bytes& bytes)
{
    auto tlv = std::make_shared<FenwickTlv_Buff>(tag);
    tlv->acSigBuff = bytes;
    return tlv;
}

// The key a password ticket carries: the ticket is enciphered under
// MD5(password digest, four zero bytes, uin), and its 16-byte key sits at
// offset 51 of the 69 plain bytes.
Bytes TicketKey(const Bytes& ticket, uint32_t uin)
{
    // Bytes 0 to 15 take the digest, 16 to 19 stay zero and 20 to 23 take the uin.
    uint8_t source[24] = {};
    Md5HashBuffer(source, reinterpret_cast<const uint8_t*>(kPassword.data()), int32_t(kPassword.size()));
    // Big-endian: uin 12345 is 0x3039 and becomes 00 00 30 39.
    source[20] = uint8_t(uin >> 24);
    source[21] = uint8_t(uin >> 16);
    source[22] = uint8_t(uin >> 8);
    source[23] = uint8_t(uin);
    uint8_t key[16];
    Md5HashBuffer(key, source, sizeof source);
    Bytes plain = Open(ticket.data(), ticket.size(), key);
    // A ticket made with another password or uin doesn't open to 69 bytes. The empty key returned
    // then makes Handle answer with code 1.
    if (plain.size() != 69)
        return {};
    return Bytes(plain.begin() + 51, plain.begin() + 67);
}

// What the fake account service saw of a 0x812 report.
struct Report
{
    uint8_t flag = 0;
    uint32_t appid = 0;
    uint32_t role = 0;
    Bytes ticket;
    uint32_t serverTime = 0;
    // The 4 bytes ahead of the compressed text. Stays empty when the body couldn't be opened.
    Bytes framing;
    size_t compressedLength = 0;
    // Null if the text never unpacked, discarded if it wasn't JSON; is_object() is false for both.
    nlohmann::json json;
};

// The account service: answers pings with its time, looks up names, logs
// uin 12345 in by password or password ticket, exchanges tickets and takes
// login reports. Tests change its answers through the fields below before
// the requests they concern.
class AccountService
{
public:
    // Keeps a reference, so the clock has to outlive the service.
    explicit AccountService(FenwickTestClock& wall) : m_wall(wall) {}

    // The order of the branches matters. Pings, reports and name lookups are answered before
    // loginAction and loginCode are looked at, so those switches affect just the actual logins.
    // The lock is held until the answer is ready.
    Answer Handle(const Request& request)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (request.command == 0x811) {
            // Keeps the ping outstanding long enough for a test to start a login behind it.
            if (pingDelayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(pingDelayMs.load()));
            if (pingDrops)
                return Answer{Action::Drop, {}};
            TlvList fields;
            if (pingHasTime) {
                auto time = std::make_shared<FenwickTlv_0x17>();
                // The 100 s offset tells a time learned from the reply apart from the local clock.
                time->dwTime = uint32_t(m_wall.Now()) + 100;
                fields.push_back(time);
            }
            return Answer{Action::Reply, FakeAccountServer::LoginReply(0, pingCode, fields)};
        }
        if (request.command == 0x812)
            return Transfer(request);
        if (request.subCommand == 4) {
            auto uin = std::make_shared<FenwickTlv_0x113>();
            uin->dwUin = 12345;
            return Answer{Action::Reply, FakeAccountServer::LoginReply(4, 0, {uin})};
        }
        // Comes before the code check, so with a broken transport loginCode has no effect.
        if (loginAction != Action::Reply)
            return Answer{loginAction, FakeAccountServer::LoginReply(request.subCommand, 0, {})};
        if (loginCode != 0) {
            TlvList fields;
            // Without a text the reply has no 0xa field at all, which makes the SDK supply its own
            // wording.
            if (!errorText.empty()) {
                auto error = std::make_shared<FenwickTlv_0xa>();
                error->sErrorInfo = errorText;
                fields.push_back(error);
            }
            return Answer{Action::Reply, FakeAccountServer::LoginReply(request.subCommand, loginCode, fields)};
        }

        // The key that seals the ticket list. A password login takes it from its ticket, an
        // exchange uses the TGT key, and a picture check reuses the key of the last password
        // login. Another subcommand leaves it empty.
        Bytes a1;
        if (request.subCommand == 1) {
            auto ticket = request.Field<FenwickTlv_Buff>(0x106);
            if (!ticket)
                return Answer{Action::Drop, {}};
            a1 = TicketKey(ticket->acSigBuff, request.uin);
            passwordTicket = ticket->acSigBuff;
            // Kept because the picture check that may follow carries no password ticket to derive
            // the key from.
            lastA1 = a1;
        } else if (request.subCommand == 5) {
            a1 = kTgtKey;
        } else if (request.subCommand == 2) {
            a1 = lastA1;
            auto code = request.Field<FenwickTlv_0x2>(0x2);
            pictureCode = code ? code->sCode : std::string();
            pictureKey = code ? code->acEncryptKey : Bytes();
        }
        if (askPicture && (request.subCommand == 1 || request.subCommand == 3)) {
            auto picture = std::make_shared<FenwickTlv_0x105>();
            picture->acSig = {0xC1, 0xC2};
            // The last byte repeats the subcommand, so a test can tell the login's picture (1)
            // from a refreshed one (3).
            picture->acPicData = {0x89, 'P', 'N', 'G', uint8_t(request.subCommand)};
            return Answer{Action::Reply,
                          FakeAccountServer::LoginReply(request.subCommand, 2, {Buff(0x104, {0x0B, 0x0C}), picture})};
        }
        if (a1.size() != 16)
            return Answer{Action::Reply, FakeAccountServer::LoginReply(request.subCommand, 1, {})};
        TlvList nested = {Buff(0x114, ToBytes("st-ticket")), Buff(0x10e, kStKey), Buff(0x10a, ToBytes("tgt-ticket")),
                          Buff(0x10d, kTgtKey)};
        if (sendKsid)
            nested.push_back(Buff(0x108, kKsid));
        // The client can open this list only with the same key, so a successful login also proves
        // that its ticket was built correctly.
        auto sealed = Buff(0x119, FakeAccountServer::NestedList(nested, a1.data()));
        return Answer{Action::Reply, FakeAccountServer::LoginReply(request.subCommand, 0, {sealed})};
    }

    // Runs with m_lock already held by Handle. The mutex isn't recursive, so nothing here may lock
    // it again or call Reports().
    Answer Transfer(const Request& request)
    {
        Report report;
        const uint8_t* cursor = request.body.data();
        int32_t left = int32_t(request.body.size());
        uint16_t dataLength = 0, ticketLength = 0;
        uint8_t reserved = 0;
        // The reads follow the wire order: flag, data length, appid, role, ticket length, ticket,
        // one reserved byte, then cipher text up to the end. Each read moves cursor and left
        // together, so swapping two would shift the rest.
        GetChar(&cursor, &left, &report.flag);
        GetWord(&cursor, &left, &dataLength);
        GetDWord(&cursor, &left, &report.appid);
        GetDWord(&cursor, &left, &report.role);
        GetWord(&cursor, &left, &ticketLength);
        // A ticket length larger than the remaining body is cut to what is left, which keeps the
        // copy inside the buffer.
        report.ticket.assign(cursor, cursor + std::min<int32_t>(ticketLength, left));
        cursor += report.ticket.size();
        left -= int32_t(report.ticket.size());
        GetChar(&cursor, &left, &reserved);
        Bytes plain = Open(cursor, size_t(left), kStKey.data());
        // Four bytes of server time and four of framing come before the compressed text; anything
        // shorter is recorded without them.
        if (plain.size() >= 8) {
            report.serverTime =
                (uint32_t(plain[0]) << 24) | (uint32_t(plain[1]) << 16) | (uint32_t(plain[2]) << 8) | plain[3];
            report.framing.assign(plain.begin() + 4, plain.begin() + 8);
            report.compressedLength = plain.size() - 8;
            // Room for 1,048,576 bytes of text. A larger one fails to unpack and leaves json null.
            uLongf textLength = 1 << 20;
            std::string text(textLength, '\0');
            if (uncompress(reinterpret_cast<Bytef*>(&text[0]), &textLength, plain.data() + 8,
                           uLong(plain.size() - 8)) == Z_OK) {
                text.resize(textLength);
                report.json = nlohmann::json::parse(text, nullptr, false);
            }
        }
        // Stored before reportAction is checked, so a report counts as seen even when its reply is
        // withheld.
        reports.push_back(report);
        if (reportAction != Action::Reply)
            return Answer{reportAction, {}};
        // The result code comes first, then four zero bytes, then the sealed part.
        Bytes body = {reportCode, 0, 0, 0, 0};
        Bytes sealed = Seal({'o', 'k'}, kStKey.data());
        body.insert(body.end(), sealed.begin(), sealed.end());
        return Answer{Action::Reply, body};
    }

    // Returns a copy made under the lock, so a test can poll it while server threads add reports.
    std::vector<Report> Reports()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return reports;
    }

    // Atomic because tests change these from their own thread while the server's threads may be
    // reading them.
    std::atomic<bool> pingHasTime{true};
    std::atomic<bool> pingDrops{false};
    std::atomic<int> pingDelayMs{0};
    std::atomic<uint8_t> pingCode{0};
    std::atomic<Action> loginAction{Action::Reply};
    std::atomic<uint8_t> loginCode{0};
    // A plain string, so write it only while no login request is being handled.
    std::string errorText;
    std::atomic<bool> sendKsid{true};
    std::atomic<Action> reportAction{Action::Reply};
    std::atomic<uint8_t> reportCode{0};
    std::atomic<bool> askPicture{false};
    Bytes passwordTicket;
    Bytes lastA1;
    std::string pictureCode;
    Bytes pictureKey;
    std::vector<Report> reports;

private:
    FenwickTestClock& m_wall;
    std::mutex m_lock;
};

class Caller : public FenwickCallbackProtocol
{
public:
    void loginSuccessSig(const FenwickSigList* sigs, const FenwickUserInfo* info, const Bytes* passwdSig) override
    {
        ++successes;
        lastSigs = sigs ? *sigs : FenwickSigList();
        lastUin = info ? info->dwUserUin : 0;
        // Keeps "no record handed over" distinct from an empty record.
        lastRecord = passwdSig ? std::optional<Bytes>(*passwdSig) : std::nullopt;
    }
    void loginFailed(int32_t code, const std::string* msg) override
    {
        failures.push_back({code, msg ? *msg : std::string("(nil)")});
    }
    void showPicture(const Bytes* picture) override
    {
        ++pictures;
        lastPicture = picture ? *picture : Bytes();
    }
    // A running total over the whole test: after one finished login, the next is awaited with 2,
    // not 1.
    int Calls() const { return successes + pictures + int(failures.size()); }

    int successes = 0;
    int pictures = 0;
    std::vector<std::pair<int32_t, std::string>> failures;
    FenwickSigList lastSigs;
    uint32_t lastUin = 0;
    std::optional<Bytes> lastRecord;
    Bytes lastPicture;
};

class FenwickSdkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Clears what an earlier test stored below the user directory, so no test starts with
        // another's tickets, names or log.
        std::filesystem::remove_all(LinuxPaths::Join(LinuxPaths::UserDir(), "Library"));
        NetworkState::ForceType(NetworkState::kWifi);
        // A constant in place of the usual source keeps the order of the hosts the same from run
        // to run.
        TryServerSet::SetHostOrderSourceForTest([] { return 1; });
        // Has to start before the settings below, which need its port.
        ASSERT_TRUE(server.Start([this](const Request& r) { return service.Handle(r); }));
        // The two built-in hosts and the default server all lead to the one fake server, so every
        // server the SDK tries shows up as a request there.
        DeploySettings::Set("accountLogin.builtinHostA", "127.0.0.1");
        DeploySettings::Set("accountLogin.builtinHostB", "127.0.0.1");
        DeploySettings::Set("accountLogin.builtinHostPort", server.Port());
        DeploySettings::Set("accountLogin.defaultServerIp", "127.0.0.1");
        DeploySettings::Set("accountLogin.defaultServerPort", server.Port());
    }

    void TearDown() override
    {
        // The SDK goes first, while the loop, the callback object and the server it was using
        // still exist.
        sdk.reset();
        server.Stop();
        NetworkState::Reset();
        TryServerSet::SetHostOrderSourceForTest(nullptr);
        DeploySettings::Clear();
        std::filesystem::remove_all(LinuxPaths::Join(LinuxPaths::UserDir(), "Library"));
    }

    // The SDK, with its creation ping answered.
    void Create()
    {
        sdk = std::make_unique<FenwickSdk>(loop, "0.0.6.1", 1, &caller);
        // Needs a void function, because ASSERT_TRUE returns without a value. hasPingServer() also
        // becomes true once the pings have failed, so it means "finished", not "succeeded".
        ASSERT_TRUE(RunLoopUntil(loop, [&] { return sdk->userLoginProcess().hasPingServer(); }));
    }

    // Passes on more calls than asked for as well, so tests still compare the exact counts
    // afterwards.
    bool WaitForCalls(int calls)
    {
        return RunLoopUntil(loop, [&] { return caller.Calls() >= calls; });
    }

    // Leaves out pings (0x811) and reports (0x812), whose arrival would otherwise shift the
    // indices that tests use.
    std::vector<Request> LoginRequests() const
    {
        std::vector<Request> logins;
        for (const Request& r : server.Requests())
            if (r.command == 0x810)
                logins.push_back(r);
        return logins;
    }

    // Members are destroyed in reverse order, so the clock, which the service refers to, must stay
    // above it, and the SDK stays last.
    FenwickTestClock wall;
    SdkRunLoop loop;
    AccountService service{wall};
    FakeAccountServer server;
    Caller caller;
    std::unique_ptr<FenwickSdk> sdk;
};

TEST_F(FenwickSdkTest, CreationPingsWithVersionAndLearnsServerTime)
{
    Create();
    EXPECT_EQ(sdk->sdkVerForApp(), 0x601u);
    auto requests = server.Requests();
    // One request is enough here: an answered ping ends the search for a server.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].command, 0x811);
    EXPECT_EQ(requests[0].Tags(), (std::vector<uint16_t>{0x18, 0x141}));
    EXPECT_EQ(requests[0].Field<FenwickTlv_0x18>(0x18)->dwAppClientVer, FenwickSdk::kClientVer);
    EXPECT_EQ(requests[0].Field<FenwickTlv_0x141>(0x141)->sOperator, "Unknown");
    EXPECT_EQ(sdk->serverTime(), uint32_t(wall.Now()) + 100);
    wall.Advance(7);
    // Seven seconds on, the result has moved too, which shows that the SDK applies the learned
    // difference to the running clock rather than returning the stored time.
    EXPECT_EQ(sdk->serverTime(), uint32_t(wall.Now()) + 100);
    // Gives a stray callback the chance to arrive before the count is checked.
    RunLoopFor(loop, 0.05);
    EXPECT_EQ(caller.Calls(), 0);
}

TEST_F(FenwickSdkTest, BrokenPingTriesEveryServerWithoutACallback)
{
    service.pingDrops = true;
    sdk = std::make_unique<FenwickSdk>(loop, "0.0.6.1", 1, &caller);
    ASSERT_TRUE(RunLoopUntil(loop, [&] { return sdk->userLoginProcess().hasPingServer(); }));
    // More loop time, so that a fourth attempt would be caught by the count.
    RunLoopFor(loop, 0.1);
    // Both built-in names and the default server, each tried once.
    EXPECT_EQ(server.RequestCount(), 3u);
    EXPECT_EQ(sdk->userLoginProcess().fenwickProtocol().cPingRst(), FenwickProtocol::kPingFailed);
    EXPECT_EQ(caller.Calls(), 0);
    // With no ping answered there is no server time, and 0 says so.
    EXPECT_EQ(sdk->serverTime(), 0u);
    nlohmann::json entries = sdk->userLoginProcess().loginLog().loginArray();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["type"], "ping");
    EXPECT_EQ(entries[0]["rst1"], "1");
    // The three attempts are steps of a single ping entry, not three entries.
    EXPECT_EQ(entries[0]["log"].size(), 3u);
}

TEST_F(FenwickSdkTest, UinLoginSendsItsFieldsAndYieldsTickets)
{
    Create();
    // A return of 0 means just that the login has started. The last argument is a set of flags:
    // with 1 the caller gets a password record back, and with 16 the bytes passed are such a
    // record instead of the password.
    ASSERT_EQ(sdk->loginWithPasswd("12345", kAppid, ToBytes(kPassword), 0xE0, 1), 0);
    ASSERT_TRUE(WaitForCalls(1));
    ASSERT_EQ(caller.successes, 1) << (caller.failures.empty() ? "" : caller.failures[0].second);

    auto logins = LoginRequests();
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].subCommand, 1);
    EXPECT_EQ(logins[0].uin, 12345u);
    // Compares the order of the fields as well as their presence.
    EXPECT_EQ(logins[0].Tags(), (std::vector<uint16_t>{0x100, 0x107, 0x116, 0x106}));
    EXPECT_EQ(logins[0].Field<FenwickTlv_0x100>(0x100)->dwGetSig, 0xE0u);
    EXPECT_EQ(logins[0].Field<FenwickTlv_0x100>(0x100)->dwAppID, kAppid);
    // The 69 plain bytes of the ticket take 80 bytes once enciphered.
    EXPECT_EQ(logins[0].Field<FenwickTlv_Buff>(0x106)->acSigBuff.size(), 80u);

    bool hasSt = false;
    for (const auto& sig : caller.lastSigs) {
        // The TGT is never handed out; the SDK keeps it and uses it for exchanges.
        EXPECT_NE(sig->sigName, "TGT");
        if (sig->sigName == "ST") {
            hasSt = true;
            EXPECT_EQ(sig->dwAppid, kAppid);
            EXPECT_EQ(sig->sig, ToBytes("st-ticket"));
            EXPECT_EQ(sig->sigKey, kStKey);
        }
    }
    EXPECT_TRUE(hasSt);
    EXPECT_EQ(caller.lastUin, 12345u);
    ASSERT_TRUE(caller.lastRecord.has_value());
    EXPECT_FALSE(sdk->isNeedLoginWithPasswd("12345", kAppid));
    EXPECT_EQ(sdk->fenwickConfigDic().at("IMEI"), "010203040506070");

    // The record stands in for the password.
    const Bytes record = *caller.lastRecord;
    ASSERT_EQ(sdk->loginWithPasswd("12345", kAppid, record, 0xE0, 16), 0);
    ASSERT_TRUE(WaitForCalls(2));
    ASSERT_EQ(caller.successes, 2);
    logins = LoginRequests();
    ASSERT_EQ(logins.size(), 2u);
    // Identical cipher text shows that the stored ticket was sent again, not a newly made one.
    EXPECT_EQ(logins[1].Field<FenwickTlv_Buff>(0x106)->acSigBuff, logins[0].Field<FenwickTlv_Buff>(0x106)->acSigBuff);
    EXPECT_TRUE(caller.lastRecord.has_value());
}

TEST_F(FenwickSdkTest, DamagedPasswordRecordIsRefused)
{
    Create();
    // Flag 16 has these 40 bytes read as a record. The refusal is immediate: no state change, no
    // request and no callback.
    EXPECT_EQ(sdk->loginWithPasswd("12345", kAppid, Bytes(40, 0xEE), 0xE0, 16), FenwickSdk::kBadPwdSig);
    EXPECT_EQ(sdk->iLoginState(), FenwickSdk::kStateNone);
    RunLoopFor(loop, 0.05);
    EXPECT_TRUE(LoginRequests().empty());
    EXPECT_EQ(caller.Calls(), 0);
}

TEST_F(FenwickSdkTest, NameAccountIsLookedUpOnce)
{
    Create();
    // Four digits are too few for a uin, so "1234" is looked up with subcommand 4 first, and the
    // login then uses the uin 12345 from that answer.
    ASSERT_EQ(sdk->loginWithPasswd("1234", kAppid, ToBytes(kPassword), 0xE0, 0), 0);
    ASSERT_TRUE(WaitForCalls(1));
    ASSERT_EQ(caller.successes, 1);
    auto logins = LoginRequests();
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(logins[0].subCommand, 4);
    EXPECT_EQ(logins[0].Field<FenwickTlv_String>(0x112)->sString, "1234");
    EXPECT_EQ(logins[1].subCommand, 1);
    EXPECT_EQ(logins[1].uin, 12345u);
    EXPECT_FALSE(caller.lastRecord.has_value()); // flag 0 hands no record back

    ASSERT_EQ(sdk->loginWithPasswd("1234", kAppid, ToBytes(kPassword), 0xE0, 0), 0);
    ASSERT_TRUE(WaitForCalls(2));
    logins = LoginRequests();
    // Three requests, not four: the uin found the first time is remembered, so the second login
    // skips the lookup.
    ASSERT_EQ(logins.size(), 3u);
    EXPECT_EQ(logins[2].subCommand, 1);
}

TEST_F(FenwickSdkTest, SecondLoginWhileOneRunsIsBusy)
{
    Create();
    // The server takes the request and never answers, which holds the login in progress for the
    // checks below.
    service.loginAction = Action::Silence;
    ASSERT_EQ(sdk->loginWithPasswd("12345", kAppid, ToBytes(kPassword), 0xE0, 1), 0);
    EXPECT_EQ(sdk->loginWithPasswd("12345", kAppid, ToBytes(kPassword), 0xE0, 1), FenwickSdk::kBusy);
    EXPECT_EQ(sdk->loginByExchangeSig("12345", 0, kAppid, 0xC0), FenwickSdk::kBusy);
    // The refused calls must leave the state of the running login untouched.
    EXPECT_EQ(sdk->iLoginState(), FenwickSdk::kStatePasswd);
    EXPECT_EQ(sdk->iInProcess(), 1);
    EXPECT_EQ(sdk->refreshPictureData("12345"), FenwickSdk::kBusy);
    // Abandons the login silently: the state is cleared, and the caller hears neither success nor
    // failure.
    EXPECT_TRUE(sdk->resetLoginProcess());
    EXPECT_EQ(sdk->iLoginState(), FenwickSdk::kStateNone);
    RunLoopFor(loop, 0.05);
    EXPECT_EQ(caller.Calls(), 0);
}

TEST_F(FenwickSdkTest, FailuresReachTheCallerWithTheirTexts)
{
    // A broken connection and a malformed reply both reach the caller as code 1, a refusal as 16.
    // A text from the server is passed on unchanged; otherwise the SDK's own text applies, which
    // in three rows can be told apart by its ending or its lack of one.
    struct Case
    {
        const char* name;
        Action action;
        uint8_t code;
        std::string serverText;
        int32_t expectedCode;
        // Where a text ends in a hex code, that part is a separate literal. Joined to the escape
        // before it, the 0 would be read as one more hex digit of that escape.
        std::string expectedText;
    } cases[] = {
        {"broken twice", Action::Drop, 0, "", 1, "\xE7\xBD\x91\xE7\xBB\x9C\xE8\xB6\x85\xE6\x97\xB6"},
        {"refused with a text", Action::Reply, 5, "\xE5\xAF\x86\xE7\xA0\x81\xE9\x94\x99\xE8\xAF\xAF", 16,
         "\xE5\xAF\x86\xE7\xA0\x81\xE9\x94\x99\xE8\xAF\xAF"},
        {"refused without a text", Action::Reply, 5, "", 16,
         "\xE7\x99\xBB\xE5\xBD\x95\xE5\xA4\xB1\xE8\xB4\xA5 \xE6\x9C\xAC\xE5\x9C\xB0\xE4\xBB\xA3\xE7\xA0\x81\xEF\xBC\x9A"
         "0x10"},
        {"bad ETX", Action::BadEtx, 0, "", 1,
         "\xE7\x99\xBB\xE5\xBD\x95\xE5\xA4\xB1\xE8\xB4\xA5 \xE6\x9C\xAC\xE5\x9C\xB0\xE4\xBB\xA3\xE7\xA0\x81\xEF\xBC\x9A"
         "0x6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Destroyed before its folder is removed, so the old SDK can't write there while the next
        // case starts.
        sdk.reset();
        std::filesystem::remove_all(LinuxPaths::Join(LinuxPaths::UserDir(), "Library"));
        service.loginAction = Action::Reply;
        service.loginCode = 0;
        Create();
        service.loginAction = c.action;
        service.loginCode = c.code;
        service.errorText = c.serverText;
        // Caller is shared by the cases, so the target is relative: if two calls have come in,
        // this case waits for the third.
        int calls = caller.Calls();
        ASSERT_EQ(sdk->loginWithPasswd("12345", kAppid, ToBytes(kPassword), 0xE0, 1), 0);
        ASSERT_TRUE(WaitForCalls(calls + 1));
        ASSERT_FALSE(caller.failures.empty());
        EXPECT_EQ(caller.failures.back().first, c.expectedCode);
        EXPECT_EQ(caller.failures.back().second, c.expectedText);
        EXPECT_EQ(sdk->iLoginState(), FenwickSdk::kStateNone);
        EXPECT_EQ(sdk->iInProcess(), 0);
    }
}

// A login made while the creation ping runs waits for it, and goes out
// even when the ping's reply carries no server time.
TEST_F(FenwickSdkTest, LoginWaitsForThePingWhateverItsReply)
{
    service.pingHasTime = false;
    service.pingDelayMs = 200;
    // Create() would wait for the ping to finish, so the SDK is built directly. The 200 ms delay
    // keeps the ping open while the login is made.
    sdk = std::make_unique<FenwickSdk>(loop, "0.0.6.1", 1, &caller);
    ASSERT_EQ(sdk->loginWithPasswd("12345", kAppid, ToBytes(kPassword), 0xE0, 1), 0);
    EXPECT_EQ(sdk->iLoginState(), FenwickSdk::kStateWaitPing);
    ASSERT_TRUE(WaitForCalls(1));
    EXPECT_EQ(caller.successes, 1);
    EXPECT_EQ(LoginRequests().size(), 1u);
}

// A ping answered with a picture request is no picture for the caller; the
// login waiting for the ping goes on.
TEST_F(FenwickSdkTest, PictureAnswerToThePingDoesNotStallTheLogin)
{
    // Code 2 is the one a login reply uses to ask for a picture.
    service.pingCode = 2;
    service.pingDelayMs = 200;
    sdk = std::make_unique<FenwickSdk>(loop, "0.0.6.1", 1, &caller);
    ASSERT_EQ(sdk->loginWithPasswd("12345", kAppid, ToBytes(kPassword), 0xE0, 1), 0);
    ASSERT_TRUE(WaitForCalls(1));
    EXPECT_EQ(caller.pictures, 0);
    EXPECT_EQ(caller.successes, 1);
}

TEST_F(FenwickSdkTest, ExchangeUsesTheHeldTgt)
{
    Create();
    EXPECT_EQ(sdk->loginByExchangeSig("12345", 0, kAppid, 0xC0), FenwickSdk::kNoTicket);
    // Flag 0 hands no password record back, and the exchange works all the same, because it
    // depends on the TGT from this login.
    ASSERT_EQ(sdk->loginWithPasswd("12345", kAppid, ToBytes(kPassword), 0xE0, 0), 0);
    ASSERT_TRUE(WaitForCalls(1));
    ASSERT_EQ(sdk->loginByExchangeSig("12345", 0, kAppid, 0xC0), 0);
    ASSERT_TRUE(WaitForCalls(2));
    // The service sealed this answer under the TGT key, so success shows that the SDK held the key
    // as well as the ticket.
    ASSERT_EQ(caller.successes, 2);
    auto logins = LoginRequests();
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(logins[1].subCommand, 5);
    EXPECT_EQ(logins[1].Field<FenwickTlv_Buff>(0x10a)->acSigBuff, ToBytes("tgt-ticket"));
}

TEST_F(FenwickSdkTest, PasswordLoginIsReportedAndConfirmedEntriesLeaveTheLog)
{
    Create();
    ASSERT_EQ(sdk->loginWithPasswd("12345", kAppid, ToBytes(kPassword), 0xE0, 1), 0);
    ASSERT_TRUE(WaitForCalls(1));
    // The login callback comes before the report is done. Waiting for the service to have it isn't
    // enough either: the entries leave the log once the reply is handled, so the transfer must be
    // idle too. transportSdk() is tested for null before use.
    ASSERT_TRUE(RunLoopUntil(loop, [&] {
        return !service.Reports().empty() && sdk->transportSdk() && sdk->transportSdk()->iInTranProcess() == 0;
    }));

    auto reports = service.Reports();
    ASSERT_EQ(reports.size(), 1u);
    const Report& report = reports[0];
    EXPECT_EQ(report.flag, 1);
    EXPECT_EQ(report.appid, kAppid);
    EXPECT_EQ(report.role, 0x55u);
    // The report is sent under the session ticket that this same login obtained.
    EXPECT_EQ(report.ticket, ToBytes("st-ticket"));
    EXPECT_EQ(report.serverTime, uint32_t(wall.Now()) + 100);
    ASSERT_EQ(report.framing.size(), 4u);
    EXPECT_EQ(report.framing[0], 0x00);
    EXPECT_EQ(report.framing[1], 0x01);
    EXPECT_EQ((size_t(report.framing[2]) << 8) | report.framing[3], report.compressedLength);
    ASSERT_TRUE(report.json.is_object());
    EXPECT_EQ(report.json["os"], "1");
    EXPECT_EQ(report.json["sdk_v"], "1");
    EXPECT_EQ(report.json["app_v"], "0.0.6.1");
    EXPECT_EQ(report.json["ksid"], "AQIDBAUGBwgJCg==");
    // The creation ping was still in the log when the login ended, so both travel in one report,
    // oldest first.
    ASSERT_EQ(report.json["lst"].size(), 2u);
    EXPECT_EQ(report.json["lst"][0]["type"], "ping");
    EXPECT_EQ(report.json["lst"][1]["type"], "login");
    EXPECT_EQ(report.json["lst"][1]["rst1"], "0");
    EXPECT_EQ(report.json["lst"][1]["uin"], "12345");

    // Code 0 removed what was sent.
    EXPECT_TRUE(sdk->userLoginProcess().loginLog().loginArray().empty());
}

TEST_F(FenwickSdkTest, RefusedReportKeepsTheLog)
{
    service.reportCode = 1;
    Create();
    ASSERT_EQ(sdk->loginWithPasswd("12345", kAppid, ToBytes(kPassword), 0xE0, 1), 0);
    ASSERT_TRUE(WaitForCalls(1));
    ASSERT_TRUE(RunLoopUntil(loop, [&] {
        return !service.Reports().empty() && sdk->transportSdk() && sdk->transportSdk()->iInTranProcess() == 0;
    }));
    // The ping and the login both stay, since a code other than 0 doesn't confirm them.
    EXPECT_EQ(sdk->userLoginProcess().loginLog().loginArray().size(), 2u);
}

TEST_F(FenwickSdkTest, PictureStepsContinueTheLogin)
{
    service.askPicture = true;
    Create();
    EXPECT_EQ(sdk->refreshPictureData("12345"), FenwickSdk::kBusy); // no login yet
    ASSERT_EQ(sdk->loginWithPasswd("12345", kAppid, ToBytes(kPassword), 0xE0, 1), 0);
    ASSERT_TRUE(WaitForCalls(1));
    ASSERT_EQ(caller.pictures, 1);
    EXPECT_EQ(caller.lastPicture, (Bytes{0x89, 'P', 'N', 'G', 1}));
    // The login is still open, but no request is running. This pairing is what lets the picture
    // calls through; in the busy test iInProcess() is 1 and they are refused.
    EXPECT_EQ(sdk->iLoginState(), FenwickSdk::kStatePasswd);
    EXPECT_EQ(sdk->iInProcess(), 0);

    ASSERT_EQ(sdk->refreshPictureData("12345"), 0);
    ASSERT_TRUE(WaitForCalls(2));
    // A 3 at the end shows that the picture came from the refresh request, not from the login.
    EXPECT_EQ(caller.lastPicture.back(), 3);

    service.askPicture = false;
    ASSERT_EQ(sdk->checkPictureAndLogin("12345", "abcd"), 0);
    ASSERT_TRUE(WaitForCalls(3));
    EXPECT_EQ(caller.successes, 1);
    auto logins = LoginRequests();
    ASSERT_EQ(logins.size(), 3u);
    EXPECT_EQ(logins[1].Tags(), (std::vector<uint16_t>{0x104}));
    EXPECT_EQ(logins[2].subCommand, 2);
    EXPECT_EQ(logins[2].Tags(), (std::vector<uint16_t>{0x104, 0x2}));
    EXPECT_EQ(service.pictureCode, "abcd");
    // The signature that came with the picture is sent back as the key for the typed code.
    EXPECT_EQ(service.pictureKey, (Bytes{0xC1, 0xC2}));
}

// With every line printing, keys, tickets and bodies still show as lengths.
TEST_F(FenwickSdkTest, LogLinesCarryNoSecrets)
{
    // The fake server's own field code logs too, from its threads.
    std::mutex linesLock;
    std::vector<std::string> lines;
    FenwickLog::SetSink([&](const std::string& line) {
        std::lock_guard<std::mutex> guard(linesLock);
        lines.push_back(line);
    });
    fenwick_login_level = 9;
    Create();
    ASSERT_EQ(sdk->loginWithPasswd("12345", kAppid, ToBytes(kPassword), 0xE0, 1), 0);
    ASSERT_TRUE(WaitForCalls(1));
    const Bytes record = *caller.lastRecord;
    ASSERT_EQ(sdk->loginWithPasswd("12345", kAppid, record, 0xE0, 16), 0);
    ASSERT_TRUE(WaitForCalls(2));
    ASSERT_EQ(sdk->loginByExchangeSig("12345", 0, kAppid, 0xC0), 0);
    ASSERT_TRUE(WaitForCalls(3));
    // The report has to go out as well, or its log line would be missing from the markers searched
    // for below.
    ASSERT_TRUE(RunLoopUntil(loop, [&] { return !service.Reports().empty(); }));
    RunLoopFor(loop, 0.05);
    // Stopped before the sink is removed, so that no server thread still adds to lines, which is
    // read without the lock from here on.
    server.Stop();
    fenwick_login_level = 0;
    FenwickLog::SetSink(nullptr);

    // Two lowercase digits per byte with no separators, so 0x5a becomes "5a".
    auto hex = [](const Bytes& bytes) {
        std::string text;
        char two[3];
        for (uint8_t b : bytes) {
            std::snprintf(two, sizeof two, "%02x", b);
            text += two;
        }
        return text;
    };
    // The first 8 bytes of the record are enough to notice a line that prints its beginning.
    const std::string secrets[] = {hex(kStKey),  hex(kTgtKey), "st-ticket",
                                   "tgt-ticket", kPassword,    hex(Bytes(record.begin(), record.begin() + 8))};
    int redacted = 0;
    for (const std::string& line : lines) {
        for (const std::string& secret : secrets)
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        // Adds one for a line with the marker, however often the marker occurs in it.
        redacted += line.find("<redacted>") != std::string::npos;
    }
    // Finding no secrets would prove little if the lines that handle them had never been printed,
    // so these must be present.
    for (const char* name : {"KEY descript", "KEY gen", "KEY encrypt", "SIG <redacted>", "TGT is <redacted>",
                             "Tran Body data <redacted>"}) {
        bool found = false;
        for (const std::string& line : lines)
            found = found || line.find(name) != std::string::npos;
        EXPECT_TRUE(found) << name;
    }
    EXPECT_GE(redacted, 6);
}

// The edges of the uin range: 12345 and 2999999999 are uins, while 1234 and 3000000000 are names.
// Eleven digits exceed what 32 bits can hold, and a letter or an empty text also makes a name.
TEST(FenwickSdkAccounts, UinsAndNames)
{
    struct Case
    {
        const char* account;
        bool name;
    } cases[] = {{"12345", false},      {"2999999999", false}, {"1234", true}, {"3000000000", true},
                 {"12345678901", true}, {"12a45", true},       {"", true}};
    for (const Case& c : cases)
        EXPECT_EQ(FenwickSdk::isNameAccount(c.account), c.name) << c.account;
}

} // namespace
