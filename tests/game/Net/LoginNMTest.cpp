/*
 * Checks the login manager's retry counting, its failure texts, the add-friend prompt and the rank
 * timer, plus the random draw behind them. A links double stands in for the game: tests script its
 * inputs (in a game or not, the next draw) before calling the manager, then read back the boxes
 * and logouts it recorded. The fixture attaches the socket service to the manager before each
 * test. The static lookups and the draw without installed links run outside the fixture.
 */
#include "GameLoginLinks.h"
#include "GameSocketService.h"
#include "LoginLinksDouble.h"
#include "LoginNM.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

using Lumora::LoginNM;

namespace {

// What the login manager shows and whom it logs out, recorded.
class ManagerLinks : public LoginLinksDouble
{
public:
    bool IsInGame() const override { return inGame; }
    void ShowReloginFailed(int title, int text) override { boxes.emplace_back(title, text); }
    void LogoutButWaitConfirm() override { ++waitLogouts; }
    void Logout() override { ++logouts; }
    // The scripted draw, or the highest the bound allows.
    int Random(int bound) override { return highest ? bound - 1 : draw; }

    bool inGame = false;
    int draw = 0;
    bool highest = false;
    std::vector<std::pair<int, int>> boxes;
    int waitLogouts = 0;
    int logouts = 0;
};

class LoginNMTest : public ::testing::Test
{
protected:
    void SetUp() override { manager.SetService(&service); }

    ManagerLinks links;
    GameSocketService service;
    LoginNM manager;
    // These are references into links, not copies, so a value written here is what the manager
    // sees on its next call; links has to stay declared above them.
    bool& inGame = links.inGame;
    int& draw = links.draw;
    std::vector<std::pair<int, int>>& boxes = links.boxes;
    int& waitLogouts = links.waitLogouts;
    int& logouts = links.logouts;
};

} // namespace

TEST_F(LoginNMTest, FifthConsecutiveFailureShowsTheBoxOutsideAGame)
{
    // Failures one to four each ask for a retry; the fifth returns false, records one box with the
    // ids 174 and 175, and puts the count back to 0.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(manager.AutoLoginResult(false, false)) << "failure " << i + 1 << " retries";
    EXPECT_FALSE(manager.AutoLoginResult(false, false));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{174, 175}}), boxes);
    EXPECT_EQ(1, waitLogouts);
    EXPECT_EQ(0, manager.GetAutoLoginFailures());

    // The second argument is the answer to the box: 1 leaves the logout count at 0, and 0 raises
    // it to 1.
    manager.MessageBoxConfirm(&manager, 1, nullptr);
    EXPECT_EQ(0, logouts) << "only a confirmation logs out";
    manager.MessageBoxConfirm(&manager, 0, nullptr);
    EXPECT_EQ(1, logouts);
}

TEST_F(LoginNMTest, FifthFailureDuringAGameOnlyResetsTheCount)
{
    inGame = true;
    for (int i = 0; i < 5; ++i)
        manager.AutoLoginResult(false, false);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(0, waitLogouts);
    // The sixth failure asks for a retry again, which shows that the count restarted after the
    // fifth instead of staying at the limit.
    EXPECT_TRUE(manager.AutoLoginResult(false, false)) << "a new round of retries";
}

TEST_F(LoginNMTest, SuccessOrServerResultResetsWithoutRetry)
{
    struct Case
    {
        bool success;
        bool serverResult;
    } cases[] = {{true, false}, {false, true}, {true, true}};
    for (const Case& c : cases) {
        // Four failures leave the count one short of the limit, so a result that failed to clear
        // it would show up in the getter or as a box in the next round.
        for (int i = 0; i < 4; ++i)
            manager.AutoLoginResult(false, false);
        EXPECT_FALSE(manager.AutoLoginResult(c.success, c.serverResult));
        EXPECT_EQ(0, manager.GetAutoLoginFailures());
    }
    EXPECT_TRUE(boxes.empty());
}

TEST(LoginNMFailedMsg, TextIdsAndSilentFlags)
{
    // A silent flag still has its own text id, as 4097 has 91. Flags outside the known ones, here
    // 4102 and -1, give id 0 and are not silent.
    struct Case
    {
        int flag;
        int textId;
        bool silent;
    } cases[] = {
        {0, 89, false},    {4096, 90, false},  {4097, 91, true},  {4098, 92, false}, {4099, 93, false},
        {4100, 94, false}, {4101, 95, false},  {8192, 96, false}, {8193, 97, false}, {8194, 98, true},
        {8195, 99, true},  {8196, 100, false}, {4102, 0, false},  {-1, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.textId, LoginNM::GetFailedMsgId(c.flag)) << c.flag;
        EXPECT_EQ(c.silent, LoginNM::IsSilentFailure(c.flag)) << c.flag;
    }
}

TEST_F(LoginNMTest, AddFriendPromptNeedsArming)
{
    // A draw of 10 lies under a chance of 30, so the arming alone decides both this refusal and
    // the later success.
    draw = 10;
    manager.SetAddFriendNotify(30);
    EXPECT_FALSE(manager.ShowOnceAddFriendNotify()) << "not armed: the chance stays 0";

    manager.ActiveAddFriendNotify();
    manager.SetAddFriendNotify(30);
    EXPECT_TRUE(manager.ShowOnceAddFriendNotify());
    EXPECT_FALSE(manager.ShowOnceAddFriendNotify()) << "asked once";
}

// The prompt's chance is a percentage of the draw: a certain one (100)
// shows it even on the highest draw, none (0) never does.
TEST_F(LoginNMTest, AddFriendChanceIsAPercentOfTheDraw)
{
    links.highest = true;
    const std::pair<int, bool> cases[] = {{100, true}, {99, false}, {0, false}};
    for (const auto& c : cases) {
        // Showing the prompt uses up the arming, so each case arms again, and does so before
        // setting the chance.
        manager.ActiveAddFriendNotify();
        manager.SetAddFriendNotify(c.first);
        EXPECT_EQ(manager.ShowOnceAddFriendNotify(), c.second) << c.first << " %";
    }
}

// Without the game's links the draw is the C library's, and a draw below
// no bound at all is 0 rather than a division by zero.
TEST(LoginLinksWithoutTheGame, DrawsStayBelowTheirBound)
{
    // Stop here if a double is still installed, since Get() might then hand out its scripted draw.
    ASSERT_EQ(GameLoginLinks::Installed(), nullptr);
    GameLoginLinks& links = GameLoginLinks::Get();
    EXPECT_EQ(links.Random(0), 0);
    EXPECT_EQ(links.Random(-3), 0);
    std::set<int> seen;
    // With three equally likely values, the odds of one staying unseen in 300 draws are
    // negligible.
    for (int i = 0; i < 300; ++i) {
        const int draw = links.Random(3);
        EXPECT_GE(draw, 0);
        EXPECT_LT(draw, 3);
        seen.insert(draw);
    }
    EXPECT_EQ(seen.size(), 3u) << "every value below the bound comes";
}

TEST_F(LoginNMTest, RankTimeCountsDownToZero)
{
    manager.SetRankTime(1.0f);
    manager.Update(0.75f);
    EXPECT_FLOAT_EQ(0.25f, manager.GetRankTime());
    // 0.25 minus 0.5 would be -0.25; the timer stops at exactly 0, hence the exact comparison.
    manager.Update(0.5f);
    EXPECT_EQ(0.0f, manager.GetRankTime());
}
