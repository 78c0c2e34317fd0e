/*
 * Drives the GM console page end to end: a line is typed into its box, the start button is tapped,
 * and the outcome is read from the reply label, the client's own state or the fake server's
 * request log. Lines the client understands must change local state and send nothing, while other
 * lines must reach the server in lower case. The fixture prepares the command manager, the page
 * and a scripted reply, and later puts back the globals the lines change. Two further tests work
 * without that fixture: one replies with no panel centre present, the other switches the
 * deployment's permission off and on.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "CmdLineManager.h"
#include "GameConsolePage.h"
#include "GameData.h"
#include "GMUIImp.h"
#include "MenuPageFixture.h"
#include "NPGUIButton.h"
#include "NPGUIEditBox.h"
#include "NPGUILabel.h"
#include "PanelCenter.h"
#include "v3oFrameWork.h"
#include "v3oLog.h"

namespace {

// Type dereferences the page's bound controls without a check, so a layout that lacks one breaks
// the tests built on it. Each test runs once for every layout form.
class GMConsole : public MenuPageFixture
{
protected:
    void SetUp() override
    {
        MenuPageFixture::SetUp();
        Lumora::CmdLineManager::Create();
        // Saved before the page is opened: a failed assertion below leaves SetUp early, yet
        // TearDown still runs and writes this value back.
        m_iFrameTime = FRAME_TIME;
        page = Open<Lumora::GMUIImp>(Lumora::PT_GM);
        ASSERT_NE(page, nullptr);
        // Each GM command's reply names it.
        server.SetScript(Lumora::CmdLineManager::CMD_GM, [](const FakeGameServer::Request& request,
                                                             FakeGameServer::Reply& reply) {
            // The echo lets a test tell which command was answered. The copy stops one byte short
            // of the array, so a long answer is cut and the last byte stays as it was.
            const std::string answer = std::string("ok ") + request.body->stGMCmdReq.szCmd;
            std::strncpy(reply.body->stGMCmdRes.szAnswer, answer.c_str(), sizeof(reply.body->stGMCmdRes.szAnswer) - 1);
        });
    }
    // The setfps and log output lines change globals that outlive the page, so they are reset here
    // before the next test. The command manager goes before the base fixture, the reverse of
    // SetUp.
    void TearDown() override
    {
        FRAME_TIME = m_iFrameTime;
        g_bLogOutput = true;
        Lumora::CmdLineManager::Destroy();
        MenuPageFixture::TearDown();
    }
    // Types the line and presses start, as the tester does.
    void Type(const std::string& line)
    {
        page->m_pGM_Box->SetTextA(line);
        Tap(page->m_pStart_Button);
    }
    std::string Reply() const { return page->m_pText_Label->GetTextA(); }
    // The GM commands the server received, in order.
    std::vector<std::string> ServerCommands() const
    {
        std::vector<std::string> commands;
        std::vector<FakeGameServer::Request> requests = server.Requests();
        // Starts at requestBase, so requests logged before that mark are not counted; the command
        // filter then drops other traffic.
        for (size_t i = requestBase; i < requests.size(); ++i)
            if (requests[i].head.wCmd == Lumora::CmdLineManager::CMD_GM)
                commands.push_back(requests[i].body->stGMCmdReq.szCmd);
        return commands;
    }
    // The server logs a request before the client has handled its answer, so the count alone is
    // not enough. Waiting until nothing is in flight lets the next line start from an idle command
    // manager.
    bool WaitForServerCommands(size_t n)
    {
        return Pump([&] { return ServerCommands().size() >= n && !Lumora::CmdLineManager::self->IsInFlight(); });
    }

    Lumora::GMUIImp* page = nullptr;
    int m_iFrameTime = 0;
};

TEST_P(GMConsole, EveryControlOfTheLayoutIsBound)
{
    EXPECT_NE(page->m_pStart_Button, nullptr);
    EXPECT_NE(page->m_pText_Button, nullptr);
    EXPECT_NE(page->m_pGM_Box, nullptr);
    EXPECT_NE(page->m_pText_Label, nullptr);
    EXPECT_NE(page->m_pChangeLan_Button, nullptr);
}

// The box's frame is light: the line typed there draws in a dark colour
// (a box left at the default white showed the tester nothing of it).
TEST_P(GMConsole, TypedLineDrawsDarkInTheBox)
{
    ASSERT_NE(page->m_pGM_Box, nullptr);
    const NPColor colour = page->m_pGM_Box->GetTextBackDraw().normalColor;
    // The three channels must average below one half; white would add up to 3.
    EXPECT_LT(colour.r + colour.g + colour.b, 1.5f);
    EXPECT_EQ(colour.a, 1.0f);
}

// The frame time is 1000 divided by the rate in whole numbers: 60 gives 16 and 7 gives 142.
TEST_P(GMConsole, FrameRateLinesSetTheFrameTimeOnTheClient)
{
    struct Case
    {
        const char* line;
        int frameTime;
    };
    // The number is read up to its first non-digit; 0 or none keeps the
    // frame time but still reports success.
    const Case cases[] = {{"setfps 30", 33}, {"setfps 60", 16}, {"setfps 7", 142},
                          {"setfps 30 40", 33}, {"setfps 0", 33}, {"setfps x", 33}};
    for (const Case& c : cases) {
        // Reset for each line, so the rows for 0 and x show the value kept, not one left by an
        // earlier row.
        FRAME_TIME = 33;
        Type(c.line);
        EXPECT_EQ(FRAME_TIME, c.frameTime) << c.line;
        EXPECT_EQ(Reply(), std::string("Set ") + c.line + " successfully!");
    }
    // Pumping first gives a command sent by mistake time to reach the server before the log is
    // checked.
    PumpFor(50);
    EXPECT_TRUE(ServerCommands().empty()) << "client commands stay on the client";
}

TEST_P(GMConsole, SwitchLinesAreExactAndRunOnTheClient)
{
    using Read = bool (*)(const Lumora::GameData&);
    // Lambdas without captures convert to plain function pointers, which lets one table hold every
    // reader. The log reader ignores its argument because that switch is a global.
    const Read gameSave = [](const Lumora::GameData& g) { return g.IsGameSaveOn(); };
    const Read backEnd = [](const Lumora::GameData& g) { return g.IsBackEndOn(); };
    const Read stars = [](const Lumora::GameData& g) { return g.IsStarEffectOn(); };
    const Read particles = [](const Lumora::GameData& g) { return g.IsParticleEffectOn(); };
    const Read lines = [](const Lumora::GameData& g) { return g.IsLineEffectOn(); };
    const Read log = [](const Lumora::GameData&) { return g_bLogOutput; };
    // Each switch turned both ways: a line that sets nothing, or the wrong
    // way, fails one of the two.
    const struct
    {
        const char* line;
        Read read;
        bool on;
    } cases[] = {
        {"game save off", gameSave, false},
        {"game save on", gameSave, true},
        {"back end on", backEnd, true},
        {"back end off", backEnd, false},
        {"star effect on", stars, true},
        {"star effect off", stars, false},
        {"particle effect on", particles, true},
        {"particle effect off", particles, false},
        {"line effect on", lines, true},
        {"line effect off", lines, false},
        {"log output off", log, false},
        {"log output on", log, true},
    };
    for (const auto& c : cases) {
        Type(c.line);
        EXPECT_EQ(c.read(*Lumora::GameData::self), c.on) << c.line;
        EXPECT_EQ(Reply(), std::string("Set ") + c.line + " successfully!");
    }
    PumpFor(50);
    EXPECT_TRUE(ServerCommands().empty()) << "client commands stay on the client";
}

TEST_P(GMConsole, OtherLinesGoToTheServerLowerCased)
{
    // A marker in the local save: reading 5 means the save is intact, and the default of -1 means
    // it was wiped.
    Lumora::GameSave::self->SetInt("kept", 5);
    Type("Game Save On");
    ASSERT_TRUE(WaitForServerCommands(1));
    EXPECT_TRUE(Lumora::GameData::self->IsGameSaveOn()) << "not the client's switch";
    // With no space or number after it, the word is not taken as a client command, unlike "setfps
    // x".
    Type("setfps");
    ASSERT_TRUE(WaitForServerCommands(2));
    EXPECT_EQ(Lumora::GameSave::self->GetInt("kept", -1), 5);
    Type("ResetPlayer");
    ASSERT_TRUE(WaitForServerCommands(3));
    EXPECT_EQ(Lumora::GameSave::self->GetInt("kept", -1), -1) << "the local save is wiped";
    const std::vector<std::string> expected = {"game save on", "setfps", "resetplayer"};
    EXPECT_EQ(ServerCommands(), expected);
}

TEST_P(GMConsole, ItemMoneyLinesChangeTheCatalogueOrGoToTheServer)
{
    Type("set item 2 money 1");
    EXPECT_EQ(Reply(), "Set item 2 money type to 1 successfully!");
    ASSERT_GT(Lumora::ItemData::self->GetItems().size(), 2u);
    EXPECT_EQ(Lumora::ItemData::self->GetItems()[2].moneyType, 1u);
    Type("set item 7 money 1");
    ASSERT_TRUE(WaitForServerCommands(1));
    // Being first in the log also proves that the line for item 2 was never sent.
    EXPECT_EQ(ServerCommands().front(), "set item 7 money 1");
}

TEST_P(GMConsole, LanguageButtonTogglesBetweenTheFirstTwoLanguages)
{
    NPConfig::mGlobalLang = 0;
    Tap(page->m_pChangeLan_Button);
    EXPECT_EQ(NPConfig::mGlobalLang, 1);
    Tap(page->m_pChangeLan_Button);
    EXPECT_EQ(NPConfig::mGlobalLang, 0);
    // A value that is neither of the two languages must land on the first one.
    NPConfig::mGlobalLang = 0xFFFF;
    Tap(page->m_pChangeLan_Button);
    EXPECT_EQ(NPConfig::mGlobalLang, 0);
}

TEST_P(GMConsole, ReplyTextLandsInTheReplyLabel)
{
    page->SetRecvInfo("GM command failed");
    EXPECT_EQ(Reply(), "GM command failed");
    // A null reply must clear the label instead of leaving the earlier text there.
    page->SetRecvInfo(nullptr);
    EXPECT_EQ(Reply(), "");
}

INSTANTIATE_TEST_SUITE_P(Forms, GMConsole, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Binary" : "Xml"; });

// A server reply may come back while the game has no panel centre (before
// start-up ends, or after shutdown began): the console port drops it
// instead of asking the missing centre for the console page.
TEST(GMConsoleWithoutPanels, ReplyWithNoPanelCentreIsDropped)
{
    // A plain test without the menu fixture, since the case needs the centre to be absent.
    ASSERT_EQ(Lumora::PanelCenter::self, nullptr);
    Lumora::GameConsolePage console;
    console.ShowGMReply("ok add coins 5");
    console.ShowGMReply("GM command failed");
    EXPECT_EQ(Lumora::PanelCenter::self, nullptr);
}

// Without the deployment's permission there is no console page.
TEST_P(MenuPageFixture, GMConsoleIsOffUnlessTheDeploymentAllowsIt)
{
    // Removes any console page already made, so the lookup below cannot succeed by returning it.
    Lumora::PanelCenter::self->DelPanel(Lumora::PT_GM);
    DeploySettings::Set("debug.gmConsole", 0);
    EXPECT_FALSE(Lumora::GMUIImp::IsAllowed());
    EXPECT_EQ(Lumora::PanelCenter::self->GetPanel(Lumora::PT_GM, true), nullptr);
    DeploySettings::Set("debug.gmConsole", 1);
    EXPECT_NE(Open<Lumora::GMUIImp>(Lumora::PT_GM), nullptr);
}

// The base fixture needs its own instantiation, because the one for GMConsole does not cover tests
// written directly on the base.
INSTANTIATE_TEST_SUITE_P(Forms, MenuPageFixture, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Binary" : "Xml"; });

} // namespace
