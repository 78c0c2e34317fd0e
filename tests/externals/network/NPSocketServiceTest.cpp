/*
 * Runs the request layer of the game connection against a fake server, from login to answers,
 * failures and notifications. A request gets a sequence id at once, is held until the login
 * succeeds, is written, and then ends in its success slot, in its failure slot or by being
 * withdrawn. Nearly all of this happens inside updates, so the tests send, pump until the server
 * or a Recorder shows the expected state, and pump on to catch a second report. Time comes from
 * the fixture's now, so time-outs are reached by raising that number and running an update.
 */
#include "FakeGameServer.h"
#include "NPNetWorkUtils.h"
#include "NetworkState.h"
#include "NetworkTestUtil.h"
#include "TestPortwayService.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

// Counts over everything the server has received so far, so tests that send in a loop note the
// count first and wait for an increase.
size_t CountRequests(const FakeGameServer& server, uint16_t cmd)
{
    size_t n = 0;
    for (const auto& request : server.Requests())
        n += request.head.wCmd == cmd ? 1 : 0;
    return n;
}

// Keeps a request outstanding: the server receives it but sends no answer, so only a time-out, a
// lost connection or a withdrawal can end it.
FakeGameServer::Script Silent()
{
    return [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) { reply.send = false; };
}

class LoginSide : public NPPortwaySocketServiceCallBack
{
public:
    int successes = 0;
    std::vector<int> failures;
    void OnAuthSuccess() override { ++successes; }
    void OnAuthFailed(int code) override { failures.push_back(code); }
    void DoUpdateSig() override {}
};

class ServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NetworkState::ForceType(NETWORK_WIFI);
        ASSERT_TRUE(server.Start());
        service = std::make_unique<TestPortwayService>();
        service->UseHost("127.0.0.1", server.Port());
        // The lambda reads this fixture's now on each call, so changing the member is enough to
        // move the service's time.
        service->SetClock([this] { return now; });
    }
    void TearDown() override
    {
        // The service goes before the manager that updates it is shut down, and both go while the
        // server still exists.
        service.reset();
        NPSocketManager::ShutDown();
        NetworkState::Reset();
    }

    // Sends cmd with the given body, or with a freshly constructed one if body is null, and
    // returns the sequence id. The recorder's slots are tied to the request, so the recorder has
    // to live until the request has ended or been withdrawn.
    unsigned int Send(uint16_t cmd, Recorder& recorder, CSProto::GsBody* body = nullptr)
    {
        auto zero = std::make_unique<CSProto::GsBody>();
        zero->construct(cmd);
        CSProto::GsBody* used = body ? body : zero.get();
        return service->SendCrsMsg(cmd, reinterpret_cast<unsigned char*>(used), int(CSProto::GsBody::BodySize(cmd)),
                                   recorder.Success(), recorder.Failure());
    }

    void Authenticate()
    {
        service->Login();
        ASSERT_TRUE(PumpUntil([&] { return service->GetLoginState() == NPSocketService::LOGIN_AUTHENTICATED; }));
    }

    double now = 1000.0; // the request layer's clock, seconds
    FakeGameServer server;
    std::unique_ptr<TestPortwayService> service;
};

} // namespace

TEST_F(ServiceTest, RequestsWaitForTheLoginAndThenGoOutInOrder)
{
    server.SetScript(120, Silent());
    Recorder recorder;
    unsigned int first = Send(122, recorder);
    unsigned int second = Send(122, recorder);
    unsigned int third = Send(122, recorder);
    // Ids are given in order of creation, and the login takes one as well. The first request gets
    // 1, the login it starts gets 2, so the next two requests get 3 and 4.
    EXPECT_EQ(1u, first);
    EXPECT_EQ(2u, service->loginSequenceId) << "the first request opened the connection and started the login";
    EXPECT_EQ(3u, second);
    EXPECT_EQ(4u, third);

    // The login goes out at once; the others wait. The login times out, the
    // waiting requests do not.
    ASSERT_TRUE(PumpUntil([&] { return CountRequests(server, 120) == 1; }));
    // Far beyond the 20 s time-out. Only the login has been written, so only the login fails; the
    // time of a held request isn't running yet.
    now += 100.0;
    PumpFor(50);
    EXPECT_EQ(0u, CountRequests(server, 122));
    EXPECT_EQ(1, service->loginFailures);
    EXPECT_EQ(NPSocketService::LOGIN_AUTHENTICATING, service->GetLoginState());
    EXPECT_TRUE(recorder.failures.empty());

    // A second login attempt on the same connection is accepted.
    service->Login();
    EXPECT_EQ(5u, service->loginSequenceId);
    ASSERT_TRUE(PumpUntil([&] { return CountRequests(server, 120) == 2; }));
    // The script still keeps the server silent on 120, so the answer to the second login is sent
    // by hand, with the id of that login.
    server.SendRaw(TestPacket(121, service->loginSequenceId));
    ASSERT_TRUE(PumpUntil([&] { return recorder.successes.size() == 3; }));
    std::vector<unsigned int> written;
    for (const auto& request : server.Requests()) {
        if (request.head.wCmd == 122)
            written.push_back(request.head.dwRequestID);
    }
    // The gap at 2 is the first login. The held requests leave in the order of their ids and are
    // answered in it too.
    EXPECT_EQ((std::vector<unsigned int>{1, 3, 4}), written);
    EXPECT_EQ((std::vector<unsigned int>{1, 3, 4}), recorder.successes);
    EXPECT_TRUE(recorder.failures.empty());
    EXPECT_EQ(1, server.ConnectionCount());

    // Traffic is counted under the connection's network type.
    EXPECT_GT(service->GetSentBytes(NETWORK_WIFI), 0u);
    EXPECT_GT(service->GetRecvBytes(NETWORK_WIFI), 0u);
    EXPECT_EQ(0u, service->GetSentBytes(NETWORK_MOBILE));
}

TEST_F(ServiceTest, AnswerTimeOutIsStrictlyAfterTwentySecondsAndLateAnswersAreIgnored)
{
    Authenticate();
    server.SetScript(122, Silent());
    Recorder recorder;
    unsigned int id = Send(122, recorder);
    ASSERT_TRUE(PumpUntil([&] { return CountRequests(server, 122) == 1; }));

    // The request was sent at 1000, so this is exactly 20 s later. The limit itself still counts
    // as in time; only 1020.001 is over it.
    now = 1020.0;
    NPSocketManager::Update(0.016f);
    EXPECT_TRUE(recorder.failures.empty()) << "exactly 20 s is still in time";

    now = 1020.001;
    NPSocketManager::Update(0.016f);
    EXPECT_EQ((std::vector<std::pair<int, unsigned int>>{{NPSocketService::ERROR_TIMEOUT, id}}), recorder.failures);
    // The entry is still there right after its failure slot ran. Erasing waits for the next
    // update, which is why the count needs one more to reach 0.
    EXPECT_EQ(1u, service->GetRequestCount());
    NPSocketManager::Update(0.016f);
    EXPECT_EQ(0u, service->GetRequestCount()) << "a failed request is erased in the update after its failure";

    size_t handled = service->handled.size();
    server.SendRaw(TestPacket(123, id));
    // The handled list shows that the late packet was read and processed. Its id no longer belongs
    // to a request, so no slot is called.
    ASSERT_TRUE(PumpUntil([&] { return service->handled.size() == handled + 1; }));
    EXPECT_TRUE(recorder.successes.empty());
    EXPECT_EQ(1u, recorder.failures.size());
}

TEST_F(ServiceTest, LostConnectionFailsEveryOutstandingRequestExactlyOnce)
{
    const struct
    {
        int network; // what the reachability stand-in says when the connection drops
        int code;
    } cases[] = {{NETWORK_WIFI, NPSocketService::ERROR_CONNECTION_LOST},
                 {NETWORK_MOBILE, NPSocketService::ERROR_CONNECTION_LOST},
                 {NETWORK_NONE, NPSocketService::ERROR_NO_NETWORK}};
    server.SetScript(122, Silent());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.network);
        // Back to a working network before each login, as the round before may have ended without
        // one.
        NetworkState::ForceType(NETWORK_WIFI);
        Authenticate();
        Recorder recorder;
        size_t before = CountRequests(server, 122);
        unsigned int a = Send(122, recorder);
        unsigned int b = Send(122, recorder);
        // Both requests have to be with the server before the connection drops, so that the loss
        // hits requests already written and not held ones.
        ASSERT_TRUE(PumpUntil([&] { return CountRequests(server, 122) == before + 2; }));

        NetworkState::ForceType(c.network);
        server.CloseConnections();
        ASSERT_TRUE(PumpUntil([&] { return recorder.failures.size() >= 2; }));
        PumpFor(30);
        // One failure for each request, in sending order. The code depends on the network at the
        // time of the loss: without any network it is ERROR_NO_NETWORK, otherwise
        // ERROR_CONNECTION_LOST.
        EXPECT_EQ((std::vector<std::pair<int, unsigned int>>{{c.code, a}, {c.code, b}}), recorder.failures);
        EXPECT_EQ(NPSocketService::LOGIN_NONE, service->GetLoginState());
        EXPECT_EQ(NPSocketService::SOCKET_NONE, service->GetSocketState());
    }
}

TEST_F(ServiceTest, ClosedBeforeLoginOnlyClosesTheSocket)
{
    server.CloseOnRequest(120);
    // Opens the connection without a login, so the state stays LOGIN_NONE and the loss below meets
    // a service that isn't authenticated.
    service->Connect();
    Recorder recorder;
    unsigned int id = Send(120, recorder); // passes without authentication, never opens a connection
    EXPECT_EQ(NPSocketService::LOGIN_NONE, service->GetLoginState());
    // The connection count is needed as well: SOCKET_NONE alone would also be true if no
    // connection had ever been made.
    ASSERT_TRUE(PumpUntil(
        [&] { return server.ConnectionCount() == 1 && service->GetSocketState() == NPSocketService::SOCKET_NONE; }));
    PumpFor(30);
    // Unlike a loss after the login, this one fails nothing. The request stays listed until its
    // own time-out.
    EXPECT_TRUE(recorder.failures.empty());
    EXPECT_TRUE(recorder.successes.empty());

    // Written but never answered: it times out like any other.
    now += 21.0;
    NPSocketManager::Update(0.016f);
    EXPECT_EQ((std::vector<std::pair<int, unsigned int>>{{NPSocketService::ERROR_TIMEOUT, id}}), recorder.failures);
    EXPECT_EQ(1, server.ConnectionCount());
}

TEST_F(ServiceTest, FailedConnectFailsTheHeldRequestsOnce)
{
    struct Case
    {
        const char* name;
        bool byLogin; // the connection was opened by ReqAuth, not by a request
        int network;
        int code;
    };
    const Case cases[] = {
        {"opened by a request", false, NETWORK_WIFI, NPSocketService::ERROR_CONNECTION_LOST},
        {"opened by the login", true, NETWORK_WIFI, NPSocketService::ERROR_CONNECTION_LOST},
        {"no network", false, NETWORK_NONE, NPSocketService::ERROR_NO_NETWORK},
    };
    LoopbackListener refusing;
    // Bound but not listening, so each connection attempt to this port is refused.
    ASSERT_TRUE(refusing.Open(-1));
    service->UseHost("127.0.0.1", refusing.Port());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NetworkState::ForceType(c.network);
        LoginSide side;
        service->SetCallBack(&side);
        char ticket[4] = {'t', 'i', 'c', 'k'};
        // With byLogin the login opens the connection and the request joins it. Otherwise the
        // request itself opens the connection and starts the login, and the login side is told
        // nothing.
        if (c.byLogin)
            service->ReqAuth(1, 2, 4, ticket, nullptr, 0);
        Recorder recorder;
        unsigned int held = Send(122, recorder);
        EXPECT_EQ(NPSocketService::LOGIN_AUTHENTICATING, service->GetLoginState());
        // The request was never written. It fails because the connection it waited for did not
        // come about, not by a time-out: the clock stands still here.
        ASSERT_TRUE(PumpUntil([&] { return !recorder.failures.empty(); }));
        PumpFor(30);
        EXPECT_EQ((std::vector<std::pair<int, unsigned int>>{{c.code, held}}), recorder.failures);
        EXPECT_EQ(1, service->loginFailures) << "the login request fails with the rest";
        EXPECT_EQ(c.byLogin ? std::vector<int>{c.code} : std::vector<int>{}, side.failures);
        EXPECT_EQ(NPSocketService::LOGIN_NONE, service->GetLoginState());
        EXPECT_EQ(NPSocketService::SOCKET_NONE, service->GetSocketState());
        service->SetCallBack(nullptr);
        // The service lives on through the rounds, so its counter is set back for the check of
        // exactly one login failure.
        service->loginFailures = 0;
    }
}

TEST_F(ServiceTest, OwnerDeletedInsideItsFailureSlotHearsNothingMore)
{
    // A page that goes away when its first request fails, withdrawing the
    // rest on its way out, as pages do.
    struct Page
    {
        NPSocketService* service = nullptr;
        std::vector<std::pair<int, unsigned int>>* heard = nullptr;
        // Withdraws by owner, which covers every request whose slots point to this page. Without
        // it the second request would later call into freed memory.
        ~Page() { service->RemoveRequest(this); }
        void OnSuccess(const CSProto::HeartBeatRes&, unsigned int sequenceId) { heard->emplace_back(0, sequenceId); }
        void OnFailure(int code, unsigned int sequenceId)
        {
            heard->emplace_back(code, sequenceId);
            // Must stay the last statement, since no member may be touched after it. The
            // destructor then calls back into the service while the service is still delivering
            // the failure that led here.
            delete this;
        }
    };
    Authenticate();
    server.SetScript(122, Silent());
    std::vector<std::pair<int, unsigned int>> heard;
    // The page owns itself and is freed by its first failure. The notes go to heard, outside the
    // page, so they can be read after its end.
    Page* page = new Page;
    page->service = service.get();
    page->heard = &heard;
    auto body = std::make_unique<CSProto::GsBody>();
    body->construct(122);
    unsigned int ids[2] = {};
    for (unsigned int& id : ids) {
        id = service->SendCrsMsg(122, reinterpret_cast<unsigned char*>(body.get()), int(CSProto::GsBody::BodySize(122)),
                                 CSProto::MakeReplySlot(page, &Page::OnSuccess),
                                 std::make_unique<NPMemberSlot2<Page, int, unsigned int>>(page, &Page::OnFailure));
    }
    ASSERT_TRUE(PumpUntil([&] { return CountRequests(server, 122) == 2; }));

    server.CloseConnections();
    ASSERT_TRUE(PumpUntil([&] { return !heard.empty(); }));
    // Beyond the time-out too, so a second request that was still listed would report now.
    now += 60.0;
    PumpFor(30);
    EXPECT_EQ((std::vector<std::pair<int, unsigned int>>{{NPSocketService::ERROR_CONNECTION_LOST, ids[0]}}), heard);
    EXPECT_EQ(0u, service->GetRequestCount());
}

TEST_F(ServiceTest, LoginStepWithoutAConnectionOpensNoneAndTimesOut)
{
    Recorder recorder;
    // Command 100 counts as a step of the login, so it doesn't wait for one, and unlike 122 it
    // doesn't open a connection by itself.
    unsigned int id = Send(100, recorder);
    EXPECT_EQ(NPSocketService::SOCKET_NONE, service->GetSocketState());
    EXPECT_EQ(NPSocketService::LOGIN_NONE, service->GetLoginState());
    PumpFor(30);
    EXPECT_TRUE(recorder.failures.empty());
    // The clock starts at the call here, although nothing was ever written: 20.5 s later the
    // request times out.
    now += 20.5;
    NPSocketManager::Update(0.016f);
    EXPECT_EQ((std::vector<std::pair<int, unsigned int>>{{NPSocketService::ERROR_TIMEOUT, id}}), recorder.failures);
    EXPECT_EQ(0, server.ConnectionCount());
}

TEST_F(ServiceTest, WritingWithoutNetworkWhileAuthenticatedFailsAtTheNextFrame)
{
    Authenticate();
    server.SetScript(122, Silent());
    // Only the reported network type changes; the connection itself stays up. The service checks
    // that type when it writes.
    NetworkState::ForceType(NETWORK_NONE);
    Recorder recorder;
    unsigned int id = Send(122, recorder);
    // The failure isn't given from inside SendCrsMsg, so the caller knows the id before its slot
    // runs in the next update.
    EXPECT_TRUE(recorder.failures.empty());
    NPSocketManager::Update(0.016f);
    EXPECT_EQ((std::vector<std::pair<int, unsigned int>>{{NPSocketService::ERROR_NO_NETWORK, id}}), recorder.failures);
    EXPECT_EQ(NPSocketService::LOGIN_NONE, service->GetLoginState());
}

TEST_F(ServiceTest, StreamIsCutIntoPacketsByTheirLength)
{
    Authenticate();
    Recorder notes;
    service->AddNotification(110, notes.Note());
    std::vector<uint8_t> one = TestPacket(110, 0);
    std::vector<uint8_t> three = TestPacket(110, 0);
    size_t base = service->handled.size();

    // Two packets and half of a third in one write.
    std::vector<uint8_t> bytes = one;
    bytes.insert(bytes.end(), one.begin(), one.end());
    bytes.insert(bytes.end(), three.begin(), three.begin() + three.size() / 2);
    server.SendRaw(bytes);
    ASSERT_TRUE(PumpUntil([&] { return service->handled.size() == base + 2; }));
    PumpFor(30);
    // The extra pump gave the half packet a chance to be handled too early; the count must still
    // be two above base.
    EXPECT_EQ(base + 2, service->handled.size());
    server.SendRaw(std::vector<uint8_t>(three.begin() + three.size() / 2, three.end()));
    ASSERT_TRUE(PumpUntil([&] { return service->handled.size() == base + 3; }));

    // One packet across two writes, the first shorter than a header.
    server.SendRaw(std::vector<uint8_t>(one.begin(), one.begin() + 5));
    PumpFor(30);
    // Five bytes don't hold a full header, so the length can't be known yet and the bytes have to
    // wait for the rest.
    EXPECT_EQ(base + 3, service->handled.size());
    server.SendRaw(std::vector<uint8_t>(one.begin() + 5, one.end()));
    ASSERT_TRUE(PumpUntil([&] { return service->handled.size() == base + 4; }));
    PumpFor(30);

    // The handled list keeps the length of each packet, so this shows that the four were cut
    // exactly at their ends and that no byte went over to the next.
    EXPECT_EQ(std::vector<unsigned int>(4, unsigned(one.size())),
              std::vector<unsigned int>(service->handled.begin() + std::ptrdiff_t(base), service->handled.end()));
    EXPECT_EQ(4u, notes.notes.size()) << "sequence id 0 is a notification";

    // The server's own pushes take the same road.
    auto body = std::make_unique<CSProto::GsBody>();
    body->construct(110);
    server.Push(110, *body);
    ASSERT_TRUE(PumpUntil([&] { return notes.notes.size() == 5; }));
}

TEST_F(ServiceTest, StreamThatCannotBeCutDropsTheConnectionAndTheNextLoginStartsClean)
{
    struct Case
    {
        const char* name;
        FakeGameServer::Corruption corruption; // of the first answer
        bool neverSplit;                       // the peer's packet never completes
    };
    const Case cases[] = {
        {"total length 0", FakeGameServer::Corruption::ZeroLength, false},
        {"total length below the header", FakeGameServer::Corruption::ShortLength, false},
        {"backlog beyond any packet", FakeGameServer::Corruption::None, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends the connection of the round before, so each corruption meets a stream and a login
        // of its own.
        service->Close(false);
        Authenticate();
        if (c.neverSplit)
            server.SetScript(122, Silent());
        // Makes the service treat the received bytes as an unfinished packet, so they pile up and
        // only the bound on the backlog can end the wait.
        service->neverSplit = c.neverSplit;
        server.CorruptNextReply(c.corruption);
        Recorder recorder;
        size_t before = CountRequests(server, 122);
        unsigned int a = Send(122, recorder);
        unsigned int b = Send(122, recorder);
        ASSERT_TRUE(PumpUntil([&] { return CountRequests(server, 122) == before + 2; }));
        if (c.neverSplit) {
            // Two full-size game packets' worth is still waited for; past the
            // bound the peer is dropped.
            unsigned int received = service->GetRecvBytes(NETWORK_WIFI);
            // 131070 bytes in all. They must be kept without dropping the peer, which the checks
            // below confirm before more is sent.
            server.SendRaw(std::vector<uint8_t>(2 * 65535, 0x11));
            ASSERT_TRUE(PumpUntil([&] { return service->GetRecvBytes(NETWORK_WIFI) >= received + 2 * 65535; }));
            EXPECT_TRUE(recorder.failures.empty());
            EXPECT_EQ(NPSocketService::LOGIN_AUTHENTICATED, service->GetLoginState());
            // A whole MAX_RECV_BACKLOG on top of the bytes already held, so the sum is over the
            // bound.
            server.SendRaw(std::vector<uint8_t>(NPSocketService::MAX_RECV_BACKLOG, 0x11));
        }
        ASSERT_TRUE(PumpUntil([&] { return recorder.failures.size() >= 2; }));
        PumpFor(30);
        // The first answer broke the stream, yet both requests fail, because the bytes behind a
        // broken length can't be assigned to any packet.
        EXPECT_EQ((std::vector<std::pair<int, unsigned int>>{{NPSocketService::ERROR_CONNECTION_LOST, a},
                                                             {NPSocketService::ERROR_CONNECTION_LOST, b}}),
                  recorder.failures);
        EXPECT_TRUE(recorder.successes.empty());
        EXPECT_EQ(NPSocketService::LOGIN_NONE, service->GetLoginState());
        EXPECT_EQ(NPSocketService::SOCKET_NONE, service->GetSocketState());
        EXPECT_TRUE(PumpUntil([&] { return server.OpenConnectionCount() == 0; }));

        // A new request opens a new connection whose stream starts clean.
        service->neverSplit = false;
        // A script that changes nothing leaves the server's normal answer in place and replaces
        // the silent one of the last case.
        server.SetScript(122, [](const FakeGameServer::Request&, FakeGameServer::Reply&) {});
        Recorder next;
        unsigned int id = Send(122, next);
        ASSERT_TRUE(PumpUntil([&] { return !next.successes.empty() || !next.failures.empty(); }));
        // Success needs an empty receive buffer: bytes left from the broken stream would be read
        // as the start of the new login's answer.
        EXPECT_EQ(std::vector<unsigned int>{id}, next.successes);
    }
}

TEST_F(ServiceTest, NotificationsReachTheSlotsOfTheirCommandInRegistrationOrder)
{
    std::vector<int> calls;
    Recorder a, b, c;
    a.tag = 1;
    b.tag = 2;
    c.tag = 3;
    a.onNote = [&] { calls.push_back(1); };
    b.onNote = [&] { calls.push_back(2); };
    // c unregisters itself from inside its own call.
    c.onNote = [&] {
        // Removing a slot while the list is being walked must not skip the next one. b is
        // registered behind c and still gets this notification.
        calls.push_back(3);
        service->RemoveNotification(&c, 110);
    };
    service->AddNotification(110, a.Note());
    service->AddNotification(110, c.Note());
    service->AddNotification(110, b.Note());
    service->AddNotification(111, a.Note());
    service->AddNotification(112, a.Note());

    service->PostNotification(110, nullptr, 0);
    // a, c and b were registered in this order and carry the tags 1, 3 and 2, so the result
    // follows registration and not the tags.
    EXPECT_EQ((std::vector<int>{1, 3, 2}), calls);
    calls.clear();
    service->PostNotification(110, nullptr, 0);
    EXPECT_EQ((std::vector<int>{1, 2}), calls);

    // Command 0 stands for every command: a leaves 110, 111 and 112 in one call, while b stays on
    // 110.
    service->RemoveNotification(&a, 0);
    EXPECT_FALSE(service->HasNotification(111));
    EXPECT_FALSE(service->HasNotification(112));
    EXPECT_TRUE(service->HasNotification(110));
    calls.clear();
    service->PostNotification(110, nullptr, 0);
    service->PostNotification(111, nullptr, 0);
    EXPECT_EQ((std::vector<int>{2}), calls);
    EXPECT_EQ((std::vector<std::pair<int, unsigned int>>{{2, 110}, {2, 110}, {2, 110}}), b.notes);
}

TEST_F(ServiceTest, WithdrawnRequestsCallNoSlot)
{
    Authenticate();
    const bool byOwner[] = {true, false};
    for (bool owner : byOwner) {
        SCOPED_TRACE(owner ? "by owner" : "by id");
        Recorder recorder;
        Recorder other;
        unsigned int id = Send(122, recorder);
        unsigned int kept = Send(122, other);
        // Both forms have to withdraw just the one request. The owner form matches by the object
        // the slots belong to, so the other recorder's request stays.
        if (owner)
            service->RemoveRequest(&recorder);
        else
            service->RemoveRequest(id);
        // The kept request was sent second, so its answer shows that the server has got past the
        // withdrawn one. The pump after it leaves time for anything late.
        ASSERT_TRUE(PumpUntil([&] { return other.successes.size() == 1; }));
        PumpFor(30);
        EXPECT_TRUE(recorder.successes.empty());
        EXPECT_TRUE(recorder.failures.empty());
        EXPECT_EQ(std::vector<unsigned int>{kept}, other.successes);
    }
}

TEST_F(ServiceTest, SameHostKeepsTheConnectionAnotherPortClosesIt)
{
    Authenticate();
    // Host and port are the same and only the last argument differs, which is no reason to give up
    // a working, authenticated connection.
    service->UseHost("127.0.0.1", server.Port(), 9);
    PumpFor(30);
    EXPECT_EQ(NPSocketService::LOGIN_AUTHENTICATED, service->GetLoginState());
    EXPECT_EQ(NPSocketService::SOCKET_CONNECTED, service->GetSocketState());
    EXPECT_EQ(1, server.OpenConnectionCount());

    service->UseHost("127.0.0.1", server.Port() + 1);
    // Checked without pumping: the change of port resets both states inside UseHost, and only the
    // server's side needs time to notice.
    EXPECT_EQ(NPSocketService::LOGIN_NONE, service->GetLoginState());
    EXPECT_EQ(NPSocketService::SOCKET_NONE, service->GetSocketState());
    EXPECT_TRUE(PumpUntil([&] { return server.OpenConnectionCount() == 0; }));
}

// Two ways in which a request can't be packed: the codec refuses a count of 51, or the reported
// size of 40000 is over the limit of 32768. Neither may disturb the connection.
TEST_F(ServiceTest, UnpackableRequestsFailThroughTheirFailureSlotAtTheNextUpdate)
{
    struct Case
    {
        const char* name;
        uint16_t cmd;
        std::function<void(CSProto::GsBody&)> fill;
        int reportedLength;
        int code;
    };
    const Case cases[] = {
        {"codec refuses the body", 170, [](CSProto::GsBody& body) { body.stRemoveMailReq.wCount = 51; }, 0,
         halvard_skarn_np::ErrCountOverflow},
        {"packed over 32768 bytes", 122, [](CSProto::GsBody&) {}, 40000, NPSocketService::ERROR_PACKED_TOO_LONG},
    };
    Authenticate();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t before = server.Requests().size();
        auto body = std::make_unique<CSProto::GsBody>();
        body->construct(c.cmd);
        c.fill(*body);
        Recorder recorder;
        service->reportedLength = c.reportedLength;
        unsigned int id = Send(c.cmd, recorder, body.get());
        // Set back before any update runs, so the false length applies to the packing of this one
        // request only.
        service->reportedLength = 0;
        EXPECT_TRUE(recorder.failures.empty()) << "the caller holds the sequence id first";

        NPSocketManager::Update(0.016f);
        EXPECT_EQ((std::vector<std::pair<int, unsigned int>>{{c.code, id}}), recorder.failures);
        // The first update calls the failure slot and the second erases the entry, as with a
        // time-out.
        NPSocketManager::Update(0.016f);
        EXPECT_EQ(0u, service->GetRequestCount());
        PumpFor(30);
        EXPECT_EQ(before, server.Requests().size()) << "nothing was written";
        EXPECT_TRUE(recorder.successes.empty());
        EXPECT_EQ(1u, recorder.failures.size());
    }
    EXPECT_EQ(NPSocketService::LOGIN_AUTHENTICATED, service->GetLoginState());
}

TEST_F(ServiceTest, LoginTicketAndKeyAreBoundedAndFailuresReachTheLoginSide)
{
    struct Case
    {
        const char* name;
        int ticketLength;
        int keyLength;
        uint16_t loginResult;
        bool succeeds;
    };
    // The limits themselves are allowed: 1024 bytes of ticket and 64 of key pass, one more of
    // either fails. A negative length fails as well, so it is never used as a size.
    const Case cases[] = {
        {"largest ticket and key", 1024, 64, 0, true},  {"ticket over 1024 bytes", 1025, 16, 0, false},
        {"key over 64 bytes", 16, 65, 0, false},        {"negative ticket length", -1, 0, 0, false},
        {"server refuses the login", 16, 16, 1, false},
    };
    std::vector<char> ticket(2048, 't');
    std::vector<char> key(128, 'k');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round has to log in anew, so the connection and login left by the round before are
        // ended first.
        service->Close(false);
        server.SetScript(120, [&c](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
            reply.body->stAccountLoginRes.nResult = c.loginResult;
        });
        LoginSide side;
        service->SetCallBack(&side);
        int connections = server.ConnectionCount();
        service->ReqAuth(42, 7, c.ticketLength, ticket.data(), key.data(), c.keyLength);
        // Either outcome ends the wait, and the pump after it would reveal a second one.
        ASSERT_TRUE(PumpUntil([&] { return side.successes + int(side.failures.size()) > 0; }));
        PumpFor(20);
        if (c.succeeds) {
            EXPECT_EQ(1, side.successes);
            EXPECT_TRUE(side.failures.empty());
            EXPECT_EQ(size_t(c.ticketLength), service->GetTicket().size());
            EXPECT_EQ(size_t(c.keyLength), service->GetKey().size());
            EXPECT_EQ(NPSocketService::LOGIN_AUTHENTICATED, service->GetLoginState());
        } else {
            EXPECT_EQ(0, side.successes);
            EXPECT_EQ(std::vector<int>{NPSocketService::ERROR_AUTH_FAILED}, side.failures);
            EXPECT_EQ(NPSocketService::LOGIN_NONE, service->GetLoginState());
            // A zero loginResult in a failing case means that the service refused the lengths by
            // itself, before connecting. The case refused by the server did need a connection and
            // is left out.
            if (c.loginResult == 0) {
                EXPECT_EQ(connections, server.ConnectionCount()) << "a refused ticket opens no connection";
            }
        }
        // The login side ends with this round, so the service must not keep its address.
        service->SetCallBack(nullptr);
    }
}

TEST_F(ServiceTest, LogoutWithdrawsAndTicketRefreshFailureFailsWithoutClosing)
{
    Authenticate();
    server.SetScript(122, Silent());
    std::vector<std::pair<int, std::vector<unsigned int>>> reported;
    service->SetErrorListener(
        [&](int code, const std::vector<unsigned int>& ids) { reported.emplace_back(code, ids); });

    // A failed ticket refresh passes its own code to every request.
    Recorder refreshed;
    unsigned int a = Send(122, refreshed);
    unsigned int b = Send(122, refreshed);
    service->UpdateSTSigFailed(-1234);
    // No update in between: the failure slots run inside UpdateSTSigFailed, in sending order and
    // with the code that was passed in.
    EXPECT_EQ((std::vector<std::pair<int, unsigned int>>{{-1234, a}, {-1234, b}}), refreshed.failures);
    EXPECT_EQ(NPSocketService::LOGIN_AUTHENTICATED, service->GetLoginState());
    // The listener is called once for the whole batch, with both ids, and not once for each
    // request.
    ASSERT_EQ(1u, reported.size());
    EXPECT_EQ(-1234, reported[0].first);
    EXPECT_EQ((std::vector<unsigned int>{a, b}), reported[0].second);

    // A logout withdraws what is pending: no slot runs, not even later.
    Recorder withdrawn;
    Send(122, withdrawn);
    service->Close(true);
    // Past any time-out, so a request that was only hidden and not withdrawn would fail in the
    // pump that follows.
    now += 60.0;
    PumpFor(30);
    EXPECT_TRUE(withdrawn.failures.empty());
    EXPECT_TRUE(withdrawn.successes.empty());
    EXPECT_EQ(0u, service->GetRequestCount());
    // Still the one report from the ticket refresh: the logout isn't passed to the error listener.
    EXPECT_EQ(1u, reported.size());
}

namespace {

// A page that asks for the mail list and keeps what its slots hear.
struct MailPage
{
    std::vector<CSProto::GetMailListRes> replies;
    std::vector<unsigned int> replyIds;
    std::vector<std::pair<int, unsigned int>> failures;

    void OnMailList(const CSProto::GetMailListRes& reply, unsigned int sequenceId)
    {
        // Stores a copy, so the test can read the reply after the slot has returned.
        replies.push_back(reply);
        replyIds.push_back(sequenceId);
    }
    void OnFailure(int code, unsigned int sequenceId) { failures.emplace_back(code, sequenceId); }

    // Sends the mail list request with a typed slot for the decoded reply and one for failures.
    // Both point to this page, so it has to live until one of them has run.
    unsigned int Ask(NPSocketService& service)
    {
        auto body = std::make_unique<CSProto::GsBody>();
        body->construct(168);
        return service.SendCrsMsg(
            168, reinterpret_cast<unsigned char*>(body.get()), int(CSProto::GsBody::BodySize(168)),
            CSProto::MakeReplySlot(this, &MailPage::OnMailList),
            std::make_unique<NPMemberSlot2<MailPage, int, unsigned int>>(this, &MailPage::OnFailure));
    }
};

} // namespace

TEST_F(ServiceTest, AnswerReachesItsSlotAsTheDecodedReply)
{
    Authenticate();
    server.SetScript(168, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
        CSProto::GetMailListRes& list = reply.body->stGetMailListRes;
        // A result other than zero still counts as an answer: it reaches the reply slot, and
        // judging it is left to the page.
        list.nResult = 7;
        list.wCount = 2;
        // Only the second entry is filled, and its id has eight different bytes, so a wrong index
        // or a wrong byte order would show.
        list.astMail[1].ullMailID = 0x0102030405060708ull;
        std::strcpy(list.astMail[1].szSenderName, "Ada");
    });
    MailPage page;
    unsigned int id = page.Ask(*service);
    ASSERT_TRUE(PumpUntil([&] { return !page.replies.empty() || !page.failures.empty(); }));
    ASSERT_EQ(std::vector<unsigned int>{id}, page.replyIds);
    EXPECT_TRUE(page.failures.empty());
    const CSProto::GetMailListRes& list = page.replies[0];
    EXPECT_EQ(7, list.nResult);
    EXPECT_EQ(2, list.wCount);
    EXPECT_EQ(0x0102030405060708ull, list.astMail[1].ullMailID);
    EXPECT_STREQ("Ada", list.astMail[1].szSenderName);
}

TEST_F(ServiceTest, AnswerWhoseBodyDoesNotDecodeFailsThroughTheFailureSlotAndTheConnectionStays)
{
    struct Case
    {
        const char* name;
        std::function<void(FakeGameServer::Reply&)> shape; // of the server's answer
        FakeGameServer::Corruption corruption;
        bool cutBody; // the answer's body ends after a few bytes
        int code;
    };
    // Each case gives an answer that arrives as a whole packet but has a body the reply slot can't
    // decode. As the packet's length is right, the stream stays in step and only the one request
    // fails.
    const Case cases[] = {
        {"count above its array", [](FakeGameServer::Reply&) {}, FakeGameServer::Corruption::OverCapacityCount, false,
         halvard_skarn_np::ErrCountOverflow},
        {"string without its NUL", [](FakeGameServer::Reply& reply) { reply.body->stGetMailListRes.wCount = 1; },
         FakeGameServer::Corruption::BadString, false, halvard_skarn_np::ErrStrUnterminated},
        {"body cut short", [](FakeGameServer::Reply& reply) { reply.body->stGetMailListRes.wCount = 1; },
         FakeGameServer::Corruption::None, true, halvard_skarn_np::ErrShortRead},
        {"answer of another command",
         [](FakeGameServer::Reply& reply) {
             // The id stays that of the request, so the answer finds its slot, which expects
             // another type of reply and reports ErrUnexpectedReply.
             reply.cmd = 123;
             reply.body->construct(123);
         },
         FakeGameServer::Corruption::None, false, CSProto::ErrUnexpectedReply},
    };
    Authenticate();
    std::vector<std::pair<int, std::vector<unsigned int>>> reported;
    service->SetErrorListener(
        [&](int code, const std::vector<unsigned int>& ids) { reported.emplace_back(code, ids); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reported.clear();
        const bool cut = c.cutBody;
        FakeGameServer* fake = &server;
        server.SetScript(168, [&c, cut, fake](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
            c.shape(reply);
            if (!cut)
                return;
            // Sent by hand: the header's length says exactly the bytes that go.
            std::vector<uint8_t> packet =
                FakeGameServer::BuildPacket(reply.cmd, reply.requestId, reply.openId, *reply.body);
            uint32_t head = 0;
            CSProto::GsHead parsed{};
            // Unpacked only to learn where the header ends; head then holds its size in bytes.
            parsed.unpack(packet.data(), uint32_t(packet.size()), &head, 0);
            // Keeps the header and six bytes of body. A mail count of 1 promises more than that,
            // so decoding runs out of bytes.
            packet.resize(head + 6);
            // The length is written with its high byte first: a packet of 300 bytes would get 1
            // and then 44. Without this the service would wait for the bytes cut off and never
            // decode the answer.
            packet[CSProto::kHeadPkgLenOffset] = uint8_t(packet.size() >> 8);
            packet[CSProto::kHeadPkgLenOffset + 1] = uint8_t(packet.size());
            fake->SendRaw(packet);
            // The packet has already gone out by hand, so the server must not send its own answer
            // as well.
            reply.send = false;
        });
        server.CorruptNextReply(c.corruption);
        MailPage page;
        unsigned int id = page.Ask(*service);
        ASSERT_TRUE(PumpUntil([&] { return !page.replies.empty() || !page.failures.empty(); }));
        PumpFor(20);
        EXPECT_TRUE(page.replies.empty());
        EXPECT_EQ((std::vector<std::pair<int, unsigned int>>{{c.code, id}}), page.failures);
        ASSERT_EQ(1u, reported.size());
        EXPECT_EQ(c.code, reported[0].first);

        // Only that request failed: the connection serves the next one.
        Recorder next;
        unsigned int kept = Send(122, next);
        ASSERT_TRUE(PumpUntil([&] { return !next.successes.empty() || !next.failures.empty(); }));
        EXPECT_EQ(std::vector<unsigned int>{kept}, next.successes);
        EXPECT_EQ(NPSocketService::LOGIN_AUTHENTICATED, service->GetLoginState());
        // The count runs over the whole test, so one connection has served all four cases and the
        // requests between them.
        EXPECT_EQ(1, server.ConnectionCount());
    }
}

TEST(SocketHostList, FailedConnectMovesToTheNextHostAndReplaysPendingBytes)
{
    FakeGameServer server;
    ASSERT_TRUE(server.Start());
    struct Ends : NPSocketCallBack
    {
        int connects = 0;
        std::vector<NPSocketError> errors;
        void OnSocketDidConnectToHost(NPBaseSocket*, const char*, int) override { ++connects; }
        void OnSocketDidReadData(NPBaseSocket*, const unsigned char*, int) override {}
        void OnSocketError(NPBaseSocket*, NPSocketError error) override { errors.push_back(error); }
    } ends;
    NPBaseSocket* socket = NPSocketManager::CreateSocket(&ends);
    // The first host is never reached: its attempt is abandoned before any
    // update, as after a failed connect.
    socket->Connect({NPHostInfo("127.0.0.1", 1, 5), NPHostInfo("127.0.0.1", server.Port(), 5)});
    std::vector<uint8_t> login = TestPacket(120, 1);
    // Queued while the first host is still being tried. The socket has to keep these bytes over
    // the change of host.
    socket->SendData(login.data(), int(login.size()));
    // Plays the failed connect by hand. As a second host is left, the socket moves on to it and
    // the callback hears nothing.
    socket->Error(NP_SOCKET_ERROR_OTHER);
    EXPECT_TRUE(ends.errors.empty()) << "a further host is tried first";

    ASSERT_TRUE(PumpUntil([&] { return server.Requests().size() == 1; }));
    EXPECT_EQ(120, server.Requests()[0].head.wCmd);
    // Just the second host led to a connect callback, and the login queued during the first
    // attempt arrived there once.
    EXPECT_EQ(1, ends.connects);

    // Connected: an error goes to the callback, nothing is retried.
    socket->Error(NP_SOCKET_ERROR_OTHER);
    EXPECT_EQ(std::vector<NPSocketError>{NP_SOCKET_ERROR_OTHER}, ends.errors);
    // Has to run before ends goes out of scope, as the socket still points to it.
    NPSocketManager::ShutDown();
}
