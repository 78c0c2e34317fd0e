/*
 * Drives the feedback, help and server selection pages through taps and simulated frames, then
 * checks the state, texts and requests that come out. The fixture points the feedback setting at a
 * loopback server, stores a login and records web addresses instead of opening them, so the page
 * tests share those settings, the panel centre and the timer manager. Time passes only as frames
 * are run, while a feedback post finishes on its own, so the sending tests wait for the post and
 * then run frames to let the delayed notice appear. The page tests run twice, once per layout
 * form, and the last two tests call text helpers without any page.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DeploySettings.h"
#include "GameHelper.h"
#include "LBSUIImp.h"
#include "LumoraAuthRecord.h"
#include "LumoraFeedbackPost.h"
#include "MailFeedbackUIImp.h"
#include "MenuPageFixture.h"
#include "NPGUIButton.h"
#include "NPGUIDesktop.h"
#include "NPGUIEvent.h"
#include "NPGUILabel.h"
#include "NPGUIMultiEditBox.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIScrollPanel.h"
#include "NPStringUtil.h"
#include "PairlinkConfig.h"
#include "QAUIImp.h"
#include "ServerListDB.h"
#include "ServerSelectUIImp.h"
#include "SystemUtil.h"
#include "TestHttpServer.h"
#include "TimerManager.h"
#include "WaitingUIImp.h"

namespace {

using Lumora::MailFeedbackUIImp;

// The options page's service pages (feedback, help) and the server
// selection, from their layouts, with the timer manager.
class ServicePages : public MenuPageFixture
{
protected:
    // The base fixture and the timer manager come first, before any page opens. The feedback
    // address is saved before it is overwritten, since TearDown puts the saved value back.
    void SetUp() override
    {
        MenuPageFixture::SetUp();
        Lumora::TimerManager::Create();
        // A sent message never leaves the test: the feedback endpoint is
        // a loopback server that takes it, and the player is signed in.
        DeploySettings::EnsureLoaded();
        savedFeedbackUrl = DeploySettings::GetString("platform.feedbackUrl");
        feedbackServer.Route("/feedback", TestHttpReply::Ok(""));
        DeploySettings::Set("platform.feedbackUrl", feedbackServer.Url("/feedback"));
        // Sending depends on this stored login: the failure test deletes it and then expects the
        // message to fail even though the endpoint answers 200.
        LoginRet record;
        record.platform = kPlatformMivo;
        record.open_id = "OID";
        LumoraAuthRecord::SaveLoginRecord(record);
        // Returning true reports the address as opened, so the page goes on as after a success
        // while the test only keeps the string.
        Lumora::SystemUtil::SetWebOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    // The order matters. The web opener captures this fixture and must go before the fixture does.
    // WaitIdle lets a post still under way finish while its login, address and server exist. The
    // pages are deleted, and the messages processed, while the timer manager is alive, because a
    // closing feedback page takes its confirmation timer out of it.
    void TearDown() override
    {
        Lumora::SystemUtil::SetWebOpener(nullptr);
        LumoraFeedbackPost::WaitIdle();
        LumoraAuthRecord::DeleteLoginRecord();
        DeploySettings::Set("platform.feedbackUrl", savedFeedbackUrl);
        Lumora::PanelCenter::self->DelAll();
        NPGUIDesktop::sInstance->ProcGUIMsg();
        Lumora::TimerManager::Destroy();
        MenuPageFixture::TearDown();
    }
    // Runs n frames of dt seconds each, so Frames(4) is 0.4 seconds. Each frame updates the
    // desktop, handles its messages, and only then advances the timers and drops the expired ones.
    // What a timer does in the last frame is therefore seen without another message pass.
    static void Frames(int n, float dt = 0.1f)
    {
        for (int i = 0; i < n; ++i) {
            NPGUIDesktop::sInstance->Update(dt);
            NPGUIDesktop::sInstance->ProcGUIMsg();
            Lumora::TimerManager::self->Update(dt);
            Lumora::TimerManager::self->CleanExpiredTimers();
        }
    }
    // Gives the text of the waiting box as the player sees it. A missing box, a hidden one or a
    // hidden message panel all yield an empty string, so comparing with "" means that no notice is
    // showing. Passing false to GetPanel keeps the lookup from creating the panel.
    static std::string WaitingText()
    {
        auto* waiting =
            dynamic_cast<Lumora::WaitingUIImp*>(Lumora::PanelCenter::self->GetPanel(Lumora::PT_WAITING, false));
        if (waiting == nullptr || !waiting->m_bVisible || !PageVisible(waiting->m_pMessage_Panel))
            return std::string();
        return PageLabelText(waiting->m_pMessage_LabelLabel);
    }
    // Returns void because ASSERT_NE can only be used in such a function. If the box is missing,
    // the assertion leaves this helper but not the calling test.
    static void TapWaitingOk()
    {
        auto* waiting =
            dynamic_cast<Lumora::WaitingUIImp*>(Lumora::PanelCenter::self->GetPanel(Lumora::PT_WAITING, false));
        ASSERT_NE(waiting, nullptr);
        Tap(waiting->m_pMessage_Button);
        Frames(2);
    }
    // Opens the page, initialises it and runs 0.8 seconds of frames, after which a notice made on
    // opening is already up. It returns null when the page can't be opened, so each caller asserts
    // the result before using it.
    MailFeedbackUIImp* OpenFeedback()
    {
        auto* page = Open<MailFeedbackUIImp>(Lumora::PT_MAIL_FEEDBACK);
        if (page != nullptr) {
            page->Show(false);
            page->InitFeedbackUI();
            Frames(8);
        }
        return page;
    }

    // Declared in the fixture, so it outlives TearDown, where WaitIdle may still be waiting for a
    // request to it.
    TestHttpServer feedbackServer;
    // Addresses the pages asked to open, in order of the taps.
    std::vector<std::string> opened;
    std::string savedFeedbackUrl;
};

TEST_P(ServicePages, FeedbackBlankMessageIsNotSentAndExplained)
{
    MailFeedbackUIImp* page = OpenFeedback();
    ASSERT_NE(page, nullptr);
    // The box is still empty here, so the number of characters left equals its full length.
    EXPECT_EQ(PageLabelText(page->m_pnumber_Label), std::to_string(page->m_pMessage_Box->GetMaxLength()));
    // Spaces and line breaks only: trimming leaves nothing, so this counts as an empty message
    // although the box holds characters.
    page->m_pMessage_Box->SetTextA("  \n \n ");
    Tap(page->m_pSend_Button);
    Frames(1);
    EXPECT_EQ(page->GetHintState(), uint32_t(MailFeedbackUIImp::HINT_EMPTY));
    EXPECT_EQ(WaitingText(), Lumora::GetTranslation(MailFeedbackUIImp::TEXT_EMPTY));
    // A sent message starts a confirmation timer, so a count of zero shows that the tap got no
    // further than the hint.
    EXPECT_EQ(Lumora::TimerManager::self->GetTimerCount(), 0u);
}

// While the message box has the focus it shows its last two lines only, so
// that the line being typed stays above the keyboard; without the focus it
// shows every line again.
TEST_P(ServicePages, FeedbackBoxShowsItsLastTwoLinesWhileFocused)
{
    MailFeedbackUIImp* page = OpenFeedback();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->m_pMessage_Box, nullptr);
    EXPECT_EQ(page->m_pMessage_Box->GetShowLineCount(), 0u);
    // The focus handlers are called directly with hand-made arguments, so the result doesn't
    // depend on how the desktop hands out the focus. A line count of 0 stands for no limit.
    NPGUIEventArgs focus(page->m_pMessage_Box);
    page->OnEventGainFocus(focus);
    EXPECT_EQ(page->m_pMessage_Box->GetShowLineCount(), 2u);
    page->OnEventLostFocus(focus);
    EXPECT_EQ(page->m_pMessage_Box->GetShowLineCount(), 0u);
}

TEST_P(ServicePages, FeedbackSentIsConfirmedAfterTheDelayThenThePageCloses)
{
    MailFeedbackUIImp* page = OpenFeedback();
    ASSERT_NE(page, nullptr);
    page->m_pMessage_Box->SetTextA("  the tiles are great \n");
    Tap(page->m_pSend_Button);
    EXPECT_EQ(page->GetHintState(), uint32_t(MailFeedbackUIImp::HINT_PENDING));
    EXPECT_EQ(WaitingText(), "") << "nothing before the delay";
    // The post runs apart from the frames. Waiting for it here settles the hit count, and makes
    // the outcome known before the frames below let the timer run out.
    LumoraFeedbackPost::WaitIdle();
    EXPECT_EQ(feedbackServer.Hits("/feedback"), 1);
    // Four frames advance the timers by 0.4 seconds, which is enough for the pending state to turn
    // into the confirmation.
    Frames(4);
    EXPECT_EQ(page->GetHintState(), uint32_t(MailFeedbackUIImp::HINT_CONFIRMED));
    EXPECT_EQ(WaitingText(), Lumora::GetTranslation(MailFeedbackUIImp::TEXT_SENT));
    auto* waiting = dynamic_cast<Lumora::WaitingUIImp*>(Lumora::PanelCenter::self->GetPanel(Lumora::PT_WAITING, false));
    ASSERT_NE(waiting, nullptr);
    Tap(waiting->m_pMessage_Button);
    // One second of frames lets the page finish closing after the OK. Only then does the lookup
    // return null.
    Frames(10);
    EXPECT_EQ(Lumora::PanelCenter::self->GetPanel(Lumora::PT_MAIL_FEEDBACK, false), nullptr)
        << "closed after confirming";
    EXPECT_EQ(Lumora::PanelCenter::self->GetPanel(Lumora::PT_OPTION, false), nullptr)
        << "no options page is made for the notice";
}

// Send tapped again while the message is under way sends nothing more: the
// service gets the message once and the player is thanked once.
TEST_P(ServicePages, FeedbackSendTappedAgainWhileSendingSendsOnce)
{
    MailFeedbackUIImp* page = OpenFeedback();
    ASSERT_NE(page, nullptr);
    page->m_pMessage_Box->SetTextA("the tiles are great");
    Tap(page->m_pSend_Button);
    ASSERT_EQ(page->GetHintState(), uint32_t(MailFeedbackUIImp::HINT_PENDING));
    Tap(page->m_pSend_Button);
    // The timer count shows at once that the second tap started no second confirmation; the hit
    // count below shows the same for the request.
    EXPECT_EQ(Lumora::TimerManager::self->GetTimerCount(), 1u) << "one confirmation awaited";
    LumoraFeedbackPost::WaitIdle();
    EXPECT_EQ(feedbackServer.Hits("/feedback"), 1);
    Frames(4);
    EXPECT_EQ(page->GetHintState(), uint32_t(MailFeedbackUIImp::HINT_CONFIRMED));
    EXPECT_EQ(WaitingText(), Lumora::GetTranslation(MailFeedbackUIImp::TEXT_SENT));
}

// The page's confirmation timer goes with it.
TEST_P(ServicePages, FeedbackClosedBeforeTheDelayShowsNoConfirmation)
{
    MailFeedbackUIImp* page = OpenFeedback();
    ASSERT_NE(page, nullptr);
    page->m_pMessage_Box->SetTextA("hello");
    Tap(page->m_pSend_Button);
    ASSERT_EQ(Lumora::TimerManager::self->GetTimerCount(), 1u);
    Lumora::PanelCenter::self->DelPanel(Lumora::PT_MAIL_FEEDBACK);
    NPGUIDesktop::sInstance->ProcGUIMsg();
    EXPECT_EQ(Lumora::TimerManager::self->GetTimerCount(), 0u);
    // Half a second is longer than the four frames after which the confirmation appears in the
    // sending test, so a timer that had outlived its page would have shown its notice by now.
    Frames(5);
    EXPECT_EQ(WaitingText(), "");
}

// A message that did not leave is never thanked for: the player is told,
// the message stays in the box, and after the box's OK it can go again.
TEST_P(ServicePages, FeedbackThatFailsIsToldAndTheMessageStays)
{
    // The signed-out case has to stay last: the login record it deletes is not stored again within
    // the loop, and the other cases need it to fail for their own reason.
    const struct
    {
        const char* name;
        int status;    // the endpoint's answer; 0: nobody listens there
        bool signedIn; // a stored login
    } cases[] = {
        {"refused by the service", 503, true},
        {"nobody listening", 0, true},
        {"nobody signed in", 200, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own server, so one can be shut down without touching the fixture's
        // server.
        auto server = std::make_unique<TestHttpServer>();
        server->Route("/feedback",
                      c.status == 200 ? TestHttpReply::Ok("") : TestHttpReply::Status(c.status, "Unavailable", ""));
        // The address is read while the server still exists. For status 0 the server is destroyed
        // right after, which leaves a well-formed address where nobody answers, and the reply
        // routed above is never served.
        DeploySettings::Set("platform.feedbackUrl", server->Url("/feedback"));
        if (c.status == 0)
            server.reset();
        if (!c.signedIn)
            LumoraAuthRecord::DeleteLoginRecord();
        MailFeedbackUIImp* page = OpenFeedback();
        ASSERT_NE(page, nullptr);
        // Send is enabled in all three cases, the signed-out one included: the failure only shows
        // after the tap.
        EXPECT_TRUE(page->m_pSend_Button->m_bEnable);
        page->m_pMessage_Box->SetTextA("the tiles are great");
        // The text is read back from the box and not taken from the literal, so the later
        // comparison uses the form in which the box itself holds it.
        const std::string typed = page->m_pMessage_Box->GetTextA();
        Tap(page->m_pSend_Button);
        LumoraFeedbackPost::WaitIdle();
        Frames(4);
        EXPECT_EQ(page->GetHintState(), uint32_t(MailFeedbackUIImp::HINT_FAILED));
        EXPECT_EQ(WaitingText(), Lumora::GetTranslation(MailFeedbackUIImp::TEXT_FAILED));
        // Without this check a missing translation would pass the comparison above, since an
        // absent notice also reads as an empty string.
        EXPECT_FALSE(WaitingText().empty());
        TapWaitingOk();
        EXPECT_NE(Lumora::PanelCenter::self->GetPanel(Lumora::PT_MAIL_FEEDBACK, false), nullptr) << "still open";
        // HINT_EMPTY doubles as the resting state. Here it doesn't mean the box is empty, as the
        // next line shows.
        EXPECT_EQ(page->GetHintState(), uint32_t(MailFeedbackUIImp::HINT_EMPTY)) << "ready to send again";
        EXPECT_EQ(page->m_pMessage_Box->GetTextA(), typed);
        // The page is removed so that the next case opens a new one, with no text or hint left
        // over.
        Lumora::PanelCenter::self->DelPanel(Lumora::PT_MAIL_FEEDBACK);
        NPGUIDesktop::sInstance->ProcGUIMsg();
    }
}

// A deployment without a feedback service: the page says so as it opens,
// Send is unavailable and sends nothing, and the web site still opens.
TEST_P(ServicePages, FeedbackWithoutAServiceSaysSoAndSendIsUnavailable)
{
    // The setting has to be cleared before the page opens, because the page tells the player about
    // the missing service while opening.
    DeploySettings::Set("platform.feedbackUrl", "");
    MailFeedbackUIImp* page = OpenFeedback();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetHintState(), uint32_t(MailFeedbackUIImp::HINT_NO_SERVICE));
    EXPECT_EQ(WaitingText(), Lumora::GetTranslation(MailFeedbackUIImp::TEXT_NO_SERVICE));
    EXPECT_FALSE(WaitingText().empty());
    EXPECT_FALSE(page->m_pSend_Button->m_bEnable);
    TapWaitingOk();
    EXPECT_EQ(WaitingText(), "");
    page->m_pMessage_Box->SetTextA("hello");
    // The button is disabled, so the handler is called directly. This shows that the handler
    // itself refuses to send and repeats the notice, whatever the state of the button.
    page->OnClickSendBtn();
    LumoraFeedbackPost::WaitIdle();
    Frames(4);
    EXPECT_EQ(page->GetHintState(), uint32_t(MailFeedbackUIImp::HINT_NO_SERVICE));
    EXPECT_EQ(WaitingText(), Lumora::GetTranslation(MailFeedbackUIImp::TEXT_NO_SERVICE));
    EXPECT_EQ(feedbackServer.Hits("/feedback"), 0);
    TapWaitingOk();
    Tap(page->m_pWebsite_Button);
    EXPECT_EQ(opened, std::vector<std::string>{"https://lumora.example.com"});
}

TEST_P(ServicePages, FeedbackLinksOpenTheConfiguredAddresses)
{
    MailFeedbackUIImp* page = OpenFeedback();
    ASSERT_NE(page, nullptr);
    Tap(page->m_pWebsite_Button);
    Tap(page->m_pForum_Button);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://lumora.example.com", "https://forum.lumora.example.com"}));
}

// The page's starry background twinkles on: each time the shown star's
// animation stops, another of the three takes its place.
TEST_P(ServicePages, FeedbackBackgroundStarsTakeTurns)
{
    MailFeedbackUIImp* page = OpenFeedback();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->m_pUIActive_Panel, nullptr);
    NPGUIPicture* stars[3] = {};
    for (int i = 0; i < 3; ++i) {
        // The pictures are named from 1 while the array counts from 0, so stars[0] is
        // Star1_Picture.
        stars[i] = dynamic_cast<NPGUIPicture*>(
            page->m_pUIActive_Panel->RecChildByName("Star" + std::to_string(i + 1) + "_Picture"));
        ASSERT_NE(stars[i], nullptr) << i;
    }
    // Collects the indices of the visible stars. The checks want exactly one, and the size is
    // asserted before element 0 is read, as an empty result has none.
    auto shown = [&] {
        std::vector<int> on;
        for (int i = 0; i < 3; ++i)
            if (stars[i]->m_bVisible)
                on.push_back(i);
        return on;
    };
    ASSERT_EQ(shown().size(), 1u);
    // Four changes make five showings among three stars, so at least one star has to come back.
    // The turns must go on after each star has had one.
    for (int step = 0; step < 4; ++step) {
        SCOPED_TRACE(step);
        const int before = shown()[0];
        // The event is made by hand as if the visible star's animation had just ended, so the test
        // needn't wait for a real animation.
        NPGUIEventArgs args(stars[before]);
        args.fireEvent = NPGUIEvent::Show;
        page->OnEventAnimStop(args);
        Frames(2);
        const std::vector<int> after = shown();
        ASSERT_EQ(after.size(), 1u);
        EXPECT_NE(after[0], before);
    }
}

TEST_P(ServicePages, HelpListsSevenEntriesAndTheArrowsFollowTheScroll)
{
    auto* page = Open<Lumora::QAUIImp>(Lumora::PT_QA);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->m_pQA_ScrollPanel, nullptr);
    // The entries by their numbers.
    std::vector<NPGUIControl*> entries(Lumora::QAUIImp::QA_RULES_NUM + 1, nullptr);
    // The entries are found by the number they display, not by their position among the children,
    // and children without a matching number are passed over. Slot 0 of the table stays unused, so
    // an entry's number is its index.
    for (size_t i = 0; i < page->m_pQA_ScrollPanel->GetChildCount(); ++i) {
        NPGUIControl* entry = page->m_pQA_ScrollPanel->GetChild(i);
        const std::string number = PageLabelText(dynamic_cast<NPGUILabel*>(entry->RecChildByName("Number_Label")));
        for (int n = 1; n <= Lumora::QAUIImp::QA_RULES_NUM; ++n)
            if (number == std::to_string(n)) {
                // A slot that is already filled means two entries show the same number. The loop
                // below catches the opposite case, a number that no entry shows.
                EXPECT_EQ(entries[size_t(n)], nullptr) << "one entry numbered " << n;
                entries[size_t(n)] = entry;
            }
    }
    for (int n = 1; n <= Lumora::QAUIImp::QA_RULES_NUM; ++n)
        ASSERT_NE(entries[size_t(n)], nullptr) << n;
    NPGUIControl* first = entries[1];
    NPGUIControl* second = entries[2];
    EXPECT_EQ(PageLabelText(dynamic_cast<NPGUILabel*>(first->RecChildByName("Number_Label"))), "1");
    EXPECT_EQ(PageLabelText(dynamic_cast<NPGUILabel*>(first->RecChildByName("Tittle_Label"))),
              Lumora::GetTranslation(239));
    EXPECT_EQ(PageLabelText(dynamic_cast<NPGUILabel*>(second->RecChildByName("A_Label"))), Lumora::GetTranslation(244));
    EXPECT_GE(second->GetRenderRealRTAbs().top, first->GetRenderRealRTAbs().bottom) << "entries do not overlap";

    // False starts the list at the top, where there is nothing above to scroll to, so only the
    // lower arrow shows.
    page->InitQAUI(false);
    Frames(2);
    EXPECT_FALSE(PageVisible(page->m_pArrow1_Picture));
    EXPECT_TRUE(PageVisible(page->m_pArrow2_Picture));
    const long max = page->m_pQA_ScrollPanel->GetVScrollMax();
    // A middle position needs a range above 1: with a maximum of 1, max / 2 is 0, which is the top
    // again.
    if (max > 1) {
        page->m_pQA_ScrollPanel->SetVScrollValue(max / 2);
        Frames(1);
        EXPECT_TRUE(PageVisible(page->m_pArrow1_Picture));
        EXPECT_TRUE(PageVisible(page->m_pArrow2_Picture));
        page->m_pQA_ScrollPanel->SetVScrollValue(max);
        Frames(1);
        EXPECT_TRUE(PageVisible(page->m_pArrow1_Picture));
        EXPECT_FALSE(PageVisible(page->m_pArrow2_Picture));
    }
}

// The nearby page's location failure box sends the player to the help,
// which opens at its end: the last entry is the one that answers for the
// location, and it is in view.
TEST_P(ServicePages, HelpFromTheLocationFailureShowsTheLocationAnswer)
{
    auto* page = Open<Lumora::QAUIImp>(Lumora::PT_QA);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->m_pQA_ScrollPanel, nullptr);
    page->InitQAUI(true);
    Frames(2);
    NPGUIControl* last = nullptr;
    for (size_t i = 0; i < page->m_pQA_ScrollPanel->GetChildCount(); ++i) {
        NPGUIControl* entry = page->m_pQA_ScrollPanel->GetChild(i);
        if (PageLabelText(dynamic_cast<NPGUILabel*>(entry->RecChildByName("Number_Label"))) ==
            std::to_string(Lumora::QAUIImp::QA_RULES_NUM))
            last = entry;
    }
    ASSERT_NE(last, nullptr);
    const std::string answer = PageLabelText(dynamic_cast<NPGUILabel*>(last->RecChildByName("A_Label")));
    // The search is for an English word, so this check relies on the tests running with the
    // English texts.
    EXPECT_NE(answer.find("location"), std::string::npos) << answer;
    const NPRect view = page->m_pQA_ScrollPanel->GetRenderRealRTAbs();
    const NPRect shown = last->GetRenderRealRTAbs();
    // Both rectangles are in absolute coordinates with y growing downwards, so the two checks
    // together require the whole entry to be in view, not just a part of it.
    EXPECT_GE(shown.top, view.top);
    EXPECT_LE(shown.bottom, view.bottom);
}

// The arrows are buttons too: below, the answers glide down by most of a
// view; above, back up; neither past the list's ends.
TEST_P(ServicePages, HelpArrowsScrollTheAnswers)
{
    auto* page = Open<Lumora::QAUIImp>(Lumora::PT_QA);
    ASSERT_NE(page, nullptr);
    // This test taps, so the page is brought to the front and shown first, and one second of
    // frames passes before the list is changed.
    page->BringToFront();
    page->Show(false);
    page->InitQAUI(false);
    Frames(10);
    NPGUIScrollPanel* list = page->m_pQA_ScrollPanel;
    // Answers as long as a real font lays them out: this fixture measures
    // no text, so a tall block stands in for them.
    NPGUIControl* tall = list->AddChild(NPGUIControlOwned(new NPGUIPanel()), true);
    tall->SetRenderRealY(0.0f);
    tall->SetRenderRealW(100.0f);
    tall->SetRenderRealH(2000.0f);
    // The list is marked for a new layout and given two frames, so that the maximum read next
    // already includes the tall block.
    list->Invalid();
    Frames(2);
    const long max = list->GetVScrollMax();
    ASSERT_GT(max, 1000) << "the answers are longer than the view";
    Tap(page->m_pArrow2_Picture);
    // The list glides instead of jumping, so two seconds pass before the value is read; an earlier
    // reading could catch it on the way.
    Frames(20);
    const long down = list->GetVScrollValue();
    // Most of a view, and the line at the view's bottom edge still in sight.
    const NPRect view = list->GetRenderRealRTAbs();
    // For a view 400 high, one tap must move the list by more than 200 and less than 400.
    EXPECT_GT(down, (view.bottom - view.top) / 2);
    EXPECT_LT(down, view.bottom - view.top);
    // Repeated taps must bring the list to exactly its maximum, and any made after it gets there
    // must not push it further. The loop below checks the same for the top.
    for (int i = 0; i < 10; ++i) {
        Tap(page->m_pArrow2_Picture);
        Frames(20);
    }
    EXPECT_EQ(list->GetVScrollValue(), max) << "at the end";
    EXPECT_FALSE(PageVisible(page->m_pArrow2_Picture));
    for (int i = 0; i < 10; ++i) {
        Tap(page->m_pArrow1_Picture);
        Frames(20);
    }
    EXPECT_EQ(list->GetVScrollValue(), 0) << "back at the top";
}

// Opened from the nearby page (back to the menu) the help starts at its
// end and, when it closes, takes the nearby page away with it; opened from
// the options page it starts at the top and leaves the nearby page alone.
TEST_P(ServicePages, HelpFromTheNearbyPageStartsAtTheEndAndLeadsBackToTheMenu)
{
    // The nearby page is open in both passes, so whether it is still there after the help closes
    // tells the two ways of opening apart.
    for (bool backToMenu : {true, false}) {
        SCOPED_TRACE(backToMenu);
        ASSERT_NE(Open<Lumora::LBSUIImp>(Lumora::PT_LBS), nullptr);
        auto* page = Open<Lumora::QAUIImp>(Lumora::PT_QA);
        ASSERT_NE(page, nullptr);
        page->BringToFront();
        page->Show(false);
        page->InitQAUI(backToMenu);
        Frames(10);
        EXPECT_EQ(page->IsBackToMenu(), backToMenu);
        const long max = page->m_pQA_ScrollPanel->GetVScrollMax();
        EXPECT_EQ(page->m_pQA_ScrollPanel->GetVScrollValue(), backToMenu ? max : 0);
        Tap(page->m_pCancel_Button);
        EXPECT_FALSE(page->m_pCancel_Button->m_bEnable) << "the tap reached the close button";
        // Two seconds of frames let the help finish closing, which is when the nearby page is
        // removed in the first pass.
        Frames(20);
        // No wrapper here: the nearby page's removal is what shows the road.
        EXPECT_EQ(Lumora::PanelCenter::self->GetPanel(Lumora::PT_LBS, false) == nullptr, backToMenu);
        // The second pass leaves the nearby page open, and either pass must hand a clean panel
        // centre to whatever opens next.
        Lumora::PanelCenter::self->DelAll();
        NPGUIDesktop::sInstance->ProcGUIMsg();
    }
}

TEST_P(ServicePages, ServerSelectionListsTheLoadedServers)
{
    Lumora::ServerListDB::Create();
    ASSERT_TRUE(Lumora::ServerListDB::self->LoadServerList());
    const std::vector<Lumora::ServerConfigData>& servers = Lumora::ServerListDB::self->GetServers();
    ASSERT_FALSE(servers.empty());
    auto* page = Open<Lumora::ServerSelectUIImp>(Lumora::PT_SERVER_SELECT);
    ASSERT_NE(page, nullptr);
    page->SetServers(nullptr, servers);
    // The page has a fixed set of buttons, so a longer list is cut to MAX_SERVERS. With two
    // servers loaded, buttons 0 and 1 show their names and the rest are hidden.
    const int shown = int(std::min<size_t>(servers.size(), Lumora::ServerSelectUIImp::MAX_SERVERS));
    EXPECT_EQ(page->GetServerCount(), shown);
    for (int i = 0; i < Lumora::ServerSelectUIImp::MAX_SERVERS; ++i) {
        EXPECT_EQ(PageVisible(page->m_pServer_Button[i]), i < shown) << i;
        if (i < shown)
            EXPECT_EQ(page->m_pServer_Button[i]->GetTextA(), servers[size_t(i)].name) << i;
    }
    EXPECT_EQ(page->GetSelectedServer(), 0);
    if (shown > 1) {
        Tap(page->m_pServer_Button[1]);
        EXPECT_EQ(page->GetSelectedServer(), 1);
    }
    page->SelectServer(shown); // beyond the count: nothing
    // The selection is what it was before the call: 1 if the second button could be tapped above,
    // otherwise the 0 the page started with.
    EXPECT_EQ(page->GetSelectedServer(), shown > 1 ? 1 : 0);
    Lumora::PanelCenter::self->DelPanel(Lumora::PT_SERVER_SELECT);
    Lumora::ServerListDB::Destroy();
}

// The selected server's button takes its pressed text colour; selecting
// another moves it there and gives the first its own colour back.
TEST_P(ServicePages, ServerSelectionMarksTheSelectedButton)
{
    // The servers are made up with names only, so this test needs no loaded server list.
    std::vector<Lumora::ServerConfigData> servers(3);
    for (size_t i = 0; i < servers.size(); ++i)
        servers[i].name = "server " + std::to_string(i);
    auto* page = Open<Lumora::ServerSelectUIImp>(Lumora::PT_SERVER_SELECT);
    ASSERT_NE(page, nullptr);
    NPGUIButton* first = page->m_pServer_Button[0];
    NPGUIButton* second = page->m_pServer_Button[2];
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Both colours are read before SetServers, which selects the first server at once and thereby
    // recolours this button. Read afterwards, its own colour would already be the pressed one.
    const NPColor own = first->GetTextBackDraw().normalColor;
    const NPColor pressed = first->GetTextDownDraw().normalColor;
    // With equal colours the checks below could not tell a selected button from an unselected one.
    ASSERT_FALSE(own == pressed) << "the layout draws a pressed button's text in another colour";
    page->SetServers(nullptr, servers);
    EXPECT_TRUE(first->GetTextBackDraw().normalColor == pressed);
    // The first button's colour is used for the other one too, which holds as long as the layout
    // gives both the same text colour.
    EXPECT_TRUE(second->GetTextBackDraw().normalColor == own);
    Tap(second);
    ASSERT_EQ(page->GetSelectedServer(), 2);
    EXPECT_TRUE(first->GetTextBackDraw().normalColor == own);
    EXPECT_TRUE(second->GetTextBackDraw().normalColor == second->GetTextDownDraw().normalColor);
    Lumora::PanelCenter::self->DelPanel(Lumora::PT_SERVER_SELECT);
}

// With no server listed nothing is selected, and start does nothing: the
// page stays, no server is chosen and the offline flag is kept.
TEST_P(ServicePages, ServerSelectionWithoutServersStartDoesNothing)
{
    Lumora::ServerListDB::Create();
    Lumora::PairlinkConfig::Create();
    // Start clears this flag when a server is selected, so it is set beforehand: if start acted
    // here, the flag would be lost.
    Lumora::PairlinkConfig::self->SetOffline(true);
    const std::vector<Lumora::ServerConfigData> none;
    auto* page = Open<Lumora::ServerSelectUIImp>(Lumora::PT_SERVER_SELECT);
    ASSERT_NE(page, nullptr);
    page->SetServers(nullptr, none);
    EXPECT_EQ(page->GetServerCount(), 0);
    EXPECT_EQ(page->GetSelectedServer(), -1);
    // The -1 that means no selection can be passed straight to GetServer, which answers with null.
    EXPECT_EQ(page->GetServer(-1), nullptr);
    Tap(page->m_pstart_Button);
    NPGUIDesktop::sInstance->ProcGUIMsg();
    EXPECT_EQ(Lumora::PanelCenter::self->GetPanel(Lumora::PT_SERVER_SELECT, false), page);
    EXPECT_EQ(Lumora::ServerListDB::self->GetSelectServerData(), nullptr);
    EXPECT_TRUE(Lumora::PairlinkConfig::self->IsOffline());
    Lumora::PanelCenter::self->DelPanel(Lumora::PT_SERVER_SELECT);
    Lumora::PairlinkConfig::Destroy();
    Lumora::ServerListDB::Destroy();
}

// Start hands the selected server to the server list and clears the
// offline flag, the first server (selected when the page opens) as well
// as a tapped one; offline sets it. Either way the page closes itself.
TEST_P(ServicePages, ServerSelectionStartAndOfflineCloseThePage)
{
    Lumora::ServerListDB::Create();
    ASSERT_TRUE(Lumora::ServerListDB::self->LoadServerList());
    Lumora::PairlinkConfig::Create();
    // This refers to the list held by the server list object, so it must not be used after
    // Destroy. The addresses compared at the end of each case rely on it as well.
    const std::vector<Lumora::ServerConfigData>& servers = Lumora::ServerListDB::self->GetServers();
    ASSERT_GT(servers.size(), 1u);
    struct Case
    {
        const char* name;
        bool offline;
        size_t chosen;
    };
    for (const Case& c : {Case{"start", false, 1}, Case{"start on the first", false, 0}, Case{"offline", true, 1}}) {
        SCOPED_TRACE(c.name);
        // Both outcomes are reset to something other than what a start case should leave: no
        // server chosen, and the offline flag at its opposite. For start the flag begins as true
        // and must end as false, so a value left from the previous case can't pass.
        Lumora::ServerListDB::self->SetSelectServerData(nullptr);
        Lumora::PairlinkConfig::self->SetOffline(!c.offline);
        auto* page = Open<Lumora::ServerSelectUIImp>(Lumora::PT_SERVER_SELECT);
        ASSERT_NE(page, nullptr);
        page->SetServers(nullptr, servers);
        const size_t chosen = c.chosen;
        // Server 0 is already selected when the list is set, so its case goes straight to start
        // without a tap.
        if (chosen != 0)
            Tap(page->m_pServer_Button[chosen]);
        Tap(c.offline ? page->m_poffline_Button : page->m_pstart_Button);
        NPGUIDesktop::sInstance->ProcGUIMsg();
        EXPECT_EQ(Lumora::PanelCenter::self->GetPanel(Lumora::PT_SERVER_SELECT, false), nullptr);
        EXPECT_EQ(Lumora::PairlinkConfig::self->IsOffline(), c.offline);
        // Compares addresses, not contents: start must hand over the very element of the list. The
        // offline case taps server 1 first, and still no server may be chosen.
        EXPECT_EQ(Lumora::ServerListDB::self->GetSelectServerData(), c.offline ? nullptr : &servers[chosen]);
    }
    Lumora::PairlinkConfig::Destroy();
    Lumora::ServerListDB::Destroy();
}

// The parameter names become test name suffixes, so each page test is listed once with Xml (false)
// and once with Binary (true).
INSTANTIATE_TEST_SUITE_P(Forms, ServicePages, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Binary" : "Xml"; });

TEST(FeedbackText, VersionInBracketsThenTheTrimmedMessage)
{
    EXPECT_EQ(MailFeedbackUIImp::FeedbackText("1.2.3.4", "  hello world \n"), "(1.2.3.4) hello world");
    EXPECT_EQ(MailFeedbackUIImp::FeedbackText("1.2.3.4", " \n\t "), "");
    EXPECT_EQ(MailFeedbackUIImp::FeedbackText("1.2.3.4", ""), "");
}

// Line breaks don't count against the limit: "012345678\n" has ten characters but uses nine, so
// 200 - 9 leaves 191.
TEST(FeedbackText, CharactersLeft)
{
    struct Case
    {
        const wchar_t* text;
        unsigned int left;
    };
    const Case cases[] = {{L"", 200}, {L"0123456789", 190}, {L"012345678\n", 191}, {L"\n", 200}};
    for (const Case& c : cases)
        EXPECT_EQ(MailFeedbackUIImp::CharactersLeft(c.text, 200), c.left);
    // The result is unsigned, so 200 - 250 would wrap round to a huge number; a text over the
    // limit has to give 0 instead.
    EXPECT_EQ(MailFeedbackUIImp::CharactersLeft(std::wstring(250, L'a'), 200), 0u);
}

} // namespace
