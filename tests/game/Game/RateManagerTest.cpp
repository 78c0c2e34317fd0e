/*
 * Takes the rating prompt from its trigger to its reward against a fake server. StartRate weighs
 * place, status and balances and may open an alert, PopRateWnd opens one outright, and a message
 * box shows it to the player. A press closes alert and box, may send a star comment request with
 * the chosen rate type and may hand a store address to the desktop. A successful reply to a rating
 * then adds awards to PlayerData and opens a reward box. Singletons, alerts and PATH are shared by
 * the process, so they are set up before each test and undone after it.
 */
#include "AlertLayer.h"
#include "DeploySettings.h"
#include "Entity.h"
#include "Event.h"
#include "FrameworkFixture.h"
#include "GUIComponent.h"
#include "GUIManager.h"
#include "GameEvents.h"
#include "GameHelper.h"
#include "GameServiceLogin.h"
#include "PlayerData.h"
#include "RateManager.h"
#include "SocketPump.h"
#include "BoxProbe.h"
#include "StoreServerFixture.h"
#include "TempDir.h"
#include "TestLanguage.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <utility>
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
        // The two alerts get different store ids, so the id in an opened address tells which alert
        // it came from.
        DeploySettings::Set(Lumora::RateMsgBoxWrap::THREE_BUTTON_STORE_ID_SETTING, 111);
        DeploySettings::Set(Lumora::RateMsgBoxWrap::TWO_BUTTON_STORE_ID_SETTING, 222);
        Lumora::PlayerData::Create();
        RateManager::Create();
        AlertLayer::Clear();
        // The desktop's opener is a script that notes what it was handed.
        const char* path = std::getenv("PATH");
        // getenv returns null for an unset variable, and a std::string must not be built from
        // null.
        savedPath = path != nullptr ? path : "";
        // The script appends one line per call, so the number of lines in the file is the number
        // of addresses opened.
        bin.WriteFile("xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + bin.File("opened") + "\"\n");
        chmod(bin.File("xdg-open").c_str(), 0700);
        // The directory goes in front so that this opener is found before one installed on the
        // machine.
        setenv("PATH", (bin.Path() + ":" + savedPath).c_str(), 1);
        Player().SetFinishGameOnce(true);
        // These calls set a balance rather than add to it; the reply test relies on that to return
        // to 3 hearts and 500 coins before each case.
        Player().UpdateHeartNumFromReward(3);
        Player().UpdateCoinNumFromReward(500);
        Rate().SetShopRateEnable(true);
        Rate().InitRewardData({0, 50}); // coins
        Rate().InitRewardData({1, 2});  // hearts
        // An unknown kind has to leave the reward as it is: the texts below still name 50 coins
        // and 2 hearts.
        Rate().InitRewardData({7, 99}); // no such kind
    }
    void TearDown() override
    {
        RateManager::Destroy();
        Lumora::PlayerData::Destroy();
        AlertLayer::Clear();
        setenv("PATH", savedPath.c_str(), 1);
        StoreServerFixture::TearDown();
    }

    static RateManager& Rate() { return *RateManager::self; }
    static Lumora::PlayerData& Player() { return *Lumora::PlayerData::self; }
    // Presses a button of the open alert and waits for the request it sends.
    void PressAndWaitForRequest(int index)
    {
        const size_t before = CountRequests(STAR_COMMENT);
        // A failed ASSERT in here leaves only this helper, and the calling test goes on with its
        // next line.
        ASSERT_TRUE(AlertLayer::Press(index));
        ASSERT_TRUE(PumpUntil([&] { return CountRequests(STAR_COMMENT) == before + 1; }));
    }
    // Reads the newest request, so one must have arrived first; back() on an empty list is
    // undefined. Callers wait for their request before they ask.
    int LastRateType() const { return int16_t(RequestsOf(STAR_COMMENT).back().body->stStarCommentReq.value); }
    // The addresses handed to the desktop so far; the opener runs in its own
    // process, so a wanted count is waited for (a bounded while).
    std::vector<std::string> Opened(size_t wanted = 0) const
    {
        std::vector<std::string> lines;
        // At most 200 rounds of 25 ms, about five seconds. On running out, the lines found so far
        // are returned and the caller's size check fails. With a wanted count of 0 the first
        // reading is returned at once.
        for (int i = 0; i < 200; ++i) {
            lines.clear();
            // The file is read again from its start in each round, hence the clear above. Before
            // the first address is opened there is no file, and the failed stream simply yields no
            // lines.
            std::ifstream file(bin.File("opened"));
            for (std::string line; std::getline(file, line);)
                lines.push_back(line);
            if (lines.size() >= wanted)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return lines;
    }

    TempDir bin;
    std::string savedPath;
};

TEST_F(RateManagerTest, CommentStatusOneNeverPrompts)
{
    // The loops include balances that do prompt under status 0, such as no hearts on the main page
    // or 200 coins at item selection, so it is the status alone that holds the alert back. Alerts
    // are not cleared in between, so the one check at the end covers all twelve calls.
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
    // Item selection prompts under status 0 up to 200 coins and not at 201, and under status 2 not
    // even at 0. The main page prompts under status 0 only without hearts, while under status 2
    // five hearts do not stop it. The last two rows repeat a prompting row with one switch off: no
    // game finished, then rating disabled.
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
        // An alert left from the case before would be counted in this one.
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
    // A window type that is neither of the two opens nothing, so the count stays at two.
    Rate().PopRateWnd(static_cast<Lumora::RateWndType>(5));
    ASSERT_EQ(AlertLayer::GetAlerts().size(), 2u);
    const Lumora::AlertView& three = AlertLayer::GetAlerts()[0];
    // The three-button alert carries the reward in its title and has no message; the two-button
    // alert has a fixed title and carries the reward in its message.
    EXPECT_EQ(three.GetTitle(), "Rate us and get 50 coins and 2 hearts!");
    EXPECT_EQ(three.GetMessage(), "");
    EXPECT_EQ(three.GetButtonTitle(0), Lumora::GetTranslation(501));
    EXPECT_EQ(three.GetButtonTitle(1), Lumora::GetTranslation(497));
    EXPECT_EQ(three.GetButtonTitle(2), Lumora::GetTranslation(498));
    const Lumora::AlertView& two = AlertLayer::GetAlerts()[1];
    EXPECT_EQ(two.GetTitle(), Lumora::GetTranslation(495));
    EXPECT_EQ(two.GetMessage(), "Rate us and get 50 coins and 2 hearts!");
    EXPECT_EQ(two.GetNumberOfButtons(), 2);
    // The later choice is button 0 here but button 2 in the three-button alert, so a button index
    // means nothing without its alert.
    EXPECT_EQ(two.GetButtonTitle(0), Lumora::GetTranslation(498));
    // A reward of one of each reads so.
    Rate().InitRewardData({0, 1});
    Rate().InitRewardData({1, 1});
    Rate().PopRateWnd(Lumora::RATE_WND_TWO_BUTTONS);
    ASSERT_EQ(AlertLayer::GetAlerts().size(), 3u);
    EXPECT_EQ(AlertLayer::GetAlerts()[2].GetMessage(), "Rate us and get 1 coin and 1 heart!");
}

// A reward text is shown up to 512 bytes: a translation that fills them
// exactly is shown whole, a longer one loses what is past them.
TEST_F(RateManagerTest, RewardTextsAreShownUpToFiveHundredTwelveBytes)
{
    // "50", the filler, "2": the filler's length plus three bytes.
    for (const size_t filler : {size_t(509), size_t(510)}) {
        SCOPED_TRACE(filler);
        const std::string pad(filler, 'x');
        TestLanguage language({{496, "%d" + pad + "%d"}});
        AlertLayer::Clear();
        Rate().PopRateWnd(Lumora::RATE_WND_THREE_BUTTONS);
        ASSERT_EQ(AlertLayer::GetAlerts().size(), 1u);
        // With 509 filler bytes the text is 2 + 509 + 1 = 512 long and stays whole; with 510 it is
        // 513 and loses the final "2".
        EXPECT_EQ(AlertLayer::GetAlerts()[0].GetTitle(), ("50" + pad + "2").substr(0, 512));
    }
}

TEST_F(RateManagerTest, LaterInTheTwoButtonAlertSendsNothing)
{
    Rate().PopRateWnd(Lumora::RATE_WND_TWO_BUTTONS);
    ASSERT_TRUE(AlertLayer::Press(0));
    // A request sent by mistake gets time to arrive before the count is checked.
    PumpFor(50);
    EXPECT_EQ(CountRequests(STAR_COMMENT), 0u);
    // Later sends nothing but still switches the prompt off.
    EXPECT_FALSE(Rate().IsShopRateEnable());
    EXPECT_TRUE(Opened().empty());
}

// A press that names no button of the alert (a box answer the alert has no
// button for comes to this) leaves the alert open and tells nobody.
TEST_F(RateManagerTest, PressNamingNoButtonLeavesTheAlertOpen)
{
    Rate().PopRateWnd(Lumora::RATE_WND_TWO_BUTTONS);
    // The two buttons are 0 and 1, so these are the nearest indices outside on either side.
    for (int index : {-1, 2}) {
        EXPECT_FALSE(AlertLayer::Press(index)) << index;
        EXPECT_EQ(AlertLayer::GetAlerts().size(), 1u) << index;
    }
    PumpFor(50);
    EXPECT_EQ(CountRequests(STAR_COMMENT), 0u);
    EXPECT_TRUE(Rate().IsShopRateEnable());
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
    // Button 0 is no thanks, 1 rates and 2 is later. Only rating opens the store, and only later
    // switches the prompt off at the press.
    const Case cases[] = {{0, 3, false, true}, {1, 1, true, true}, {2, 2, false, false}};
    for (const Case& c : cases) {
        // The server stays silent, so the enabled flag checked below reflects the press alone and
        // not the effect of a reply.
        server.SetScript(STAR_COMMENT,
                         [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) { reply.send = false; });
        Rate().SetShopRateEnable(true);
        // The opener's file keeps the addresses of earlier cases, so the count is taken relative
        // to this one.
        const size_t before = Opened().size();
        Rate().PopRateWnd(Lumora::RATE_WND_THREE_BUTTONS);
        PressAndWaitForRequest(c.index);
        EXPECT_EQ(LastRateType(), c.rateType) << c.index;
        EXPECT_EQ(Opened(before + (c.opensStore ? 1u : 0u)).size(), before + (c.opensStore ? 1u : 0u)) << c.index;
        EXPECT_EQ(Rate().IsShopRateEnable(), c.stillEnabled) << c.index;
    }
}

TEST_F(RateManagerTest, RatingOpensTheReviewPageOfItsAlert)
{
    Rate().PopRateWnd(Lumora::RATE_WND_TWO_BUTTONS);
    PressAndWaitForRequest(1);
    const std::vector<std::string> opened = Opened(1);
    ASSERT_EQ(opened.size(), 1u);
    const std::string& url = opened[0];
    // rfind from position 0 only matches at the very start, which makes this a prefix check. The
    // id 222 is the one set for the two-button alert.
    EXPECT_EQ(url.rfind(DeploySettings::GetString(Lumora::RateMsgBoxWrap::REVIEW_URL_SETTING) + "?id=222&", 0), 0u)
        << url;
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
    // Two awards raise both balances, one raises only the coins, and none still opens the reward
    // box. Result 5 is a refusal: the same two awards are in the reply, yet neither balance moves
    // and no box opens.
    const Case cases[] = {
        {0, 2, 3 + 4, 500 + 60, true},
        {0, 1, 3, 500 + 60, true},
        {0, 0, 3, 500, true},
        {5, 2, 3, 500, false},
    };
    for (const Case& c : cases) {
        Player().UpdateHeartNumFromReward(3);
        Player().UpdateCoinNumFromReward(500);
        // The reward box of the case before would otherwise be counted in this one.
        for (Lumora::MessageBoxUI* box : BoxProbe::Open())
            box->Close();
        Rate().SetShopRateEnable(true);
        // The case is captured by value, so the script keeps its own copy and does not depend on
        // the loop variable.
        server.SetScript(STAR_COMMENT, [c](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
            CSProto::StarCommentRes& res = reply.body->stStarCommentRes;
            res.iResult = c.result;
            res.bAwardCount = uint8_t(c.awardCount);
            // An award is a kind and an amount, with the same kinds as the reward data: 0 for
            // coins, 1 for hearts.
            res.astAward[0] = {0, 60};
            res.astAward[1] = {1, 4};
            res.astAward[2] = {0, 1000}; // beyond the count: never applied
        });
        Rate().PopRateWnd(Lumora::RATE_WND_TWO_BUTTONS);
        PressAndWaitForRequest(1);
        // The request having arrived is not enough: balances and box change only once its reply
        // has been handled.
        ASSERT_TRUE(PumpUntil(GameServiceLogin::AllAnswered));
        EXPECT_EQ(Player().GetDisplayTotalHeartNumber(), c.hearts) << c.result << "/" << c.awardCount;
        EXPECT_EQ(Player().GetDisplayItemCoinNumber(), c.coins) << c.result << "/" << c.awardCount;
        // A granted rating switches the prompt off, while a refused one leaves it on so the player
        // can be asked again.
        EXPECT_EQ(Rate().IsShopRateEnable(), !c.rewardBox);
        ASSERT_EQ(BoxProbe::Open().size(), c.rewardBox ? 1u : 0u);
        if (c.rewardBox) {
            EXPECT_EQ(BoxProbe::Title(BoxProbe::Only()), Lumora::GetTranslation(499));
            // The box names the reward set through InitRewardData, 50 and 2, and not the 60 and 4
            // of the reply.
            EXPECT_EQ(BoxProbe::Text(BoxProbe::Only()), "You received 50 coins and 2 hearts.");
        }
    }
}

// The name is a template argument below, which takes an array with static storage but not a string
// literal.
constexpr char kListeningPage[] = "ListeningPage";

// A page component registered with the page manager for its lifetime,
// noting the page events it hears.
class ListeningPage
{
public:
    using Heard = std::vector<std::pair<int, int>>;
    ListeningPage()
    {
        // The manager must exist before the component can register with it. The destructor goes
        // the opposite way: unregister, detach, then destroy the manager.
        Vezaz::GUIManager::Create();
        component.Attach(&entity);
        Vezaz::GUIManager::self->Register(&component);
    }
    ~ListeningPage()
    {
        Vezaz::GUIManager::self->Unregister(&component);
        component.Detach(&entity);
        Vezaz::GUIManager::Destroy();
    }
    Heard& heard() { return component.events; }

private:
    // Declared before the component, so it is destroyed after it.
    Vezaz::Entity entity{1, "page", "page"};
    FrameworkTest::Recording<Vezaz::GUIComponent, kListeningPage> component;
};

// The pages showing coins and hearts (main menu, shop, item selection) hear
// that the balances changed once a rating's awards are applied, and not when
// the server refused the rating.
TEST_F(RateManagerTest, GrantedRatingTellsThePagesTheBalancesChanged)
{
    ListeningPage page;
    for (int result : {5, 0}) {
        SCOPED_TRACE(result);
        // Events of the round before are dropped, so the comparison is with exactly what this
        // reply caused.
        page.heard().clear();
        Rate().SetShopRateEnable(true);
        server.SetScript(STAR_COMMENT, [result](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
            reply.body->stStarCommentRes.iResult = result;
            reply.body->stStarCommentRes.bAwardCount = 1;
            reply.body->stStarCommentRes.astAward[0] = {0, 60};
        });
        Rate().PopRateWnd(Lumora::RATE_WND_TWO_BUTTONS);
        PressAndWaitForRequest(1);
        ASSERT_TRUE(PumpUntil(GameServiceLogin::AllAnswered));
        // The whole list is compared, so a second event or one of another category would fail as
        // well.
        const ListeningPage::Heard told = {{Vezaz::EVENT_CATEGORY_PAGE, Lumora::EVENT_CURRENCY_CHANGED}};
        EXPECT_EQ(page.heard(), result == 0 ? told : ListeningPage::Heard{});
    }
}

TEST_F(RateManagerTest, ReplyAfterNoThanksGrantsNothing)
{
    server.SetScript(STAR_COMMENT, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
        reply.body->stStarCommentRes.bAwardCount = 1;
        reply.body->stStarCommentRes.astAward[0] = {0, 60};
    });
    Rate().PopRateWnd(Lumora::RATE_WND_THREE_BUTTONS);
    // No thanks does send a request, and the reply offers 60 coins, but awards count only for a
    // rating: the coins stay at the 500 from SetUp.
    PressAndWaitForRequest(0);
    ASSERT_TRUE(PumpUntil(GameServiceLogin::AllAnswered));
    EXPECT_EQ(Player().GetDisplayItemCoinNumber(), 500);
    EXPECT_TRUE(BoxProbe::Open().empty());
}

TEST_F(RateManagerTest, FailedRatingRequestStillOpensTheStoreAndGrantsNothing)
{
    server.SetScript(STAR_COMMENT,
                     [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) { reply.send = false; });
    Rate().PopRateWnd(Lumora::RATE_WND_TWO_BUTTONS);
    PressAndWaitForRequest(1);
    // No reply will come, so the clock is moved on until the request is given up and counts as
    // answered. The store does not depend on it: it opens at the press.
    now += 30.0;
    ASSERT_TRUE(PumpUntil(GameServiceLogin::AllAnswered));
    EXPECT_EQ(Opened(1).size(), 1u);
    EXPECT_EQ(Player().GetDisplayItemCoinNumber(), 500);
    EXPECT_TRUE(BoxProbe::Open().empty());
}

} // namespace

// The alert is a message box the player answers: its buttons are the
// alert's choices, the box's close button the three-button alert's first.
TEST_F(RateManagerTest, AlertsAreBoxesWhoseButtonsAreTheChoices)
{
    struct Case
    {
        Lumora::RateWndType kind;
        int boxAnswer; // 0 confirm, 1 cancel, 2 close
        int rateType;  // -1: no request
        bool opensStore;
    };
    // Confirm is the alert's button 1 in both kinds. Cancel is later, which is button 2 of three
    // but button 0 of two, and only the three-button alert sends a request for it.
    const Case cases[] = {
        {Lumora::RATE_WND_THREE_BUTTONS, 0, RateManager::RATE_TYPE_RATE, true},
        {Lumora::RATE_WND_THREE_BUTTONS, 1, RateManager::RATE_TYPE_LATER, false},
        {Lumora::RATE_WND_THREE_BUTTONS, 2, RateManager::RATE_TYPE_NO_THANKS, false},
        {Lumora::RATE_WND_TWO_BUTTONS, 0, RateManager::RATE_TYPE_RATE, true},
        {Lumora::RATE_WND_TWO_BUTTONS, 1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "alert " << c.kind << ", box answer " << c.boxAnswer);
        server.SetScript(STAR_COMMENT,
                         [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) { reply.send = false; });
        Rate().SetShopRateEnable(true);
        const size_t requests = CountRequests(STAR_COMMENT);
        const size_t opened = Opened().size();
        Rate().PopRateWnd(c.kind);
        Lumora::MessageBoxUI* box = BoxProbe::Only();
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(AlertLayer::GetAlerts().size(), 1u);
        EXPECT_EQ(BoxProbe::Title(box), AlertLayer::GetAlerts()[0].GetTitle());
        EXPECT_EQ(BoxProbe::Text(box), AlertLayer::GetAlerts()[0].GetMessage());
        // Both kinds show two buttons, because the third choice of the three-button alert sits on
        // the close button.
        EXPECT_EQ(BoxProbe::Buttons(box), 2);
        ASSERT_TRUE(BoxProbe::Press(box, c.boxAnswer));
        EXPECT_TRUE(AlertLayer::GetAlerts().empty()) << "the answer closes the alert";
        if (c.rateType < 0) {
            PumpFor(50);
            EXPECT_EQ(CountRequests(STAR_COMMENT), requests);
        } else {
            ASSERT_TRUE(PumpUntil([&] { return CountRequests(STAR_COMMENT) == requests + 1; }));
            EXPECT_EQ(LastRateType(), c.rateType);
        }
        const size_t wanted = opened + (c.opensStore ? 1u : 0u);
        EXPECT_EQ(Opened(wanted).size(), wanted);
        EXPECT_TRUE(BoxProbe::Open().empty());
    }
}

TEST_F(RateManagerTest, AlertPressedElsewhereTakesItsBoxAlong)
{
    Rate().PopRateWnd(Lumora::RATE_WND_TWO_BUTTONS);
    ASSERT_NE(BoxProbe::Only(), nullptr);
    // Here the press goes to the alert and not to its box, the opposite way from the test above.
    // Clearing the alerts must close the box too.
    ASSERT_TRUE(AlertLayer::Press(0));
    EXPECT_TRUE(BoxProbe::Open().empty());
    Rate().PopRateWnd(Lumora::RATE_WND_TWO_BUTTONS);
    AlertLayer::Clear();
    EXPECT_TRUE(BoxProbe::Open().empty());
}

// The rating alert's answerer going away (the rate manager's end) takes its
// open alert and box along: no answer can reach it afterwards.
TEST_F(RateManagerTest, AlertsGoWithTheirAnswerer)
{
    Rate().PopRateWnd(Lumora::RATE_WND_TWO_BUTTONS);
    ASSERT_NE(BoxProbe::Only(), nullptr);
    ASSERT_EQ(AlertLayer::GetAlerts().size(), 1u);
    // Only the answerer is destroyed here; the rate manager itself lives on until TearDown.
    Lumora::RateMsgBoxWrap::DestroyInstance();
    EXPECT_TRUE(AlertLayer::GetAlerts().empty());
    EXPECT_TRUE(BoxProbe::Open().empty());
}
