#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AtomicFile.h"
#include "BoxProbe.h"
#include "FakePanelPorts.h"
#include "GameSave.h"
#include "GameHelper.h"
#include "LanguageItemVisual.h"
#include "MessageBoxUI.h"
#include "MenuPageFixture.h"
#include "NPConfig.h"
#include "NPGUIButton.h"
#include "NPGUIDesktop.h"
#include "NPGUILabel.h"
#include "NPGUIListBoxRow.h"
#include "NPGUISwitch.h"
#include "NPGUIToggle.h"
#include "OptionUIImp.h"
#include "PanelData.h"
#include "PlayerData.h"
#include "TimerManager.h"

namespace {

using Lumora::OptionUIImp;

// The options page over the fake game server, opened as its wrapper opens
// it, with the timer manager its delayed steps run from.
class OptionPage : public MenuPageFixture
{
protected:
    void SetUp() override
    {
        MenuPageFixture::SetUp();
        Lumora::TimerManager::Create();
        NPConfig::mGlobalLang = 0;
        Lumora::PlayerData::self->ModifyToggleSetting(OptionUIImp::TOGGLE_HEART, true);
        page = Open<OptionUIImp>(Lumora::PT_OPTION);
        ASSERT_NE(page, nullptr);
        page->InitOptionUI();
        Frames(10);
    }
    void TearDown() override
    {
        BoxProbe::CloseAll();
        Lumora::PanelCenter::self->DelAll();
        NPGUIDesktop::sInstance->ProcGUIMsg();
        Lumora::TimerManager::Destroy();
        NPConfig::mGlobalLang = 0;
        MenuPageFixture::TearDown();
    }
    static void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            NPGUIDesktop::sInstance->Update(0.1f);
            NPGUIDesktop::sInstance->ProcGUIMsg();
            if (Lumora::TimerManager::self != nullptr) {
                Lumora::TimerManager::self->Update(0.1f);
                Lumora::TimerManager::self->CleanExpiredTimers();
            }
            if (Lumora::PanelCenter::self != nullptr)
                Lumora::PanelCenter::self->Update();
        }
    }
    // The 134 requests that reached the server since the login, as
    // {index, stored bit}.
    std::vector<std::pair<int, int>> ToggleRequests() const
    {
        std::vector<std::pair<int, int>> found;
        std::vector<FakeGameServer::Request> requests = server.Requests();
        for (size_t i = requestBase; i < requests.size(); ++i)
            if (requests[i].head.wCmd == OptionUIImp::CMD_SET_TOGGLE && requests[i].body) {
                const CSProto::SetToggleBitReq& req = requests[i].body->stSetToggleBitReq;
                found.push_back({int(req.bBit), int(req.bValue)});
            }
        return found;
    }
    std::vector<int> LanguageRequests() const
    {
        std::vector<int> found;
        std::vector<FakeGameServer::Request> requests = server.Requests();
        for (size_t i = requestBase; i < requests.size(); ++i)
            if (requests[i].head.wCmd == OptionUIImp::CMD_CHANGE_LANGUAGE && requests[i].body)
                found.push_back(int(requests[i].body->stChangeLanguageReq.wLanguage));
        return found;
    }
    // Turns the heart switch to the setting as the player's finger does.
    void TapHeartSwitch()
    {
        Tap(page->m_pHeart_Switch);
        Frames(2);
    }
    // Opens the chooser, taps the language's row button and confirms.
    void ChooseLanguage(int language)
    {
        Tap(page->m_pLanguage_Button);
        Frames(3);
        Lumora::LanguageItemVisual* row = page->GetLanguageRow();
        ASSERT_NE(row, nullptr);
        ASSERT_NE(row->m_pChange_Button[language], nullptr);
        Tap(row->m_pChange_Button[language]);
        Frames(1);
        ASSERT_EQ(row->PushedLanguage(), language);
        Tap(page->m_pLangConfirm_Button);
        Frames(1);
    }

    OptionUIImp* page = nullptr;
};

TEST_P(OptionPage, LayoutBindsTheControlsAndHidesTheChooser)
{
    for (NPGUIControl* control :
         {static_cast<NPGUIControl*>(page->m_pContent_Panel), static_cast<NPGUIControl*>(page->m_pCancel_Button),
          static_cast<NPGUIControl*>(page->m_plogout_Button), static_cast<NPGUIControl*>(page->m_pHeart_Switch),
          static_cast<NPGUIControl*>(page->m_pVoice_Switch), static_cast<NPGUIControl*>(page->m_pMusic_Switch),
          static_cast<NPGUIControl*>(page->m_pQA_Button), static_cast<NPGUIControl*>(page->m_pFeedback_Button),
          static_cast<NPGUIControl*>(page->m_pedition_Label), static_cast<NPGUIControl*>(page->m_pLanguage_ListBoxRow),
          static_cast<NPGUIControl*>(page->m_pLangConfirm_Button)})
        EXPECT_NE(control, nullptr);
    EXPECT_FALSE(PageVisible(page->m_pLanguage_Panel));
    EXPECT_EQ(PageLabelText(page->m_pFriendchain_Label), Lumora::GetTranslation(OptionUIImp::TEXT_PLATFORM_OTHER));
    EXPECT_EQ(PageLabelText(page->m_pLanguage2_Label), Lumora::GetTranslation(OptionUIImp::TEXT_LANGUAGE_NAME));
}

// The console's button shows on a tester's deployment only, with its
// caption, clear of the buttons beside it (a click must reach it alone).
TEST_P(OptionPage, ConsoleButtonShowsOnlyWhereTheDeploymentAllowsTheConsole)
{
    const struct
    {
        int setting;
        bool shown;
    } cases[] = {{0, false}, {1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        Lumora::PanelCenter::self->DelPanel(Lumora::PT_OPTION);
        NPGUIDesktop::sInstance->ProcGUIMsg();
        DeploySettings::Set("debug.gmConsole", c.setting);
        page = Open<OptionUIImp>(Lumora::PT_OPTION);
        ASSERT_NE(page, nullptr);
        page->InitOptionUI();
        Frames(10);
        ASSERT_NE(page->m_pGM_Button, nullptr);
        EXPECT_EQ(PageVisible(page->m_pGM_Button), c.shown);
        EXPECT_EQ(page->m_pGM_Button->GetTextA(), "GM");
    }
    const NPRect gm = page->m_pGM_Button->GetRenderRealRTAbs();
    for (NPGUIControl* other : {static_cast<NPGUIControl*>(page->m_plogout_Button),
                                static_cast<NPGUIControl*>(page->m_pCancel_Button),
                                static_cast<NPGUIControl*>(page->m_pflow_Button),
                                static_cast<NPGUIControl*>(page->m_pQA_Button)}) {
        const NPRect r = other->GetRenderRealRTAbs();
        const bool overlap = gm.left < r.right && r.left < gm.right && gm.top < r.bottom && r.top < gm.bottom;
        EXPECT_FALSE(overlap) << other->GetName();
    }
}

TEST_P(OptionPage, HeartSwitchOnSendsAtOnceOffAsksFirst)
{
    // On at start; off asks, and cancelling sends nothing and turns it back.
    TapHeartSwitch();
    ASSERT_NE(BoxProbe::Only(), nullptr) << "turning hearts off asks first";
    ASSERT_TRUE(BoxProbe::Press(Lumora::MessageBoxUI::RESULT_CANCEL));
    Frames(2);
    PumpFor(200);
    EXPECT_TRUE(ToggleRequests().empty());
    EXPECT_TRUE(Lumora::PlayerData::self->GetToggleSetting(OptionUIImp::TOGGLE_HEART));
    EXPECT_FALSE(page->m_pHeart_Switch->WasTurnon()) << "the switch shows hearts on again";

    // Confirming stores bit 1 (off against the default on).
    TapHeartSwitch();
    ASSERT_TRUE(BoxProbe::Press(Lumora::MessageBoxUI::RESULT_CONFIRM));
    ASSERT_TRUE(Pump([&] { return ToggleRequests().size() == 1; }));
    EXPECT_EQ(ToggleRequests()[0], std::make_pair(0, 1));
    EXPECT_FALSE(Lumora::PlayerData::self->GetToggleSetting(OptionUIImp::TOGGLE_HEART));

    // Back on: sent at once with bit 0, no question.
    TapHeartSwitch();
    EXPECT_EQ(BoxProbe::Only(), nullptr);
    ASSERT_TRUE(Pump([&] { return ToggleRequests().size() == 2; }));
    EXPECT_EQ(ToggleRequests()[1], std::make_pair(0, 0));
    EXPECT_TRUE(Lumora::PlayerData::self->GetToggleSetting(OptionUIImp::TOGGLE_HEART));
}

TEST_P(OptionPage, MusicAndSoundSwitchesAreSaved)
{
    Tap(page->m_pVoice_Switch);
    Frames(1);
    const int music = page->m_pVoice_Switch->WasTurnon() ? 0 : 1;
    EXPECT_EQ(Lumora::GameSave::self->GetInt("Sound", -1), music);
    Tap(page->m_pMusic_Switch);
    Frames(1);
    const int effects = page->m_pMusic_Switch->WasTurnon() ? 0 : 1;
    EXPECT_EQ(Lumora::GameSave::self->GetInt("SoundEffect", -1), effects);
}

// Each switch turned off and back on is saved off, then on again.
TEST_P(OptionPage, MusicAndSoundSwitchedBackOnAreSavedOn)
{
    const struct
    {
        NPGUIControl* control;
        const char* key;
    } switches[] = {{page->m_pVoice_Switch, "Sound"}, {page->m_pMusic_Switch, "SoundEffect"}};
    for (const auto& s : switches) {
        SCOPED_TRACE(s.key);
        Tap(s.control);
        Frames(1);
        EXPECT_EQ(Lumora::GameSave::self->GetInt(s.key, -1), 0);
        Tap(s.control);
        Frames(1);
        EXPECT_EQ(Lumora::GameSave::self->GetInt(s.key, -1), 1);
    }
}

TEST_P(OptionPage, LanguageChangeSendsItSavesItAndRetextsThePages)
{
    const std::string english = PageLabelText(page->m_pFriendchain_Label);
    ChooseLanguage(1);
    EXPECT_EQ(NPConfig::mGlobalLang, 1);
    EXPECT_EQ(Lumora::GameSave::self->GetInt("Language", -1), 1);
    ASSERT_TRUE(Pump([&] { return LanguageRequests().size() == 1; }));
    EXPECT_EQ(LanguageRequests()[0], 1);
    Frames(1);
    EXPECT_NE(PageLabelText(page->m_pFriendchain_Label), english) << "the page re-texts itself";
    EXPECT_EQ(PageLabelText(page->m_pFriendchain_Label), Lumora::GetTranslation(OptionUIImp::TEXT_PLATFORM_OTHER));

    // The current language confirmed again changes nothing.
    ChooseLanguage(1);
    PumpFor(200);
    EXPECT_EQ(LanguageRequests().size(), 1u);
}

// Back to the first language: its row button pushes it again, and the
// change is made, saved and sent as the first one was.
TEST_P(OptionPage, TheFirstLanguageCanBeChosenAgain)
{
    ChooseLanguage(1);
    ASSERT_TRUE(Pump([&] { return LanguageRequests().size() == 1; }));
    Frames(int(OptionUIImp::LANGUAGE_LOADING / 0.1f) + 5); // the loading step ends
    ChooseLanguage(0);
    EXPECT_EQ(NPConfig::mGlobalLang, 0);
    EXPECT_EQ(Lumora::GameSave::self->GetInt("Language", -1), 0);
    ASSERT_TRUE(Pump([&] { return LanguageRequests().size() == 2; }));
    EXPECT_EQ(LanguageRequests()[1], 0);
}

// A 210 that fails is not sent again while the connection is down: it goes
// out once more after the next entry into the game.
TEST_P(OptionPage, FailedLanguageRequestIsResentAfterTheNextLogin)
{
    server.CloseOnRequest(OptionUIImp::CMD_CHANGE_LANGUAGE);
    ChooseLanguage(1);
    ASSERT_TRUE(Pump([&] { return service->HasAfterNextLogin(OptionUIImp::kLanguageResendKey); }));
    PumpFor(300);
    EXPECT_EQ(LanguageRequests().size(), 1u) << "no resend loop while offline";

    server.CloseOnRequest(OptionUIImp::CMD_CHANGE_LANGUAGE, false);
    service->StartLogin();
    ASSERT_TRUE(Pump([&] { return LanguageRequests().size() == 2; }));
    EXPECT_EQ(LanguageRequests()[1], 1);
    EXPECT_FALSE(service->HasAfterNextLogin(OptionUIImp::kLanguageResendKey));
}

// The log-out question is asked of every player, also of one whose every
// purchase the server has confirmed: it speaks of signing out, never of a
// spend waiting for the server.
TEST_P(OptionPage, LogOutQuestionClaimsNoUnconfirmedSpend)
{
    ASSERT_EQ(Lumora::PlayerData::self->GetQueuedEventCount(), 0u) << "nothing of the player's waits";
    Tap(page->m_plogout_Button);
    Frames(2);
    const std::vector<Lumora::MessageBoxUI*> boxes = BoxProbe::Open();
    ASSERT_EQ(boxes.size(), 1u);
    const std::string text = BoxProbe::Text(boxes[0]);
    EXPECT_EQ(text, Lumora::GetTranslation(OptionUIImp::TEXT_LOGOUT));
    ASSERT_FALSE(text.empty()) << "the language table is loaded";
    for (const char* claim : {"spend", "confirmed", "purchase"})
        EXPECT_EQ(text.find(claim), std::string::npos) << text;
}

// A confirmed log-out first writes the player's save file: what was set
// since the last save is not lost with the player's records.
TEST_P(OptionPage, ConfirmedLogOutWritesThePlayersSaveFirst)
{
    Lumora::PlayerData::self->SetPlayerID("log-out-saver");
    Lumora::GameSave::self->Init();
    Lumora::GameSave::self->LoadFile(false);
    const std::string path = Lumora::GameSave::self->GetPlayerPath();
    ASSERT_FALSE(path.empty()) << "the player's file in the test's user folder";
    Lumora::GameSave::self->SetInt("LogOutProbe", 7);
    Tap(page->m_plogout_Button);
    Frames(2);
    ASSERT_TRUE(BoxProbe::Press(Lumora::MessageBoxUI::RESULT_CONFIRM));
    Frames(2);
    std::string bytes;
    ASSERT_TRUE(AtomicFile::Read(path, bytes));
    EXPECT_NE(bytes.find("LogOutProbe"), std::string::npos);
    std::remove(path.c_str());
}

// A closed page leaves nothing that calls into it: its logout answer and
// its timers are withdrawn.
TEST_P(OptionPage, ClosedPageLeavesNoRepliesOrTimers)
{
    server.SetScript(OptionUIImp::CMD_LEAVE_GAME, [](const FakeGameServer::Request&, FakeGameServer::Reply& r) {
        r.body->stLeaveGameRes.value = 0;
    });
    server.SetReplyDelay(std::chrono::milliseconds(300));
    page->RequestLogoutData();
    ASSERT_TRUE(Pump([&] { return RequestCount(OptionUIImp::CMD_LEAVE_GAME) == 1; }));
    Tap(page->m_pQA_Button);
    ASSERT_GT(Lumora::TimerManager::self->GetTimerCount(), 0u);
    Lumora::PanelCenter::self->DelPanel(Lumora::PT_OPTION);
    NPGUIDesktop::sInstance->ProcGUIMsg();
    EXPECT_EQ(Lumora::TimerManager::self->GetTimerCount(), 0u);
    PumpFor(500);
    Frames(2);
    // The answer arrived and found no slot: a slot left bound would have
    // called into the deleted page.
    EXPECT_EQ(RequestCount(OptionUIImp::CMD_LEAVE_GAME), 1);
}

TEST_P(OptionPage, HelpButtonHidesThePageAndItComesBackWhenHelpCloses)
{
    Lumora::PanelData* data = Lumora::PanelData::Installed();
    FakePanelPorts navigation; // counts the help pages the page enters
    Lumora::PanelData::Install(data);
    Tap(page->m_pQA_Button);
    Frames(1);
    EXPECT_EQ(page->GetButtonState(), OptionUIImp::BS_QA);
    EXPECT_FALSE(page->m_pCancel_Button->m_bEnable) << "inactive while a sub-page is open";
    Frames(10);
    EXPECT_EQ(navigation.helps, 1) << "help is entered once, when the page has hidden";
    page->SetReturnFromQA(true);
    Frames(1);
    EXPECT_EQ(page->GetButtonState(), OptionUIImp::BS_NONE);
    EXPECT_TRUE(page->m_pCancel_Button->m_bEnable);
}

// The page's background stars take turns: one at a time fades in and out,
// then another of the three follows.
TEST_P(OptionPage, BackgroundStarsTwinkleInTurn)
{
    NPGUIControl* stars[3] = {};
    for (int i = 0; i < 3; ++i) {
        stars[i] = page->RecChildByName("Star" + std::to_string(i + 1) + "_Picture");
        ASSERT_NE(stars[i], nullptr) << i;
    }
    int turns = 0;
    int last = -1;
    bool faded = false;
    for (int frame = 0; frame < 200; ++frame) {
        Frames(1);
        int shown = -1;
        for (int i = 0; i < 3; ++i)
            if (stars[i]->m_bVisible) {
                EXPECT_EQ(shown, -1) << "two stars at frame " << frame;
                shown = i;
            }
        ASSERT_NE(shown, -1) << "no star at frame " << frame;
        if (shown != last)
            ++turns;
        last = shown;
        faded = faded || stars[shown]->m_fAlpha < 0.5f;
    }
    EXPECT_GE(turns, 5) << "the stars stood still";
    EXPECT_TRUE(faded) << "no star faded";
}

INSTANTIATE_TEST_SUITE_P(Forms, OptionPage, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Binary" : "Xml"; });

TEST(OptionVersion, ShowsTheFirstThreeParts)
{
    struct Case
    {
        const char* version;
        const char* shown;
    };
    const Case cases[] = {{"1.2.3.4", "1.2.3"}, {"1.2.3", "1.2.3"}, {"10.0.25.7", "10.0.25"}, {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(OptionUIImp::ShortVersion(c.version), c.shown) << c.version;
}

} // namespace
