/*
 * Stands in for six page ports at once and writes down what the stores ask of them. The
 * constructor registers the object with each port, the overrides append their texts to calls, and
 * Count and PageCalls read that list afterwards. The ports share the one list, so the order of
 * calls across different pages can be tested too. No override calls back into the game, so a box's
 * answer never comes by itself.
 */
#pragma once

#include <string>
#include <vector>

#include "ConsolePage.h"
#include "FocusPages.h"
#include "MailMessages.h"
#include "MenuPages.h"
#include "NearbyCardPage.h"
#include "PaperRecordData.h"
#include "SocialPages.h"
#include "TutorialPages.h"

// The pages the social stores call, as a recording double of every page
// port: each call that changes what the player sees, in order, as one text
// ("ShowGameBox 22 title|text", "SetAddFocusGroupRes 1"). The questions
// (whether a page is open, whether one could be made, the start button's
// click) are answered no and not recorded. Installed for its lifetime.
class RecordingSocialPages : public Lumora::SocialPages,
                             public Lumora::TutorialPages,
                             public Lumora::MenuPages,
                             public Lumora::FocusPages,
                             public Lumora::NearbyCardPage,
                             public Lumora::ConsolePage
{
public:
    // Each port is a separate base with its own Install, so the one object is registered six
    // times.
    RecordingSocialPages()
    {
        Lumora::SocialPages::Install(this);
        Lumora::TutorialPages::Install(this);
        Lumora::MenuPages::Install(this);
        Lumora::FocusPages::Install(this);
        Lumora::NearbyCardPage::Install(this);
        Lumora::ConsolePage::Install(this);
    }
    // Null goes in, not what was installed before, so two recorders should not overlap: the end of
    // one takes the ports from the other.
    ~RecordingSocialPages() override
    {
        Lumora::ConsolePage::Install(nullptr);
        Lumora::NearbyCardPage::Install(nullptr);
        Lumora::FocusPages::Install(nullptr);
        Lumora::MenuPages::Install(nullptr);
        Lumora::TutorialPages::Install(nullptr);
        Lumora::SocialPages::Install(nullptr);
    }
    // A copy would not be installed, yet its destructor would take the ports away from the
    // original.
    RecordingSocialPages(const RecordingSocialPages&) = delete;
    RecordingSocialPages& operator=(const RecordingSocialPages&) = delete;

    // Any page.
    bool IsPageOpen(int) override { return false; }
    void OpenPage(int page) override { calls.push_back("OpenPage " + std::to_string(page)); }
    void ClosePage(int page) override { calls.push_back("ClosePage " + std::to_string(page)); }
    void SetPageVisible(int page, bool visible) override
    {
        // Flags are written as 1 or 0: hiding page 7 gives "SetPageVisible 7 0".
        calls.push_back("SetPageVisible " + std::to_string(page) + (visible ? " 1" : " 0"));
    }
    void ShowGameBox(int page, bool, const std::string& title, const std::string& text, void*, BoxAnswer, BoxButtons,
                     const std::string&, const std::string&) override
    {
        // Only page, title and text are kept. The flag, the buttons and the other strings are
        // dropped, so a test can't tell boxes apart by them, and the answer callback is never
        // called.
        calls.push_back("ShowGameBox " + std::to_string(page) + " " + title + "|" + text);
    }
    void ShowPurchaseFailedBox(int page, BoxAnswer) override
    {
        calls.push_back("ShowPurchaseFailedBox " + std::to_string(page));
    }
    void CloseItemSelect() override { calls.push_back("CloseItemSelect"); }
    void PreloadComboEffects() override { calls.push_back("PreloadComboEffects"); }
    bool PreloadPage(int) override { return false; }
    void PreloadEnded(Lumora::LoginUIComp*) override { calls.push_back("PreloadEnded"); }
    void ShowWaitingPage() override { calls.push_back("ShowWaitingPage"); }
    void HideWaitingPage() override { calls.push_back("HideWaitingPage"); }

    // Tutorial page.
    void AchieveShow() override { calls.push_back("AchieveShow"); }
    void AchieveStop() override { calls.push_back("AchieveStop"); }
    bool OpenTutorial() override { return false; }
    void TutorialToFront() override { calls.push_back("TutorialToFront"); }
    void TutorialItemUnlock(int item) override { calls.push_back("TutorialItemUnlock " + std::to_string(item)); }
    // The vector is dropped: the record shows that the call came, not with what value.
    void TutorialSendCarrot(const NPVector2&) override { calls.push_back("TutorialSendCarrot"); }
    void TutorialCarrotHint() override { calls.push_back("TutorialCarrotHint"); }
    void TutorialStealHeart(bool overInformation) override
    {
        // The std::string wrapper is needed because two plain character pointers can't be joined
        // with +.
        calls.push_back(std::string("TutorialStealHeart ") + (overInformation ? "1" : "0"));
    }

    // Main menu and top ten.
    void MainMenuToFront() override { calls.push_back("MainMenuToFront"); }
    void MainMenuEndlessToggleAnim() override { calls.push_back("MainMenuEndlessToggleAnim"); }
    void MainMenuStartButtonAnim() override { calls.push_back("MainMenuStartButtonAnim"); }
    bool MainMenuStartGameClick() override { return false; }
    void MainMenuInviteReward(int first, int second, int third) override
    {
        // The numbers follow in argument order: 1, 0 and 3 give "MainMenuInviteReward 1 0 3".
        calls.push_back("MainMenuInviteReward " + std::to_string(first) + " " + std::to_string(second) + " " +
                        std::to_string(third));
    }
    void RefreshPauseTime() override { calls.push_back("RefreshPauseTime"); }
    void ShowInviteError() override { calls.push_back("ShowInviteError"); }

    // Followed group.
    void ShowFocusGroupDismissTip() override { calls.push_back("ShowFocusGroupDismissTip"); }
    void EnterFocusMode() override { calls.push_back("EnterFocusMode"); }
    void EnterFocusEdit() override { calls.push_back("EnterFocusEdit"); }
    void FocusListFailed() override { calls.push_back("FocusListFailed"); }
    void GotoFocusRank() override { calls.push_back("GotoFocusRank"); }
    void RefreshFocusEdit() override { calls.push_back("RefreshFocusEdit"); }
    void FocusEditSaveFailed() override { calls.push_back("FocusEditSaveFailed"); }
    void SetAddFocusGroupRes(bool success) override
    {
        calls.push_back(std::string("SetAddFocusGroupRes ") + (success ? "1" : "0"));
    }

    // Nearby card.
    void ResponseSendPaperSuccess(const CSProto::SendMailRes& reply, const Lumora::PaperRecordData* record) override
    {
        calls.push_back("ResponseSendPaperSuccess " + std::to_string(reply.nResult) + (record ? " record" : " null"));
        // Holds the latest record only; a later call without one sets it back to null.
        paperRecord = record;
    }
    void ResponseSendPaperFailure() override { calls.push_back("ResponseSendPaperFailure"); }

    // Debug console.
    void ShowGMReply(const std::string& text) override { calls.push_back("ShowGMReply " + text); }

    // How many recorded calls are exactly this text.
    int Count(const std::string& call) const
    {
        int count = 0;
        // Each comparison adds 0 or 1. Arguments are part of the text, so "OpenPage" alone does
        // not count "OpenPage 3".
        for (const std::string& seen : calls)
            count += seen == call;
        return count;
    }
    // The calls other than the waiting page's.
    std::vector<std::string> PageCalls() const
    {
        // Order is kept: ShowWaitingPage, OpenPage 3, HideWaitingPage comes out as just OpenPage
        // 3.
        std::vector<std::string> out;
        for (const std::string& call : calls)
            if (call != "ShowWaitingPage" && call != "HideWaitingPage")
                out.push_back(call);
        return out;
    }

    // Nothing in the class empties it, so a test that checks step by step has to clear it itself.
    std::vector<std::string> calls;
    // Not owned: it points at the caller's record and may be read only while that record lives.
    const Lumora::PaperRecordData* paperRecord = nullptr;
};
