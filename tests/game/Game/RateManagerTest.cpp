#include "AlertLayer.h"
#include "DeploySettings.h"
#include "GameHelper.h"
#include "PlayerData.h"
#include "RateManager.h"
#include "StoreServerFixture.h"
#include "URLOpener.h"

#include <string>
#include <vector>

using Lumora::AlertLayer;
using Lumora::RateManager;

namespace {

constexpr uint16_t STAR_COMMENT = RateManager::STAR_COMMENT_CMD;

class RateManagerTest : public StoreServerFixture
{
protected:
    void SetUp() override
    {
        StoreServerFixture::SetUp();
        DeploySettings::Set(Lumora::RateMsgBoxWrap::THREE_BUTTON_STORE_ID_SETTING, 111);
        DeploySettings::Set(Lumora::RateMsgBoxWrap::TWO_BUTTON_STORE_ID_SETTING, 222);
        Lumora::PlayerData::Create();
        RateManager::Create();
        AlertLayer::Clear();
        URLOpener::opened.clear();
        Player().SetFinishGameOnce(true);
        Player().UpdateHeartNumFromReward(3);
        Player().UpdateCoinNumFromReward(500);
        Rate().SetShopRateEnable(true);
        Rate().InitRewardData({0, 50}); // coins
        Rate().InitRewardData({1, 2});  // hearts
        Rate().InitRewardData({7, 99}); // no such kind
    }
    void TearDown() override
    {
        RateManager::Destroy();
        Lumora::PlayerData::Destroy();
        AlertLayer::Clear();
        URLOpener::opened.clear();
        StoreServerFixture::TearDown();
    }

    static RateManager& Rate() { return *RateManager::self; }
    static Lumora::PlayerData& Player() { return *Lumora::PlayerData::self; }
    // Presses a button of the open alert and waits for the request it sends.
    void PressAndWaitForRequest(int index)
    {
        const size_t before = CountRequests(STAR_COMMENT);
        ASSERT_TRUE(AlertLayer::Press(index));
        ASSERT_TRUE(PumpUntil([&] { return CountRequests(STAR_COMMENT) == before + 1; }));
    }
    int LastRateType() const { return int16_t(RequestsOf(STAR_COMMENT).back().body->stStarCommentReq.value); }
};

TEST_F(RateManagerTest, CommentStatusOneNeverPrompts)
{
    Rate().SetRateStatus(1);
    for (int hearts : {0, 5}) {
        for (int coins : {0, 200, 1000}) {
            Player().UpdateHeartNumFromReward(hearts);
            Player().UpdateCoinNumFromReward(coins);
            Rate().StartRate(Lumora::RATE_POS_MAIN);
            Rate().StartRate(Lumora::RATE_POS_ITEM_SELECT);
        }
    }
    EXPECT_TRUE(AlertLayer::GetAlerts().empty());
}

TEST_F(RateManagerTest, PromptDependsOnPlaceStatusAndCurrencies)
{
    struct Case
    {
        Lumora::RateHappenPos pos;
        int status;
        int hearts;
        int coins;
        bool finishedGame;
        bool enabled;
        bool prompts;
    };
    const Case cases[] = {
        {Lumora::RATE_POS_ITEM_SELECT, 0, 3, 200, true, true, true},
        {Lumora::RATE_POS_ITEM_SELECT, 0, 3, 201, true, true, false},
        {Lumora::RATE_POS_ITEM_SELECT, 2, 3, 0, true, true, false},
        {Lumora::RATE_POS_MAIN, 0, 0, 500, true, true, true},
        {Lumora::RATE_POS_MAIN, 0, 1, 0, true, true, false},
        {Lumora::RATE_POS_MAIN, 2, 5, 500, true, true, true},
        {Lumora::RATE_POS_MAIN, 2, 5, 500, false, true, false},
        {Lumora::RATE_POS_MAIN, 2, 5, 500, true, false, false},
    };
    for (const Case& c : cases) {
        AlertLayer::Clear();
        Rate().SetRateStatus(c.status);
        Rate().SetShopRateEnable(c.enabled);
        Player().UpdateHeartNumFromReward(c.hearts);
        Player().UpdateCoinNumFromReward(c.coins);
        Player().SetFinishGameOnce(c.finishedGame);
        Rate().StartRate(c.pos);
        ASSERT_EQ(AlertLayer::GetAlerts().size(), c.prompts ? 1u : 0u)
            << "pos " << c.pos << " status " << c.status << " hearts " << c.hearts << " coins " << c.coins;
        if (c.prompts)
            EXPECT_EQ(AlertLayer::GetAlerts()[0].GetNumberOfButtons(), 3);
    }
}

TEST_F(RateManagerTest, AlertsCarryTheRewardInTheirTexts)
{
    Rate().PopRateWnd(Lumora::RATE_WND_THREE_BUTTONS);
    Rate().PopRateWnd(Lumora::RATE_WND_TWO_BUTTONS);
    Rate().PopRateWnd(static_cast<Lumora::RateWndType>(5));
    ASSERT_EQ(AlertLayer::GetAlerts().size(), 2u);
    const Lumora::AlertView& three = AlertLayer::GetAlerts()[0];
    EXPECT_EQ(three.GetTitle(), "Rate us and get 50 coins and 2 hearts!");
    EXPECT_EQ(three.GetMessage(), "");
    EXPECT_EQ(three.GetButtonTitle(0), Lumora::GetTranslation(501));
    EXPECT_EQ(three.GetButtonTitle(1), Lumora::GetTranslation(497));
    EXPECT_EQ(three.GetButtonTitle(2), Lumora::GetTranslation(498));
    const Lumora::AlertView& two = AlertLayer::GetAlerts()[1];
    EXPECT_EQ(two.GetTitle(), Lumora::GetTranslation(495));
    EXPECT_EQ(two.GetMessage(), "Rate us and get 50 coins and 2 hearts!");
    EXPECT_EQ(two.GetNumberOfButtons(), 2);
    EXPECT_EQ(two.GetButtonTitle(0), Lumora::GetTranslation(498));
}

TEST_F(RateManagerTest, LaterInTheTwoButtonAlertSendsNothing)
{
    Rate().PopRateWnd(Lumora::RATE_WND_TWO_BUTTONS);
    ASSERT_TRUE(AlertLayer::Press(0));
    PumpFor(50);
    EXPECT_EQ(CountRequests(STAR_COMMENT), 0u);
    EXPECT_FALSE(Rate().IsShopRateEnable());
    EXPECT_TRUE(URLOpener::opened.empty());
}

TEST_F(RateManagerTest, ThreeButtonChoicesSendTheirRateTypes)
{
    struct Case
    {
        int index;
        int rateType;
        bool opensStore;
        bool stillEnabled;
    };
    const Case cases[] = {{0, 3, false, true}, {1, 1, true, true}, {2, 2, false, false}};
    for (const Case& c : cases) {
        server.SetScript(STAR_COMMENT,
                         [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) { reply.send = false; });
        Rate().SetShopRateEnable(true);
        URLOpener::opened.clear();
        Rate().PopRateWnd(Lumora::RATE_WND_THREE_BUTTONS);
        PressAndWaitForRequest(c.index);
        EXPECT_EQ(LastRateType(), c.rateType) << c.index;
        EXPECT_EQ(URLOpener::opened.size(), c.opensStore ? 1u : 0u) << c.index;
        EXPECT_EQ(Rate().IsShopRateEnable(), c.stillEnabled) << c.index;
    }
}

TEST_F(RateManagerTest, RatingOpensTheReviewPageOfItsAlert)
{
    Rate().PopRateWnd(Lumora::RATE_WND_TWO_BUTTONS);
    PressAndWaitForRequest(1);
    ASSERT_EQ(URLOpener::opened.size(), 1u);
    const std::string& url = URLOpener::opened[0];
    EXPECT_NE(url.find("id=222&"), std::string::npos) << url;
    for (const char* key : {"onlyLatestVersion=true", "pageNumber=0", "sortOrdering=1", "type=Purple+Software"})
        EXPECT_NE(url.find(key), std::string::npos) << key;
    EXPECT_EQ(LastRateType(), RateManager::RATE_TYPE_RATE);
}

// Hearts and coins before and after a rating reply.
TEST_F(RateManagerTest, RatingReplyAppliesOnlyTheAwardsItHoldsAndOnlyOnSuccess)
{
    struct Case
    {
        int result;
        int awardCount;
        int hearts;
        int coins;
        bool rewardBox;
    };
    const Case cases[] = {
        {0, 2, 3 + 4, 500 + 60, true},
        {0, 1, 3, 500 + 60, true},
        {0, 0, 3, 500, true},
        {5, 2, 3, 500, false},
    };
    for (const Case& c : cases) {
        Player().UpdateHeartNumFromReward(3);
        Player().UpdateCoinNumFromReward(500);
        for (Lumora::MessageBoxUI* box : BoxProbe::Open())
            box->Close();
        Rate().SetShopRateEnable(true);
        server.SetScript(STAR_COMMENT, [c](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
            CSProto::StarCommentRes& res = reply.body->stStarCommentRes;
            res.iResult = c.result;
            res.bAwardCount = uint8_t(c.awardCount);
            res.astAward[0] = {0, 60};
            res.astAward[1] = {1, 4};
            res.astAward[2] = {0, 1000}; // beyond the count: never applied
        });
        Rate().PopRateWnd(Lumora::RATE_WND_TWO_BUTTONS);
        PressAndWaitForRequest(1);
        PumpFor(100);
        EXPECT_EQ(Player().GetDisplayTotalHeartNumber(), c.hearts) << c.result << "/" << c.awardCount;
        EXPECT_EQ(Player().GetDisplayItemCoinNumber(), c.coins) << c.result << "/" << c.awardCount;
        EXPECT_EQ(Rate().IsShopRateEnable(), !c.rewardBox);
        ASSERT_EQ(BoxProbe::Open().size(), c.rewardBox ? 1u : 0u);
        if (c.rewardBox) {
            EXPECT_EQ(BoxProbe::Title(BoxProbe::Only()), Lumora::GetTranslation(499));
            EXPECT_EQ(BoxProbe::Text(BoxProbe::Only()), "You received 50 coins and 2 hearts.");
        }
    }
}

TEST_F(RateManagerTest, ReplyAfterNoThanksGrantsNothing)
{
    server.SetScript(STAR_COMMENT, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
        reply.body->stStarCommentRes.bAwardCount = 1;
        reply.body->stStarCommentRes.astAward[0] = {0, 60};
    });
    Rate().PopRateWnd(Lumora::RATE_WND_THREE_BUTTONS);
    PressAndWaitForRequest(0);
    PumpFor(100);
    EXPECT_EQ(Player().GetDisplayItemCoinNumber(), 500);
    EXPECT_TRUE(BoxProbe::Open().empty());
}

TEST_F(RateManagerTest, FailedRatingRequestStillOpensTheStoreAndGrantsNothing)
{
    server.SetScript(STAR_COMMENT,
                     [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) { reply.send = false; });
    Rate().PopRateWnd(Lumora::RATE_WND_TWO_BUTTONS);
    PressAndWaitForRequest(1);
    now += 30.0;
    PumpFor(100);
    EXPECT_EQ(URLOpener::opened.size(), 1u);
    EXPECT_EQ(Player().GetDisplayItemCoinNumber(), 500);
    EXPECT_TRUE(BoxProbe::Open().empty());
}

} // namespace
