/*
 * Runs the login page without a renderer: the GUI library loads the page's layout, the test
 * advances it frame by frame, and RecordingLinks takes the page's calls to the outside and
 * supplies the answers. While the logo plays the page keeps its step and results but does not show
 * them, so PassLogo() is the usual way to the visible state. Cases then send events to controls or
 * call the page's result methods, and check the step, the controls shown and the calls recorded.
 * Page statics and NPConfig are shared by the process and are reset around each case.
 */
#include <atomic>
#include <functional>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>

#include "Debug.h"
#include "LoginGUIImpl.h"
#include "LoginPageLinks.h"
#include "LoginPageLinksDouble.h"
#include "NPConfig.h"
#include "NPGUIButton.h"
#include "NPGUIDesktop.h"
#include "NPGUIEditBox.h"
#include "NPGUILabel.h"
#include "NPGUILib.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIProgressBar.h"
#include "NPGUIRemotePicture.h"
#include "NPGUIToggle.h"

using Lumora::LoginGUIImpl;

namespace {

// The page's outside, recorded: every call as a line, the answers set by
// the test; installed while it lives.
struct RecordingLinks : LoginPageLinksDouble
{
    // One message box the page asked for. Nothing here runs confirmed: a test calls it to play the
    // player's press, and an empty function means that the page wanted no action on it.
    struct Box
    {
        std::string text;
        std::function<void()> confirmed;
    };

    // Calls are kept as plain lines, the name and then the arguments, so that a test can compare
    // an exact sequence: LoginPlatform(2) is kept as "LoginPlatform 2".
    void LoginPlatform(int platform) override { calls.push_back("LoginPlatform " + std::to_string(platform)); }
    void Login(const std::string& account, const std::string& password) override
    {
        calls.push_back("Login " + account + " " + password);
    }
    void CommitVerifyCode(const std::string& code) override { calls.push_back("CommitVerifyCode " + code); }
    void RefreshVerifyCode() override { calls.push_back("RefreshVerifyCode"); }
    void GotoSplash(bool after) override { calls.push_back(std::string("GotoSplash ") + (after ? "1" : "0")); }
    void GotoGame() override { calls.push_back("GotoGame"); }
    void EnterSplash() override { calls.push_back("EnterSplash"); }
    int GetPlatformRecord() const override { return record; }
    // Platform 1 is the chat app and the one number that can read as installed, so chatApp alone
    // decides which buttons the page offers.
    bool HasInstalled(int platform) const override { return platform == 1 && chatApp; }
    void SetGuest(bool guest) override { calls.push_back(std::string("SetGuest ") + (guest ? "1" : "0")); }
    // With hasServer false the page is told that there is no server entry and must not go on to
    // LoginPlatform().
    bool SelectPlatformServer(int platform) override
    {
        calls.push_back("SelectPlatformServer " + std::to_string(platform));
        return hasServer;
    }
    // The default answer false means that there is no update service. The page then treats the
    // query as failed at once, so BeforeLogin() gets to the platform choice without waiting for a
    // reply.
    bool RequestUpdateInfo(Lumora::LoginGUIImpl&) override
    {
        calls.push_back("RequestUpdateInfo");
        return updateService;
    }
    void StartUpdateResource() override { calls.push_back("StartUpdateResource"); }
    float GetUpdateProgress() const override { return progress; }
    void IgnoreCurrentUpdate() override { calls.push_back("IgnoreCurrentUpdate"); }
    bool IsSecondList() const override { return secondList; }
    // Kept instead of recorded, so IsSecondList() gives the page back its own last choice; tests
    // read the field.
    void SetSecondList(bool set) override { secondList = set; }
    bool IsCustomerModeShow() const override { return customerMode; }
    void StartPreloading() override { calls.push_back("StartPreloading"); }
    void OpenWebView(const std::string& url) override { calls.push_back("OpenWebView " + url); }
    bool IsPreloadingEnd() const override { return preloaded; }
    void StartPreloadingAfterLogin() override { calls.push_back("StartPreloadingAfterLogin"); }
    void TexturesAfterLogin() override { calls.push_back("TexturesAfterLogin"); }
    bool IsSystemFontReady() const override { return fontReady; }
    void PlayBackgroundAfterLogo() override { calls.push_back("PlayBackgroundAfterLogo"); }
    void DisableBackgroundShowButton() override { calls.push_back("DisableBackgroundShowButton"); }
    void ShowMessageBox(const std::string& text, std::function<void()> confirmed) override
    {
        boxes.push_back(Box{text, std::move(confirmed)});
    }
    // Makes a text out of its id, so a test can name the text expected without depending on a
    // language: id 184 reads "text184".
    std::string GetText(int id) const override { return "text" + std::to_string(id); }
    // Hands the text over and clears it in one step; a second call gets an empty string.
    std::string TakeGuestResultText() override { return std::exchange(guestResult, std::string()); }
    // Returns draw as it is, even when it is not below bound: with draw 2 a bound of 2 is answered
    // by 2 as well. The bounds are recorded, so a test can tell the choice of the first bubble (3)
    // from the step to the next (2).
    int Random(int bound) override
    {
        bounds.push_back(bound);
        return draw;
    }

    std::vector<std::string> calls;
    std::vector<Box> boxes;
    // Zero stands for no platform recorded, so the player is asked to choose.
    int record = 0;
    bool chatApp = true;
    bool hasServer = true;
    bool updateService = false;
    float progress = 0.0f;
    bool secondList = false;
    bool customerMode = false;
    bool fontReady = true;
    bool preloaded = false;
    std::string guestResult; // told once
    int draw = 0;             // every random draw's answer
    std::vector<int> bounds;  // the bound of each draw, in order
};

// The GUI library over the build's bundle without a renderer, the login
// page loaded from its layout (XML, or binary with `binary`).
class LoginPageTest : public ::testing::Test
{
protected:
    // The statics are reset before anything else, as a case before this one may have left them
    // changed. mBinaryLoad has to be set before CreateInstance(), which loads the layout in the
    // form it selects.
    void SetUp() override
    {
        LoginGUIImpl::ResetStatics();
        NPConfig::Reset();
        NPConfig::mGUIDesktop = NPVector2(960.0f, 640.0f);
        NPConfig::mOriDesktop = NPVector2(960.0f, 640.0f);
        NPConfig::mGUIAdapter = 0;
        NPConfig::mGlobalCoef = 0;
        NPConfig::mBinaryLoad = binary;
        NPConfig::mGUILanguagePath = "Language/";
        NPGUILib::Init();
        page = NPObjectRef::DynamicCast<LoginGUIImpl>(LoginGUIDesign::CreateInstance());
        // Null when the layout's root is not a LoginGUIImpl. A fatal failure in SetUp() keeps the
        // test body from running, so the cases can use page without checking it.
        ASSERT_NE(page, nullptr);
    }
    void TearDown() override
    {
        NPGUILib::ShutDown();
        NPGUIControl::ClearControlFactories();
        NPConfig::Reset();
        // Cases change s_LogoMinTime, s_Updated and s_DisableResourceDownload; without this their
        // values would carry over into the next case.
        LoginGUIImpl::ResetStatics();
    }
    // dt is simulated time in seconds, so nothing waits: ten default frames are one second to the
    // page.
    void Frames(int count, float dt = 0.1f)
    {
        for (int i = 0; i < count; ++i)
            NPGUIDesktop::sInstance->Update(dt);
    }
    // Init and the frames of the first logo until the login choice.
    void PassLogo()
    {
        // Cases that act during the logo have called Init() already; they count on this second
        // call keeping the step and the results set in between. The loop stops after 200 frames of
        // 0.1 s, 20 simulated seconds, so a logo that does not end fails the check below instead
        // of hanging the run.
        page->Init();
        for (int i = 0; i < 200 && !page->IsInSplash(); ++i)
            Frames(1);
        ASSERT_TRUE(page->IsInSplash());
    }
    // Sends ButtonClick, the event that the logo, platform, update and guest buttons answer. It
    // goes straight to the control with no look at position or visibility, so a test that cares
    // whether the player could reach the button has to check Shown() itself.
    static void Click(NPGUIControl* control)
    {
        ASSERT_NE(control, nullptr);
        NPGUIEventArgs args(control);
        control->HandleEvent(NPGUIEvent::ButtonClick, args);
    }
    // Past the logo, a resource update offered and taken: its download runs.
    void StartResourceDownload()
    {
        PassLogo();
        Lumora::LoginUpdateInfo info;
        info.type = Lumora::LoginUpdateInfo::TYPE_RESOURCES;
        // The offer has to be made before the click, because the update button takes up whatever
        // offer the page holds.
        page->RequestUpdateInfoSuccess(info);
        Click(page->m_pUpdate_Button);
    }
    // Sends MouseClick instead of ButtonClick: the account form, the verification controls and the
    // popup's confirmation are answered through that event.
    static void Tap(NPGUIControl* control)
    {
        ASSERT_NE(control, nullptr);
        NPGUIEventArgs args(control);
        control->HandleEvent(NPGUIEvent::MouseClick, args);
    }
    // Reads the control's own flag and no parent's. A null control counts as hidden, so
    // EXPECT_FALSE on a control missing from the layout would pass too; the binding case is what
    // shows that the controls exist.
    static bool Shown(const NPGUIControl* control) { return control != nullptr && control->m_bVisible; }
    // Looks for the whole line, arguments included, and says nothing about order or number; cases
    // that need those compare links.calls directly.
    bool Called(const std::string& call) const
    {
        for (const std::string& c : links.calls)
            if (c == call)
                return true;
        return false;
    }

    // Read in SetUp(), so a derived fixture has to set it before calling the base version.
    bool binary = false;
    RecordingLinks links;
    LoginGUIImpl* page = nullptr;
};

// Checks every member of the binding table against the layout.
struct BindingCheck
{
    NPGUIControl* root;
    std::vector<std::string> missing;
    int bound = 0;

    // Called by the page's Members() for each entry of its table, with T as the member's control
    // class. A member counts as missing when it is null or when a search for its name from the
    // root finds another control.
    template <class T>
    void Bind(T*& member, const char* name)
    {
        if (member == nullptr || member != root->RecChildByName(name))
            missing.push_back(name);
        // Counts the missing ones too, so the total is the size of the table and not the number of
        // good bindings.
        ++bound;
    }
};

class LoginPageFormTest : public LoginPageTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        // Has to come before the base SetUp(), which copies the flag into NPConfig and loads the
        // page.
        binary = GetParam();
        LoginPageTest::SetUp();
    }
};

TEST_P(LoginPageFormTest, LayoutBindsEveryControlInItsClass)
{
    BindingCheck check{page, {}, 0};
    page->Members(check);
    // The number of entries in the page's binding table; adding or removing a bound control means
    // changing it here.
    EXPECT_EQ(check.bound, 51);
    // GoogleTest evaluates the streamed part just on failure, so front() is not reached while the
    // list is empty.
    EXPECT_TRUE(check.missing.empty()) << check.missing.front();
    EXPECT_TRUE(page->m_pPasswordEditBox->IsPassword());
    for (NPGUIPicture* bubble : page->m_ppaopao_Picture)
        EXPECT_FALSE(bubble->m_bVisible) << "bubbles wait for the end of the logo";
}

// The three background layers keep their leave key frames, but only one of
// them draws the full-screen picture: a copy over it costs a full-screen
// blend each frame and shows nothing new.
TEST_P(LoginPageFormTest, OneBackgroundLayerDrawsThePicture)
{
    int drawn = 0;
    for (const NPGUIPicture* layer : {page->m_pbg_Picture, page->m_pUIBG_Picture, page->m_pBG2_Picture}) {
        ASSERT_NE(layer, nullptr);
        EXPECT_FALSE(layer->m_HideAnimData.IsEmpty()) << "every layer still leaves with the page";
        // A layer puts a picture on the screen when its frame is to be drawn and it has a valid
        // back frame; lacking either, it is there for its leave animation alone.
        if (layer->m_bDrawFrame && layer->GetBackFrame() != NPGUIFrameRef::Invalid)
            ++drawn;
    }
    EXPECT_EQ(drawn, 1);
    EXPECT_TRUE(page->m_pUIBG_Picture->m_bDrawFrame);
}

// The update offer's sentence ("New game content (8K) is available.
// Download it now?") needs the panel's width and room for two lines: a
// label taking the title template's one-line box cut its start off.
TEST_P(LoginPageFormTest, UpdateOfferHasRoomForItsSentence)
{
    NPGUILabel* tips = page->m_pUpdateTips_Label;
    ASSERT_NE(tips, nullptr);
    // The absolute rectangle in pixels on the 960 by 640 desktop set in SetUp(), after the layout
    // has placed the label, so it includes what the parents do to it.
    const NPRect box = tips->GetRenderRealRTAbs();
    EXPECT_GE(box.right - box.left, 500);
    EXPECT_GE(box.bottom - box.top, 100);
    EXPECT_FALSE(tips->m_bTextSL) << "the sentence may wrap";
}

// Runs each case of the fixture twice, with false for the XML layout and true for the binary one,
// so the two forms cannot drift apart unnoticed.
INSTANTIATE_TEST_SUITE_P(XmlAndBinary, LoginPageFormTest, ::testing::Bool());

// After the logo one of the three bubbles comes in, the one drawn: the
// last one too.
TEST_F(LoginPageTest, TheDrawnBubbleComesInAfterTheLogo)
{
    links.draw = 2;
    PassLogo();
    EXPECT_FALSE(Shown(page->m_ppaopao_Picture[0]));
    EXPECT_FALSE(Shown(page->m_ppaopao_Picture[1]));
    EXPECT_TRUE(Shown(page->m_ppaopao_Picture[2]));
    EXPECT_EQ(links.bounds, std::vector<int>{3}) << "one of the three";
    // Once it has shown, the next is one or two bubbles along.
    for (int i = 0; i < 200 && !Shown(page->m_ppaopao_Picture[1]); ++i)
        Frames(1);
    // Counting wraps round the three bubbles: (2 + 2) % 3 = 1. The step's own draw, with bound 2,
    // is answered by 2 as well, and anything but 0 means two along.
    EXPECT_TRUE(Shown(page->m_ppaopao_Picture[1])) << "two along from the last";
    EXPECT_EQ(links.bounds, (std::vector<int>{3, 2}));
}

// The next bubble is one along on a draw of 0 and two along on any other:
// the same draw picks the first bubble and the step from it.
struct BubbleDraw
{
    // The answer given to both draws, with the indices expected for the first bubble and for the
    // one after it.
    int draw;
    int first;
    int next;
};

class LoginPageBubbleTest : public LoginPageTest, public ::testing::WithParamInterface<BubbleDraw>
{
};

TEST_P(LoginPageBubbleTest, TheNextBubbleIsOneOrTwoAlongAsDrawn)
{
    const BubbleDraw& c = GetParam();
    links.draw = c.draw;
    PassLogo();
    ASSERT_TRUE(Shown(page->m_ppaopao_Picture[c.first]));
    // The three indices add up to 0 + 1 + 2 = 3, so taking away the two known ones leaves the
    // third: for first 1 and next 0 it is 2.
    const int other = 3 - c.first - c.next;
    // True for either remaining bubble, so the loop also ends when the wrong one comes and the
    // checks below can tell them apart.
    auto moved = [&] {
        return Shown(page->m_ppaopao_Picture[c.next]) || Shown(page->m_ppaopao_Picture[other]);
    };
    for (int i = 0; i < 200 && !moved(); ++i)
        Frames(1);
    EXPECT_TRUE(Shown(page->m_ppaopao_Picture[c.next]));
    EXPECT_FALSE(Shown(page->m_ppaopao_Picture[other]));
}

// Draw 0 starts at 0 and goes one along to 1; draw 1 starts at 1 and goes two along, (1 + 2) % 3 =
// 0. Draw 2 has its case above.
INSTANTIATE_TEST_SUITE_P(Draws, LoginPageBubbleTest,
                         ::testing::Values(BubbleDraw{0, 0, 1}, BubbleDraw{1, 1, 0}));

// The first of the three comes when the draw says so.
TEST_F(LoginPageTest, TheFirstBubbleComesWhenDrawn)
{
    links.draw = 0;
    PassLogo();
    EXPECT_TRUE(Shown(page->m_ppaopao_Picture[0]));
    EXPECT_FALSE(Shown(page->m_ppaopao_Picture[1]));
    EXPECT_FALSE(Shown(page->m_ppaopao_Picture[2]));
}

TEST_F(LoginPageTest, LogoPlaysThenTheUpdateCheckFailsIntoThePlatformButtons)
{
    page->Init();
    EXPECT_FALSE(Shown(page->m_pContent_Panel));
    EXPECT_TRUE(Shown(page->m_pLOGO_Panel));
    // Called while the logo still plays: the step moves on at once, but its buttons have to wait
    // until PassLogo() ends the logo.
    page->BeforeLogin();
    EXPECT_EQ(page->GetStep(), LoginGUIImpl::STEP_PLATFORM_BUTTONS) << "no update service: the query fails at once";
    EXPECT_FALSE(Shown(page->m_pMivoLogin_Button)) << "nothing shows while the logo plays";
    PassLogo();
    EXPECT_TRUE(Shown(page->m_pContent_Panel));
    EXPECT_FALSE(Shown(page->m_pLOGO_Panel));
    EXPECT_TRUE(Called("PlayBackgroundAfterLogo"));
    EXPECT_FALSE(Called("StartPreloading")) << "no login under way yet";
    EXPECT_TRUE(Shown(page->m_pMivoLogin_Button));
    EXPECT_TRUE(Shown(page->m_pTesselLogin_Button));
    // With the chat app there and the second list clear, the first messaging button stands beside
    // the chat button; the second messaging button is for the other layouts and the guest button
    // for customer mode.
    EXPECT_FALSE(Shown(page->m_pMivoLogin2_Button));
    EXPECT_FALSE(Shown(page->m_pTestgame_Button));
    EXPECT_FALSE(Called("StartPreloading")) << "the buttons are up, no login under way";
}

// A click that names no control is no click on a control the layout left
// out either: it asks nothing of the links.
TEST_F(LoginPageTest, AClickFromNoControlDoesNothing)
{
    page->Init();
    // With these members null, a bare comparison of sender and member would hold for an event
    // without a sender, and the page would log in, send a code or ask for a new picture by itself.
    page->m_pLoginButton = nullptr;
    page->m_pvc_pciture = nullptr;
    page->m_pbtn_Verification = nullptr;
    links.calls.clear();
    NPGUIEventArgs args(nullptr);
    page->OnEventMouseClick(args);
    EXPECT_TRUE(links.calls.empty()) << ::testing::PrintToString(links.calls);
}

TEST_F(LoginPageTest, FailureDuringTheLogoShowsAfterIt)
{
    page->Init();
    Frames(2);
    ASSERT_TRUE(page->IsLogoShowing());
    // During the logo the failure sets just the step and the text. Both must survive until
    // PassLogo() shows the popup over the login form.
    page->LoginFailure("Wrong password");
    EXPECT_EQ(page->GetStep(), LoginGUIImpl::STEP_LOGIN_FAILED);
    EXPECT_FALSE(Shown(page->m_ppanel_PopupBox));
    PassLogo();
    EXPECT_TRUE(Shown(page->m_ppanel_PopupBox));
    EXPECT_EQ(page->m_plab_PopUpBox->GetTextA(), "Wrong password");
    EXPECT_TRUE(Shown(page->m_ppan_Login));
    EXPECT_FALSE(page->m_ppan_Login->m_bEnable) << "the form waits for the popup's confirmation";
    // Confirming closes the popup and gives the form back; left disabled, it would keep the player
    // from trying again.
    Tap(page->m_pbtn_Confirm);
    EXPECT_FALSE(Shown(page->m_ppanel_PopupBox));
    EXPECT_TRUE(page->m_ppan_Login->m_bEnable);
}

// A login that succeeded during the logo enters the game after it; the
// preloading, which goes with a login under way, starts as the logo ends.
TEST_F(LoginPageTest, SuccessDuringTheLogoEntersTheGameAfterIt)
{
    page->Init();
    Frames(2);
    // The success is kept while the logo plays. Neither the game nor the preloading may start
    // until it ends.
    page->SetLoginSuc();
    EXPECT_FALSE(Called("GotoGame"));
    EXPECT_FALSE(Called("StartPreloading"));
    PassLogo();
    EXPECT_TRUE(Called("GotoGame"));
    EXPECT_TRUE(Called("StartPreloading"));
}

TEST_F(LoginPageTest, TapOnTheLogoSkipsItOnlyAfterItsFirstSecond)
{
    page->Init();
    // Two frames of 0.01 s bring the page to 0.02 s, well inside the first second, while the logo
    // is already up.
    Frames(2, 0.01f);
    ASSERT_TRUE(page->IsLogoShowing());
    Click(page->m_pLogo_Button);
    EXPECT_FALSE(page->IsInSplash()) << "within the first second";
    // The fade keys run 0.1 s frames; a long frame passes the second at once.
    LoginGUIImpl::s_LogoMinTime = 0.0f;
    // The same click with the minimum time lowered to 0: the logo ends within the click, with no
    // further frame.
    Click(page->m_pLogo_Button);
    EXPECT_TRUE(page->IsInSplash());
    EXPECT_FALSE(page->IsLogoShowing());
}

TEST_F(LoginPageTest, PlatformButtonsFollowTheChatAppAndTheButtonMode)
{
    // The first messaging button and the chat button come as a pair, when the chat app is
    // installed and the second list is clear. In the other rows the second messaging button stands
    // alone; the third row shows that a missing app is enough for that. The guest button goes with
    // customer mode.
    const struct
    {
        bool chatApp;
        bool secondList;
        bool customerMode;
        bool mivo, tessel, mivo2, guest;
    } cases[] = {
        {true, false, false, true, true, false, false},
        {true, true, false, false, false, true, false},
        {false, false, false, false, false, true, false},
        {false, true, true, false, false, true, true},
    };
    for (const auto& c : cases) {
        links.chatApp = c.chatApp;
        links.secondList = c.secondList;
        links.customerMode = c.customerMode;
        // The links are asked again on each call, so one page can go through all the rows.
        page->SetLoginBtnVisible(true);
        const std::string name =
            std::string("chat app ") + (c.chatApp ? "on" : "off") + ", second list " + (c.secondList ? "set" : "clear");
        EXPECT_EQ(Shown(page->m_pMivoLogin_Button), c.mivo) << name;
        EXPECT_EQ(Shown(page->m_pTesselLogin_Button), c.tessel) << name;
        EXPECT_EQ(Shown(page->m_pMivoLogin2_Button), c.mivo2) << name;
        EXPECT_EQ(Shown(page->m_pTestgame_Button), c.guest) << name;
        // A hidden guest button is disabled as well, not just out of sight.
        EXPECT_EQ(page->m_pTestgame_Button->m_bEnable, c.guest) << name;
        // What a guest's game is, under its button, with it.
        EXPECT_EQ(Shown(page->m_pGuestHint_Label), c.guest) << name;
        page->SetLoginBtnVisible(false);
        EXPECT_FALSE(Shown(page->m_pMivoLogin2_Button) || Shown(page->m_pTestgame_Button) ||
                     Shown(page->m_pGuestHint_Label))
            << name;
    }
}

// The guest button plays as a guest: the page says so before anything of
// the game starts. The login page's textures give way to the game's; with
// the preloading done it goes on to the splash at once, otherwise the
// preloading starts and goes on after the login.
TEST_F(LoginPageTest, TheGuestButtonPlaysAsAGuest)
{
    links.customerMode = true;
    page->Init();
    page->BeforeLogin();
    PassLogo();
    const struct
    {
        bool preloaded;
        std::vector<std::string> calls;
    } cases[] = {
        {false, {"SetGuest 1", "TexturesAfterLogin", "StartPreloading", "StartPreloadingAfterLogin"}},
        {true, {"SetGuest 1", "TexturesAfterLogin", "GotoSplash 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preloaded ? "preloaded" : "preloading");
        links.preloaded = c.preloaded;
        // The click hides the buttons, so each round has to bring them back first.
        page->SetLoginBtnVisible(true);
        ASSERT_TRUE(Shown(page->m_pTestgame_Button));
        links.calls.clear();
        Click(page->m_pTestgame_Button);
        // The whole list is compared, which fixes the order too: the guest flag is set before
        // textures, preloading or splash.
        EXPECT_EQ(links.calls, c.calls);
        EXPECT_FALSE(Shown(page->m_pTestgame_Button));
    }
}

// Back from a guest's game (no result page, nothing kept), the page tells
// what it scored in a box as its buttons come, after the logo, once. It is
// no failure: nothing of it goes to the log's warnings.
TEST_F(LoginPageTest, GuestResultIsToldOnceWithTheButtons)
{
    links.customerMode = true;
    links.guestResult = "Your guest game scored 1,250 points.";
    // Capture begins before the page runs, so a warning written during the logo would be caught as
    // well.
    Debug::SetCapture(true);
    page->Init();
    page->BeforeLogin();
    EXPECT_TRUE(links.boxes.empty()) << "nothing over the logo";
    PassLogo();
    EXPECT_TRUE(Shown(page->m_pTestgame_Button));
    ASSERT_EQ(links.boxes.size(), 1u);
    EXPECT_EQ(links.boxes[0].text, "Your guest game scored 1,250 points.");
    // Brings the buttons up a second time. The text was cleared when it was taken, so the page
    // gets an empty string and must open no second box.
    page->ShowPlatformSelect();
    EXPECT_TRUE(Shown(page->m_pTestgame_Button));
    EXPECT_EQ(links.boxes.size(), 1u) << "told once";
    const std::string logged = Debug::TakeCaptured();
    Debug::SetCapture(false);
    EXPECT_EQ(logged.find("1,250"), std::string::npos) << logged;
}

TEST_F(LoginPageTest, PlatformButtonsLogInOnTheirPlatform)
{
    PassLogo();
    page->BeforeLogin();
    const struct
    {
        // A pointer to member, so the table names the button and page->*c.button picks it out of
        // the page under test.
        NPGUIButton* LoginGUIImpl::*button;
        int platform;
    } cases[] = {
        {&LoginGUIImpl::m_pMivoLogin_Button, 2},
        {&LoginGUIImpl::m_pMivoLogin2_Button, 2},
        {&LoginGUIImpl::m_pTesselLogin_Button, 1},
    };
    for (const auto& c : cases) {
        links.calls.clear();
        page->SetLoginBtnVisible(true);
        Click(page->*c.button);
        // The order matters: the guest flag is cleared and the platform's server selected before
        // the login goes out, so the login does not start on the server of an earlier choice.
        const std::vector<std::string> expected = {"SetGuest 0", "DisableBackgroundShowButton",
                                                   "SelectPlatformServer " + std::to_string(c.platform),
                                                   "LoginPlatform " + std::to_string(c.platform)};
        EXPECT_EQ(links.calls, expected) << c.platform;
        EXPECT_FALSE(Shown(page->m_pMivoLogin_Button) || Shown(page->m_pMivoLogin2_Button));
    }
}

TEST_F(LoginPageTest, PlatformWithoutServerEntryOffersTheButtonsAgain)
{
    PassLogo();
    // SelectPlatformServer() now answers false, so the click must end before LoginPlatform() and
    // leave the player with buttons to press again.
    links.hasServer = false;
    Click(page->m_pMivoLogin_Button);
    EXPECT_FALSE(Called("LoginPlatform 2"));
    EXPECT_EQ(page->GetStep(), LoginGUIImpl::STEP_PLATFORM_BUTTONS);
    EXPECT_TRUE(Shown(page->m_pMivoLogin_Button));
}

// With nothing installed (before the game wires its links, after its login
// screen is gone) the page stands on its own: no update check to wait for,
// no chat app so the messaging button alone, and no server entry, so a
// click on it offers the buttons again.
TEST_F(LoginPageTest, WithoutLinksThePlatformsAreOfferedAndLogInNowhere)
{
    // Takes the fixture's links out for the length of the test. kept is initialised before the
    // constructor's body installs null, and the destructor puts the links back even when an
    // assertion leaves the test early.
    struct Uninstalled
    {
        Lumora::LoginPageLinks* kept = Lumora::LoginPageLinks::Installed();
        Uninstalled() { Lumora::LoginPageLinks::Install(nullptr); }
        ~Uninstalled() { Lumora::LoginPageLinks::Install(kept); }
    } uninstalled;
    PassLogo();
    page->BeforeLogin();
    EXPECT_EQ(page->GetStep(), LoginGUIImpl::STEP_PLATFORM_BUTTONS);
    EXPECT_TRUE(Shown(page->m_pMivoLogin2_Button));
    EXPECT_FALSE(Shown(page->m_pMivoLogin_Button) || Shown(page->m_pTesselLogin_Button));
    Click(page->m_pMivoLogin2_Button);
    EXPECT_EQ(page->GetStep(), LoginGUIImpl::STEP_PLATFORM_BUTTONS);
    EXPECT_TRUE(Shown(page->m_pMivoLogin2_Button));
}

TEST_F(LoginPageTest, RecordedPlatformLogsInWithoutButtons)
{
    // A recorded platform takes the place of the choice: BeforeLogin() goes through to
    // LoginPlatform() and no button is shown.
    links.record = 2;
    PassLogo();
    page->BeforeLogin();
    EXPECT_TRUE(Called("LoginPlatform 2"));
    EXPECT_EQ(page->GetStep(), LoginGUIImpl::STEP_PLATFORM_LOGIN);
    EXPECT_FALSE(Shown(page->m_pMivoLogin_Button) || Shown(page->m_pMivoLogin2_Button));
}

TEST_F(LoginPageTest, LoginFailureTextsByResult)
{
    PassLogo();
    // Four results have texts of their own, 46 passes on the text sent with it, and 3 stands for
    // the rest, which get the general text 184.
    const struct
    {
        short result;
        std::string text;
    } cases[] = {
        {9, "text210"}, {27, "text183"}, {42, "text209"}, {45, "text472"}, {46, "server says no"}, {3, "text184"},
    };
    for (const auto& c : cases) {
        // Set afresh in each round, because result 42 clears it; otherwise the rounds after it
        // could not show that they leave it alone.
        LoginGUIImpl::s_Updated = true;
        links.boxes.clear();
        // Puts the loading panel up, so the check that the failure hides it has something to
        // prove.
        page->ShowLoading();
        Debug::SetCapture(true);
        page->SetLoginFailed(c.result, "server says no");
        const std::string logged = Debug::TakeCaptured();
        Debug::SetCapture(false);
        ASSERT_EQ(links.boxes.size(), 1u) << c.result;
        EXPECT_EQ(links.boxes[0].text, c.text) << c.result;
        EXPECT_NE(logged.find("login: " + c.text), std::string::npos) << "a failure is logged: " << logged;
        EXPECT_EQ(page->GetStep(), LoginGUIImpl::STEP_NONE) << c.result;
        EXPECT_FALSE(Shown(page->m_ppan_Loading)) << c.result;
        EXPECT_EQ(LoginGUIImpl::s_Updated, c.result != 42) << "result 42 checks for updates again";
        links.calls.clear();
        // Plays the press on the box. After 42 the update query runs again, as s_Updated was
        // cleared; without a service it fails at once, so both ways end at the platform buttons.
        links.boxes[0].confirmed();
        EXPECT_EQ(Called("RequestUpdateInfo"), c.result == 42) << c.result;
        EXPECT_EQ(page->GetStep(), LoginGUIImpl::STEP_PLATFORM_BUTTONS) << "confirming starts the choice again";
    }
}

TEST_F(LoginPageTest, EnterGameFailureShowsTheGeneralTextAndStartsAgain)
{
    PassLogo();
    LoginGUIImpl::s_Updated = true;
    page->SetEnterGameFailed(12);
    ASSERT_EQ(links.boxes.size(), 1u);
    EXPECT_EQ(links.boxes[0].text, "text184");
    // No action hangs on this box: the page has gone back to the platform buttons already and does
    // not wait for the press.
    EXPECT_FALSE(links.boxes[0].confirmed);
    EXPECT_EQ(page->GetStep(), LoginGUIImpl::STEP_PLATFORM_BUTTONS);
}

TEST_F(LoginPageTest, AccountFormAndVerificationReachTheComponent)
{
    PassLogo();
    page->m_pAccountEditBox->SetTextA("10001");
    page->m_pPasswordEditBox->SetTextA("secret");
    Tap(page->m_pLoginButton);
    page->m_pvc_editBox->SetTextA("ab12");
    Tap(page->m_pbtn_Verification);
    Tap(page->m_pvc_pciture);
    const std::vector<std::string> expected = {"Login 10001 secret", "CommitVerifyCode ab12", "RefreshVerifyCode"};
    // PassLogo() has left calls of its own in the list, so just the last three are compared.
    std::vector<std::string> form(links.calls.end() - 3, links.calls.end());
    EXPECT_EQ(form, expected);
}

TEST_F(LoginPageTest, AutoLoginTogglePushesRememberAndReleaseReleasesIt)
{
    // Auto-login cannot stand without a remembered password: pushing it pushes the remember toggle
    // too, and releasing remember below releases auto-login.
    page->m_ptog_AutoLogin->SetPushed(true, true);
    EXPECT_TRUE(page->GetRememberPassord());
    EXPECT_TRUE(page->GetAutoLogin());
    page->m_ptog_RememberCode->SetPushed(false, true);
    EXPECT_FALSE(page->GetAutoLogin());
}

// Sizes are cut down to whole units, not rounded: 1536 / 1024 = 1.5 gives "1K", 1048575 is one
// byte short of a megabyte and gives "1023K", and 5000000 / 1048576 = 4.77 gives "4M". The largest
// value is expected in plain bytes.
TEST_F(LoginPageTest, ReadableSizes)
{
    const struct
    {
        int bytes;
        const char* text;
    } cases[] = {{0, "0B"},          {1023, "1023B"}, {1536, "1K"},
                 {1048575, "1023K"}, {5000000, "4M"}, {2000000000, "2000000000B"}};
    for (const auto& c : cases)
        EXPECT_EQ(LoginGUIImpl::GetReadableSize(c.bytes), c.text) << c.bytes;
}

TEST_F(LoginPageTest, ResourceUpdateOfferWhileDownloadsAreDisabledGoesToThePlatforms)
{
    PassLogo();
    Lumora::LoginUpdateInfo info;
    info.type = Lumora::LoginUpdateInfo::TYPE_RESOURCES;
    info.totalSize = 5000000;
    // With downloads disabled a resource offer is passed over without showing the panel, and the
    // page goes on as if there were no update.
    LoginGUIImpl::s_DisableResourceDownload = true;
    page->RequestUpdateInfoSuccess(info);
    EXPECT_EQ(page->GetStep(), LoginGUIImpl::STEP_PLATFORM_BUTTONS);
    EXPECT_FALSE(Shown(page->m_pUpdate_Panel));

    LoginGUIImpl::s_DisableResourceDownload = false;
    // With both flags false the offer comes with a single button and no way to cancel, and the
    // page changes to the second list's buttons, telling the links so that later calls see the
    // same mode.
    info.allowed = false;
    info.secondListEmpty = false;
    page->RequestUpdateInfoSuccess(info);
    EXPECT_EQ(page->GetStep(), LoginGUIImpl::STEP_UPDATE_OFFERED);
    EXPECT_TRUE(Shown(page->m_pUpdate_Panel));
    EXPECT_TRUE(Shown(page->m_pUpdate1_Button));
    EXPECT_FALSE(Shown(page->m_pCancel_Button));
    EXPECT_EQ(page->m_pUpdateTips_Label->GetTextA(), "text206");
    EXPECT_EQ(page->GetButtonMode(), LoginGUIImpl::BUTTONS_SECOND_LIST);
    EXPECT_TRUE(links.secondList);
}

// A new package is fetched through its web page: the address as given, or
// over http when it names no scheme.
TEST_F(LoginPageTest, PackageUpdateOpensItsAddress)
{
    const struct
    {
        const char* address;
        const char* opened;
    } cases[] = {
        {"https://store.example/lumora", "OpenWebView https://store.example/lumora"},
        {"store.example/lumora", "OpenWebView http://store.example/lumora"},
    };
    PassLogo();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        Lumora::LoginUpdateInfo info;
        info.type = Lumora::LoginUpdateInfo::TYPE_PACKAGE;
        // In a package update the address travels in packageName. Comparing the whole call list
        // also shows that no resource download is started beside the web page.
        info.packageName = c.address;
        page->RequestUpdateInfoSuccess(info);
        ASSERT_EQ(page->GetStep(), LoginGUIImpl::STEP_UPDATE_OFFERED);
        links.calls.clear();
        Click(page->m_pUpdate_Button);
        EXPECT_EQ(links.calls, std::vector<std::string>{c.opened});
    }
}

TEST_F(LoginPageTest, DownloadFailuresFromAnotherThreadGiveUpAfterThreeTries)
{
    StartResourceDownload();
    ASSERT_TRUE(page->IsDownloading());
    // Removes the first start, so that the list holds restarts alone.
    links.calls.clear();
    for (int attempt = 1; attempt <= LoginGUIImpl::MAX_DOWNLOAD_TRIES; ++attempt) {
        // The failure is reported from a thread of its own, as a download would do it. Joining
        // before the frame makes the order certain: the flag is set, then Frames(1) acts on it in
        // the thread that owns the controls.
        std::thread http([this] { page->ResourceUpdateFailure(1); });
        http.join();
        EXPECT_TRUE(page->IsDownloading()) << "the thread only leaves a flag, attempt " << attempt;
        Frames(1);
    }
    // Two restarts for three tries: the frames after the first and second failure start the
    // download again, and the third gives up and goes to the platforms.
    const std::vector<std::string> restarts = {"StartUpdateResource", "StartUpdateResource"};
    EXPECT_EQ(links.calls, restarts);
    EXPECT_FALSE(page->IsDownloading());
    EXPECT_FALSE(Shown(page->m_pUpdate_Panel));
    EXPECT_EQ(page->GetStep(), LoginGUIImpl::STEP_PLATFORM_BUTTONS);
    EXPECT_TRUE(Shown(page->m_pMivoLogin_Button));
}

TEST_F(LoginPageTest, FinishedDownloadLeadsToThePlatformsOnTheNextFrame)
{
    StartResourceDownload();
    links.progress = 0.5f;
    Frames(1);
    EXPECT_EQ(page->m_pRate_Label->GetTextA(), "50%");
    std::thread http([this] { page->ResourceUpdateSuccess(); });
    http.join();
    // The finishing thread changes neither step nor panel; the offer's step lasts through the
    // whole download until a frame picks the result up.
    EXPECT_EQ(page->GetStep(), LoginGUIImpl::STEP_UPDATE_OFFERED);
    Frames(1);
    EXPECT_EQ(page->GetStep(), LoginGUIImpl::STEP_PLATFORM_BUTTONS);
    EXPECT_FALSE(Shown(page->m_pUpdate_Panel));
}

// The bar and the rate show the download's share as the service reports
// it, kept between none and all.
TEST_F(LoginPageTest, DownloadProgressStaysBetweenNoneAndAll)
{
    // A report outside the range is held at the nearer end for the bar and the label alike: -0.5
    // shows as 0 and "0%", 1.5 as 1 and "100%". The values expected are exact in a float, so
    // comparing for equality works.
    const struct
    {
        float reported;
        float shown;
        const char* rate;
    } cases[] = {
        {-0.5f, 0.0f, "0%"},
        {0.25f, 0.25f, "25%"},
        {1.5f, 1.0f, "100%"},
    };
    StartResourceDownload();
    ASSERT_TRUE(page->IsDownloading());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reported);
        links.progress = c.reported;
        Frames(1);
        EXPECT_EQ(page->m_pUpdate_ProgressBar->GetProgress(), c.shown);
        EXPECT_EQ(page->m_pRate_Label->GetTextA(), c.rate);
    }
}

// Declining an offered package goes to the platforms; only with the
// "don't ask again" toggle pushed is the offer ignored from then on.
TEST_F(LoginPageTest, DecliningAnUpdateIgnoresItOnlyWithTheToggle)
{
    PassLogo();
    // The same page gets the offer twice, which also shows that declining once does not stop a
    // later offer from being shown.
    for (bool pushed : {false, true}) {
        SCOPED_TRACE(pushed);
        Lumora::LoginUpdateInfo info;
        info.type = Lumora::LoginUpdateInfo::TYPE_RESOURCES;
        page->RequestUpdateInfoSuccess(info);
        ASSERT_EQ(page->GetStep(), LoginGUIImpl::STEP_UPDATE_OFFERED);
        ASSERT_TRUE(Shown(page->m_pPrompt_Toggle));
        // Set in both rounds rather than relying on the state the toggle was left in.
        page->m_pPrompt_Toggle->SetPushed(pushed, false);
        links.calls.clear();
        Click(page->m_pCancel_Button);
        EXPECT_EQ(Called("IgnoreCurrentUpdate"), pushed);
        EXPECT_FALSE(Shown(page->m_pUpdate_Panel));
        EXPECT_EQ(page->GetStep(), LoginGUIImpl::STEP_PLATFORM_BUTTONS);
    }
}

TEST_F(LoginPageTest, LeaveAnimationEndEntersTheMainMenu)
{
    PassLogo();
    page->ShowLeaveAnim();
    // The main menu is entered when the page's leave key frames end, so the frames have to run; 50
    // of them allow five simulated seconds.
    for (int i = 0; i < 50 && !Called("EnterSplash"); ++i)
        Frames(1);
    EXPECT_TRUE(Called("EnterSplash"));
    EXPECT_FALSE(Shown(page->m_pUIBG_Picture));
}

TEST_F(LoginPageTest, UndecodableVerificationPictureChangesNothing)
{
    PassLogo();
    // Puts the login form up first, since a picture that decodes would bring the verification
    // panel in its place.
    page->ShowLogin();
    // Begins with the first four bytes of the PNG signature but not the other four, so a check of
    // the opening bytes alone would let it through to the decoder.
    const unsigned char junk[] = {0x89, 'P', 'N', 'G', 0, 1, 2, 3};
    page->ShowVerifyCodeImage(junk, sizeof junk);
    // A null pointer with a length of 100: the length alone must not make the page read the data.
    page->ShowVerifyCodeImage(nullptr, 100);
    EXPECT_FALSE(page->IsVerificationShown());
    EXPECT_TRUE(Shown(page->m_ppan_Login));
    EXPECT_FALSE(Shown(page->m_ppan_Verification));
}

} // namespace
