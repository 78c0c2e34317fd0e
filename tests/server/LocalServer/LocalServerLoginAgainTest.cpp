#include "FakeGameServer.h"
#include "LocalServerFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace CSProto;

namespace {

using LocalServerLoginAgain = LocalServerFixture;

// A login request (120) of openId with its token under a request id, as bytes.
std::vector<uint8_t> LoginPacket(uint32_t requestId, const std::string& openId, const std::string& token)
{
    auto body = NewBody(120);
    GSOpenToken& entry = body->stAccountLoginReq.stOpenAuth.stToken1;
    std::memcpy(entry.abToken, token.data(), token.size());
    entry.iTokenLen = int32_t(token.size());
    return FakeGameServer::BuildPacket(120, requestId, openId, *body);
}

} // namespace

// A login is no change applied once: each one that comes is checked again,
// even under the id of an earlier one. A login refused for the minute's
// bound of new accounts, sent again with the same id the next minute, is
// accepted, not answered with its first refusal.
TEST_F(LocalServerLoginAgain, ALoginSentAgainUnderItsIdIsCheckedAgain)
{
    settings.newAccountsPerMinute = settings.newAccountsPerSystemAccount = 1;
    RestartServer();
    now = (now.load() / 60) * 60; // the start of a minute
    auto first = Player("TOKEN-1", "P1");

    RawGameClient late;
    late.openId = "P2";
    ASSERT_TRUE(late.Connect(server->Port()));
    const std::vector<uint8_t> login = LoginPacket(7, "P2", "TOKEN-2");
    ASSERT_TRUE(late.SendBytes(login));
    auto refused = late.Read();
    ASSERT_TRUE(refused);
    EXPECT_EQ(7u, refused->stHead.dwRequestID);
    EXPECT_EQ(LocalGameServer::kRefused, refused->stBody.stAccountLoginRes.nResult) << "past the minute's bound";

    now += 60;
    ASSERT_TRUE(late.SendBytes(login));
    auto accepted = late.Read();
    ASSERT_TRUE(accepted);
    EXPECT_EQ(7u, accepted->stHead.dwRequestID);
    EXPECT_EQ(0, accepted->stBody.stAccountLoginRes.nResult) << "the next minute";
    auto enter = late.EnterGame();
    ASSERT_TRUE(enter);
    EXPECT_EQ(0, enter->stBody.stEnterGameRes.nResult);
}
