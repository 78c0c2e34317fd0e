/*
 * Drives an NPIOSLoginService by calling its SDK callbacks by hand and checks the ticket it keeps,
 * the state it moves to and what it reports to the component. Every test gets a fresh service with
 * the SDK pointed at a closed port, so the outcome rests on the hand-made arguments. A success
 * callback picks a ticket and leaves the service authenticating; OnAuthSuccess then passes on the
 * account and signature taken from that earlier callback. Failures reach the recorder as a code
 * with an optional text.
 */
#include "AccountSdkOffline.h"
#include "DeploySettings.h"
#include "NPIOSLoginService.h"
#include "SdkRunLoop.h"

#include <gtest/gtest.h>

#include <optional>

namespace {
class RecordingCallBack : public NPLoginServiceCallBack
{
public:
    void LoginSuccess(unsigned int account, unsigned char*, int length) override
    {
        successAccount = account;
        successSigLength = length;
    }
    void LoginFailed(int code, char const* text) override
    {
        // A null text is stored as nullopt, so a test can tell "no message" from an empty one; a
        // std::string must not be built from null.
        failures.push_back({code, text ? std::optional<std::string>(text) : std::nullopt});
    }
    void ShowVerifyCodeImage(unsigned char*, int length) override { pictureLength = length; }

    std::optional<unsigned int> successAccount;
    int successSigLength = -1;
    std::vector<std::pair<int, std::optional<std::string>>> failures;
    // Starts at -1 to mark a callback that never came, since a null picture is reported with
    // length 0.
    int pictureLength = -1;
};

std::shared_ptr<MemSig> Sig(const char* name, uint32_t appId, std::vector<uint8_t> bytes)
{
    auto sig = std::make_shared<MemSig>();
    sig->sigName = name;
    sig->dwAppid = appId;
    sig->sig = std::move(bytes);
    return sig;
}

constexpr uint32_t kGameAppId = 700;

// Reads the kept ticket and sets the app id a login would have stored.
class ProbedService : public NPIOSLoginService
{
public:
    using NPIOSLoginService::NPIOSLoginService;
    void SetAppId(uint32_t appId) { m_uAppId = appId; }
    int TicketLength() const { return m_iTicketLen; }
    // The first byte is enough to identify a ticket where the candidates are single, distinct
    // bytes.
    unsigned char TicketByte() const { return m_ticket[0]; }
};

// A service whose password login was started for the game's app id (the
// SDK's own answer is not awaited: the tests feed the callbacks).
class NPIOSLoginServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PointAccountSdkAtClosedPort();
        service = std::make_unique<ProbedService>(runLoop);
        service->SetCallBack(&callBack);
        service->SetAppId(kGameAppId);
    }

    // Members are destroyed in reverse order, so the service goes before the run loop and the
    // callback object it was given.
    SdkRunLoop runLoop;
    RecordingCallBack callBack;
    std::unique_ptr<ProbedService> service;
};
} // namespace

TEST_F(NPIOSLoginServiceTest, FirstSTTicketOfTheGameIsUsed)
{
    // The first entry has the right app id but the wrong name, the second the right name but app
    // id 999. The third matches both, since case is ignored in the name. The fourth would match
    // too but comes later, so the kept byte is 3.
    const FenwickSigList sigs = {Sig("A2", kGameAppId, {1}), Sig("st", 999, {2}), Sig("st", kGameAppId, {3}),
                                 Sig("ST", kGameAppId, {4})};
    FenwickUserInfo info;
    info.dwUserUin = 12345;
    std::vector<uint8_t> pwdSig = {9, 9};
    service->loginSuccessSig(&sigs, &info, &pwdSig);
    EXPECT_EQ(NPLoginServiceBase::kStateAuthenticating, service->GetLoginState());
    EXPECT_TRUE(callBack.failures.empty());
    EXPECT_EQ(1, service->TicketLength());
    EXPECT_EQ(3, service->TicketByte());
    // Takes no arguments: the reported 12345 and length 2 come from the info and pwdSig of the
    // success callback above.
    service->OnAuthSuccess();
    ASSERT_TRUE(callBack.successAccount.has_value());
    EXPECT_EQ(12345u, *callBack.successAccount);
    EXPECT_EQ(2, callBack.successSigLength);
}

TEST_F(NPIOSLoginServiceTest, NoMatchingTicketOrNoRoomFails)
{
    struct Case
    {
        const char* name;
        FenwickSigList sigs;
        std::vector<uint8_t> pwdSig;
        std::optional<std::string> text;
    };
    // The first two cases find no ticket for app id 700 and report a text. The last two are one
    // byte over a limit, 513 for the ticket and 257 for the signature, and report a null text.
    const Case cases[] = {
        {"only other tickets", {Sig("A2", kGameAppId, {1}), Sig("ST", 1, {2})}, {9}, "无法获取票据"},
        {"no tickets", {}, {9}, "无法获取票据"},
        {"ticket over 512 bytes", {Sig("ST", kGameAppId, std::vector<uint8_t>(513, 1))}, {9}, std::nullopt},
        {"signature over 256 bytes", {Sig("ST", kGameAppId, {1})}, std::vector<uint8_t>(257, 1), std::nullopt},
    };
    for (const Case& c : cases) {
        // The cases share one service and one recorder, so the count of one failure holds only if
        // earlier ones are dropped.
        callBack.failures.clear();
        FenwickUserInfo info;
        service->loginSuccessSig(&c.sigs, &info, &c.pwdSig);
        ASSERT_EQ(1u, callBack.failures.size()) << c.name;
        EXPECT_EQ(-1, callBack.failures[0].first) << c.name;
        EXPECT_EQ(c.text, callBack.failures[0].second) << c.name;
        EXPECT_EQ(NPLoginServiceBase::kStateIdle, service->GetLoginState()) << c.name;
    }
}

TEST_F(NPIOSLoginServiceTest, TicketsAtTheLimitFit)
{
    // Both limits are inclusive: 512 and 256 bytes pass here, while one byte more fails in the
    // test above.
    const FenwickSigList sigs = {Sig("ST", kGameAppId, std::vector<uint8_t>(512, 1))};
    FenwickUserInfo info;
    std::vector<uint8_t> pwdSig(256, 2);
    service->loginSuccessSig(&sigs, &info, &pwdSig);
    EXPECT_TRUE(callBack.failures.empty());
    service->OnAuthSuccess();
    EXPECT_EQ(256, callBack.successSigLength);
}

TEST_F(NPIOSLoginServiceTest, UpdateSigOnlyWhenAuthenticated)
{
    // State 0 is the fresh service and 2 is what a success callback leaves. DoUpdateSig must
    // change neither.
    for (int32_t state : {0, 2}) {
        if (state == 2) {
            const FenwickSigList sigs = {Sig("ST", kGameAppId, {1})};
            FenwickUserInfo info;
            // A null password signature does not fail the login; the service still reaches state
            // 2.
            service->loginSuccessSig(&sigs, &info, nullptr);
        }
        ASSERT_EQ(state, service->GetLoginState());
        service->DoUpdateSig();
        EXPECT_EQ(state, service->GetLoginState());
    }
    service->SetLoginState();
    service->DoUpdateSig();
    EXPECT_EQ(NPLoginServiceBase::kStateExchanging, service->GetLoginState());
}

TEST_F(NPIOSLoginServiceTest, AuthFailureAndSdkFailureReachTheComponent)
{
    // The code 10002 is not passed on: the recorder sees -1 without a text. The SDK's own codes 3
    // and 1 arrive unchanged.
    service->OnAuthFailed(10002);
    service->loginFailed(3, nullptr);
    const std::string text = "wrong password";
    service->loginFailed(1, &text);
    ASSERT_EQ(3u, callBack.failures.size());
    EXPECT_EQ(-1, callBack.failures[0].first);
    EXPECT_FALSE(callBack.failures[0].second.has_value());
    EXPECT_EQ(3, callBack.failures[1].first);
    EXPECT_EQ("wrong password", callBack.failures[2].second);
}

TEST_F(NPIOSLoginServiceTest, PictureIsForwarded)
{
    std::vector<uint8_t> png(300, 7);
    service->showPicture(&png);
    EXPECT_EQ(300, callBack.pictureLength);
    // A null picture is still forwarded, with length 0; if it were dropped, the recorder would
    // keep the 300 from before.
    service->showPicture(nullptr);
    EXPECT_EQ(0, callBack.pictureLength);
}
