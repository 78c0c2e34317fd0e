#pragma once

#include <string>

namespace CSProto {
struct SendMailRes;
}

namespace Lumora {

struct PaperRecordData;

// What the social and mail stores, the notices, the achievements and the
// debug console ask of the pages: the waiting page, message boxes over the
// mail page, and the few page operations they drive. A page that is not
// open ignores its operations. The game installs the pages' answers once
// the pages exist; until then, and when nothing is installed, every call
// does nothing. Tests install a recording double.
class SocialPages
{
public:
    // Page types the stores name.
    enum PageType
    {
        PAGE_MAIN_MENU = 3,
        PAGE_WAITING = 15,
        PAGE_DEBUG_CONSOLE = 16,
        PAGE_TUTORIAL = 19,
        PAGE_MAIL = 22,
        PAGE_INFORMATION = 23,
        PAGE_NEARBY_INFORMATION = 27,
        PAGE_FOCUS_EDITOR = 31,
    };

    virtual ~SocialPages() = default;

    // Waiting page (type 15): created when needed, brought to the front
    // and shown; hidden when it exists.
    virtual void ShowWaitingPage() {}
    virtual void HideWaitingPage() {}

    // One-button box without a time-out on the page of that type.
    virtual void ShowMessageBox(int /*pageType*/, const std::string& /*title*/, const std::string& /*text*/) {}
    // A server result code in a one-button box on the page of that type.
    virtual void ShowErrorCode(int /*pageType*/, int /*code*/) {}

    // Nearby-player information page (type 27): the paper request's end;
    // the record is null when the server refused the paper.
    virtual void ResponseSendPaperSuccess(const CSProto::SendMailRes& /*reply*/, const PaperRecordData* /*record*/) {}
    virtual void ResponseSendPaperFailure() {}

    // Screen loader: the notice board over the main menu.
    virtual void EnterNoticeBoard() {}

    // Tutorial page (type 19): the achievement banner.
    virtual void AchieveShow() {}
    virtual void AchieveStop() {}

    // Main menu wrapper and page (type 3).
    virtual void RefreshPauseTime() {}
    virtual void ShowFocusGroupDismissTip() {}
    virtual void EnterFocusMode() {}
    virtual void EnterFocusEdit() {}
    // The followed list the view or the editor waits for did not come
    // (refused, failed, timed out or never sent): the waiting page goes and
    // the player is told, over the editor when it is open, else the menu.
    virtual void FocusListFailed() {}

    // Followed-group editor (type 31).
    virtual void GotoFocusRank() {}
    virtual void RefreshFocusEdit() {}
    // The editor's save was refused or failed.
    virtual void FocusEditSaveFailed() {}

    // Information page (type 23): the result of following one player.
    virtual void SetAddFocusGroupRes(bool /*success*/) {}

    // Debug console (type 16), created when it is not open: a reply text.
    virtual void ShowGMReply(const std::string& /*text*/) {}

    // The installed pages (never null: a quiet default when none is
    // installed). Install null to go back to the default; the caller keeps
    // ownership and uninstalls before destroying its object.
    static SocialPages& Get();
    static void Install(SocialPages* pages);
};

} // namespace Lumora
