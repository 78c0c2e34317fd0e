/*
 * Sends transfers through a real FenwickTransport to a scripted server on the local host and
 * checks both ends. Make starts the server and points the transport at it, sendToFenwickTran
 * begins a transfer, and the run loop then has to be pumped until the Recorder has seen it end.
 * After that, Parse takes apart the bodies the server received. With a ticket, the data is
 * enciphered under the ticket's key behind a four-byte server time; without one it travels as it
 * is.
 */
#include "FakeAccountServer.h"
#include "FenwickTestLoop.h"
#include "FenwickTransport.h"
#include "FenwickWireInts.h"
#include "MivoCipher.h"
#include "NetworkState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

using Answer = FakeAccountServer::Answer;
using Action = FakeAccountServer::Action;
using Request = FakeAccountServer::Request;
using Bytes = std::vector<uint8_t>;

const Bytes kTicketKey = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
                          0x18, 0x19, 0x1a, 0x1b, 0x1c, 0x1d, 0x1e, 0x1f};

// The cipher text is longer than the plain text, so the buffer gets 32 spare bytes. length goes in
// as the capacity and comes back as the size used.
Bytes Seal(const Bytes& plain, const Bytes& key)
{
    Bytes out(plain.size() + 32);
    int32_t length = int32_t(out.size());
    EXPECT_TRUE(MivoEncrypt(0, plain.data(), int32_t(plain.size()), key.data(), out.data(), &length));
    out.resize(size_t(length));
    return out;
}

// Gives an empty result when deciphering fails. Tests that index into the plain bytes rely on it
// having succeeded.
Bytes Open(const uint8_t* cipher, size_t length, const Bytes& key)
{
    Bytes out(10240);
    int32_t plainLength = int32_t(out.size());
    if (!MivoDecrypt(0, cipher, int32_t(length), key.data(), out.data(), &plainLength))
        return {};
    out.resize(size_t(plainLength));
    return out;
}

// An answer body: code, sub-command, data length, the reserved bytes, data.
Answer TransferAnswer(uint8_t code, const Bytes& reserved, const Bytes& dataPart, uint8_t reservedCount)
{
    Bytes body = {code, 0x01};
    FenwickPutWord(body, uint16_t(dataPart.size()));
    // The count is passed apart from the bytes so that a test can make them disagree, as with a
    // count of 9 and two bytes sent.
    body.push_back(reservedCount);
    body.insert(body.end(), reserved.begin(), reserved.end());
    body.insert(body.end(), dataPart.begin(), dataPart.end());
    return Answer{Action::Reply, body};
}

// The fields of a 0x812 body as the server reads them.
struct SentTransfer
{
    uint8_t flag = 0;
    uint16_t dataLength = 0;
    uint32_t appid = 0;
    uint32_t role = 0;
    Bytes ticket;
    // Starts at a value no test expects, so a reserved byte that was never read can't pass for the
    // expected 0.
    uint8_t reserved = 0xFF;
    Bytes dataPart;
};

SentTransfer Parse(const Bytes& body)
{
    SentTransfer sent;
    const uint8_t* cursor = body.data();
    int32_t left = int32_t(body.size());
    uint16_t ticketLength = 0;
    GetChar(&cursor, &left, &sent.flag);
    GetWord(&cursor, &left, &sent.dataLength);
    GetDWord(&cursor, &left, &sent.appid);
    GetDWord(&cursor, &left, &sent.role);
    GetWord(&cursor, &left, &ticketLength);
    // Keeps the copy inside the body. When the claimed length is too large, ticket stays empty and
    // the cursor doesn't move, so a comparison of the later fields shows the damage.
    if (ticketLength <= left) {
        sent.ticket.assign(cursor, cursor + ticketLength);
        cursor += ticketLength;
        left -= ticketLength;
    }
    GetChar(&cursor, &left, &sent.reserved);
    // Takes all that is left without looking at dataLength, so the claimed and the actual length
    // can be checked separately.
    sent.dataPart.assign(cursor, cursor + left);
    return sent;
}

class Recorder : public FenwickTranCallbackProtocol
{
public:
    void tranSuccessWithData(const Bytes& data) override { successes.push_back(data); }
    void tranFailed(int32_t code, const std::string* msg) override
    {
        // A null message is stored as "(nil)", which keeps it apart from an empty text in the
        // expected failures.
        failures.push_back({code, msg ? *msg : std::string("(nil)")});
    }
    // Counts successes and failures together, because a transfer may end either way and the tests
    // wait for the end itself.
    size_t Ends() const { return successes.size() + failures.size(); }

    std::vector<Bytes> successes;
    std::vector<std::pair<int32_t, std::string>> failures;
};

class FenwickTransportTest : public ::testing::Test
{
protected:
    // Fixes the network type so that the result doesn't depend on the machine running the tests.
    void SetUp() override { NetworkState::ForceType(NetworkState::kWifi); }
    void TearDown() override { NetworkState::Reset(); }

    void Make(FakeAccountServer::Script script)
    {
        // The server has to be started first, because its port is passed to the transport below.
        ASSERT_TRUE(server.Start(std::move(script)));
        transport = std::make_unique<FenwickTransport>(loop, 8001, 0x601, 1, &recorder);
        std::string host = "127.0.0.1";
        ASSERT_TRUE(transport->setServerIp(&host, server.Port()));
    }

    // Takes the total number of endings since the test began, not the number still to come: a
    // second transfer waits for 2.
    bool WaitForEnds(size_t ends)
    {
        return RunLoopUntil(loop, [&] { return recorder.Ends() >= ends; });
    }

    MemSig Ticket() const
    {
        MemSig st;
        st.sigName = "ST";
        st.dwAppid = 1001;
        st.sig = {0xAA, 0xBB, 0xCC};
        st.sigKey = kTicketKey;
        return st;
    }

    // Members are destroyed in reverse order, so the transport goes first, while the loop and the
    // recorder it was given still exist. Keep it declared last.
    SdkRunLoop loop;
    FakeAccountServer server;
    Recorder recorder;
    std::unique_ptr<FenwickTransport> transport;
};

TEST_F(FenwickTransportTest, WithoutTicketDataTravelsInClear)
{
    Make([](const Request&) { return TransferAnswer(0, {}, {'o', 'k'}, 0); });
    const Bytes data = {1, 2, 3, 4, 5};
    ASSERT_EQ(transport->sendToFenwickTran(12345, 1001, 0x55, nullptr, data, 0), 0);
    ASSERT_TRUE(WaitForEnds(1));

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].command, 0x812);
    EXPECT_EQ(requests[0].uin, 12345u);
    SentTransfer sent = Parse(requests[0].body);
    EXPECT_EQ(sent.flag, 0);
    EXPECT_EQ(sent.dataLength, data.size());
    EXPECT_EQ(sent.appid, 1001u);
    EXPECT_EQ(sent.role, 0x55u);
    EXPECT_TRUE(sent.ticket.empty());
    EXPECT_EQ(sent.reserved, 0);
    EXPECT_EQ(sent.dataPart, data);
    ASSERT_EQ(recorder.successes.size(), 1u);
    EXPECT_EQ(recorder.successes[0], (Bytes{'o', 'k'}));
}

TEST_F(FenwickTransportTest, WithTicketDataIsEncipheredAfterTheServerTime)
{
    // The three reserved bytes must be skipped before deciphering; if they were taken as data, the
    // answer wouldn't open under the ticket key.
    Make([](const Request&) { return TransferAnswer(0, {7, 7, 7}, Seal({'d', 'o', 'n', 'e'}, kTicketKey), 3); });
    const Bytes data(100, 0x5A);
    MemSig st = Ticket();
    ASSERT_EQ(transport->sendToFenwickTran(12345, 1001, 0x55, &st, data, 0x01020304), 0);
    ASSERT_TRUE(WaitForEnds(1));

    SentTransfer sent = Parse(server.Requests().at(0).body);
    EXPECT_EQ(sent.flag, 1);
    // The length sent is that of the cipher text: 4 bytes of time and 100 of data make 104, which
    // encipher to 120.
    EXPECT_EQ(sent.dataLength, 120);
    EXPECT_EQ(sent.ticket, st.sig);
    Bytes plain = Open(sent.dataPart.data(), sent.dataPart.size(), kTicketKey);
    ASSERT_EQ(plain.size(), 104u);
    EXPECT_EQ(Bytes(plain.begin(), plain.begin() + 4), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(Bytes(plain.begin() + 4, plain.end()), data);
    ASSERT_EQ(recorder.successes.size(), 1u);
    EXPECT_EQ(recorder.successes[0], (Bytes{'d', 'o', 'n', 'e'}));
}

TEST_F(FenwickTransportTest, DamagedAndRefusedAnswersFail)
{
    struct Case
    {
        const char* name;
        Answer answer;
        std::pair<int32_t, std::string> failure;
    } cases[] = {
        {"more reserved bytes than sent", TransferAnswer(0, {1, 2}, {}, 9), {16, "rsp pkg error"}},
        {"data not under the ticket key", TransferAnswer(0, {}, Bytes(16, 0x33), 0), {16, "rsp pkg error"}},
        {"bad ETX", Answer{Action::BadEtx, {0, 1, 0, 0, 0}}, {16, "rsp pkg error"}},
        {"refused", TransferAnswer(3, {}, Seal({'n', 'o'}, kTicketKey), 0), {16, "(nil)"}},
    };
    // The script reads the index when a request arrives, so it must be set before each send. Being
    // atomic, it may be read from another thread.
    std::atomic<size_t> which{0};
    Make([&](const Request&) { return cases[which].answer; });
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SCOPED_TRACE(cases[i].name);
        which = i;
        MemSig st = Ticket();
        size_t ends = recorder.Ends();
        ASSERT_EQ(transport->sendToFenwickTran(12345, 1001, 0x55, &st, {9}, 0), 0);
        ASSERT_TRUE(WaitForEnds(ends + 1));
        // Leaves time for a second callback to show up. The exact count after it proves that one
        // transfer ends once.
        RunLoopFor(loop, 0.05);
        ASSERT_EQ(recorder.Ends(), ends + 1);
        EXPECT_EQ(recorder.failures.back(), cases[i].failure);
    }
    EXPECT_TRUE(recorder.successes.empty());
}

TEST_F(FenwickTransportTest, BrokenConnectionIsRetriedOnceThenFails)
{
    Make([](const Request&) { return Answer{Action::Drop, {}}; });
    MemSig st = Ticket();
    ASSERT_EQ(transport->sendToFenwickTran(12345, 1001, 0x55, &st, {1, 2}, 0), 0);
    ASSERT_TRUE(WaitForEnds(1));
    RunLoopFor(loop, 0.1);
    auto requests = server.Requests();
    // The first attempt and one retry. Both were dropped, yet only a single failure is reported,
    // with code 1 and no message.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(Parse(requests[1].body).ticket, st.sig);
    ASSERT_EQ(recorder.failures.size(), 1u);
    EXPECT_EQ(recorder.failures[0], (std::pair<int32_t, std::string>{1, "(nil)"}));
}

TEST_F(FenwickTransportTest, ResendAfterABadAnswerCarriesTheNewTransfer)
{
    // Counts requests, not transfers. The first transfer takes answer 0 and fails without a retry;
    // the second is dropped on answer 1 and succeeds when it is sent again on answer 2.
    std::atomic<int> seen{0};
    Make([&](const Request&) {
        switch (seen++) {
        case 0: return Answer{Action::BadEtx, {0, 1, 0, 0, 0}};
        case 1: return Answer{Action::Drop, {}};
        default: return TransferAnswer(0, {}, Seal({'o', 'k'}, kTicketKey), 0);
        }
    });
    MemSig first = Ticket();
    ASSERT_EQ(transport->sendToFenwickTran(12345, 1001, 0x55, &first, {1}, 0), 0);
    ASSERT_TRUE(WaitForEnds(1));
    MemSig second = Ticket();
    second.sig = {0xDD};
    ASSERT_EQ(transport->sendToFenwickTran(12345, 1001, 0x55, &second, {2, 2}, 0), 0);
    ASSERT_TRUE(WaitForEnds(2));

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    // The third request is the retry. It must carry the second ticket and data, with nothing held
    // over from the failed first transfer.
    SentTransfer resent = Parse(requests[2].body);
    EXPECT_EQ(resent.ticket, second.sig);
    Bytes plain = Open(resent.dataPart.data(), resent.dataPart.size(), kTicketKey);
    // Skips the four bytes of server time in front of the data.
    EXPECT_EQ(Bytes(plain.begin() + 4, plain.end()), (Bytes{2, 2}));
    ASSERT_EQ(recorder.successes.size(), 1u);
}

TEST_F(FenwickTransportTest, NoServerStartsNothing)
{
    FenwickTransport idle(loop, 8001, 1, 1, &recorder);
    std::string host = "127.0.0.1";
    idle.setServerIp(&host, 0);
    // Port 0 counts as no server: the return value alone reports it, and the loop run below
    // confirms that no callback follows.
    EXPECT_EQ(idle.sendToFenwickTran(1, 1, 0x55, nullptr, {1}, 0), FenwickTransport::kStartNoServer);
    RunLoopFor(loop, 0.05);
    EXPECT_EQ(recorder.Ends(), 0u);
}

} // namespace
