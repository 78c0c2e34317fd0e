#pragma once

#include <string>
#include <vector>

#include "ConsolePage.h"
#include "FocusPages.h"
#include "MailMessages.h"
#include "MenuPages.h"
#include "NearbyPages.h"
#include "PaperRecordData.h"
#include "SocialPages.h"
#include "TutorialPages.h"

// The pages the social stores call, as a recording double of every page
// port: every call in order as one text ("ShowErrorCode 22 26",
// "ShowMessageBox 22 title|text"). Installed for its lifetime.
class RecordingSocialPages : public Lumora::SocialPages,
                             public Lumora::TutorialPages,
                             public Lumora::MenuPages,
                             public Lumora::FocusPages,
                             public Lumora::NearbyPages,
                             public Lumora::ConsolePage
{
public:
    RecordingSocialPages()
    {
        Lumora::SocialPages::Install(this);
        Lumora::TutorialPages::Install(this);
        Lumora::MenuPages::Install(this);
        Lumora::FocusPages::Install(this);
        Lumora::NearbyPages::Install(this);
        Lumora::ConsolePage::Install(this);
    }
    ~RecordingSocialPages() override
    {
        Lumora::ConsolePage::Install(nullptr);
        Lumora::NearbyPages::Install(nullptr);
        Lumora::FocusPages::Install(nullptr);
        Lumora::MenuPages::Install(nullptr);
        Lumora::TutorialPages::Install(nullptr);
        Lumora::SocialPages::Install(nullptr);
    }
    RecordingSocialPages(const RecordingSocialPages&) = delete;
    RecordingSocialPages& operator=(const RecordingSocialPages&) = delete;

    void ShowWaitingPage() override { calls.push_back("ShowWaitingPage"); }
    void HideWaitingPage() override { calls.push_back("HideWaitingPage"); }
    void ShowMessageBox(int page, const std::string& title, const std::string& text) override
    {
        calls.push_back("ShowMessageBox " + std::to_string(page) + " " + title + "|" + text);
    }
    void ShowErrorCode(int page, int code) override
    {
        calls.push_back("ShowErrorCode " + std::to_string(page) + " " + std::to_string(code));
    }
    void ResponseSendPaperSuccess(const CSProto::SendMailRes& reply, const Lumora::PaperRecordData* record) override
    {
        calls.push_back("ResponseSendPaperSuccess " + std::to_string(reply.nResult) + (record ? " record" : " null"));
        paperRecord = record;
    }
    void ResponseSendPaperFailure() override { calls.push_back("ResponseSendPaperFailure"); }
    void AchieveShow() override { calls.push_back("AchieveShow"); }
    void AchieveStop() override { calls.push_back("AchieveStop"); }
    void RefreshPauseTime() override { calls.push_back("RefreshPauseTime"); }
    void ShowFocusGroupDismissTip() override { calls.push_back("ShowFocusGroupDismissTip"); }
    void EnterFocusMode() override { calls.push_back("EnterFocusMode"); }
    void EnterFocusEdit() override { calls.push_back("EnterFocusEdit"); }
    void GotoFocusRank() override { calls.push_back("GotoFocusRank"); }
    void RefreshFocusEdit() override { calls.push_back("RefreshFocusEdit"); }
    void FocusEditSaveFailed() override { calls.push_back("FocusEditSaveFailed"); }
    void FocusListFailed() override { calls.push_back("FocusListFailed"); }
    void SetAddFocusGroupRes(bool success) override
    {
        calls.push_back(std::string("SetAddFocusGroupRes ") + (success ? "1" : "0"));
    }
    void ShowGMReply(const std::string& text) override { calls.push_back("ShowGMReply " + text); }

    // How many recorded calls are exactly this text.
    int Count(const std::string& call) const
    {
        int count = 0;
        for (const std::string& seen : calls)
            count += seen == call;
        return count;
    }
    // The calls other than the waiting page's.
    std::vector<std::string> PageCalls() const
    {
        std::vector<std::string> out;
        for (const std::string& call : calls)
            if (call != "ShowWaitingPage" && call != "HideWaitingPage")
                out.push_back(call);
        return out;
    }

    std::vector<std::string> calls;
    const Lumora::PaperRecordData* paperRecord = nullptr;
};
