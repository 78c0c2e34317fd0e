#pragma once

#include <string>

#include "InstalledPort.h"

class NPVector2;

namespace CSProto {
struct SendMailRes;
}

namespace Lumora {

class LoginUIComp;
struct PaperRecordData;

// What the social and mail stores, the notices, the achievements and the
// debug console ask of the pages: the waiting page, message boxes over the
// mail page, and the few page operations they drive. A page that is not
// open ignores its operations. The game installs the pages' answers once
// the pages exist; until then, and when nothing is installed, every call
// does nothing. Tests install a recording double.
class SocialPages : public InstalledPort<SocialPages, SocialPages>
{
public:
    // Page types the stores name.
    enum PageType
    {
        PAGE_NONE = 0, // no page: a box goes on the waiting page
        PAGE_MAIN_MENU = 3,
        PAGE_SHOP = 8,
        PAGE_ITEM_SELECT = 9,
        PAGE_WAITING = 15,
        PAGE_DEBUG_CONSOLE = 16,
        PAGE_TUTORIAL = 19,
        PAGE_MAIL = 22,
        PAGE_INFORMATION = 23,
        PAGE_NEARBY_INFORMATION = 27,
        PAGE_FOCUS_EDITOR = 31,
    };

    // Button rows of a store's box, and the answer of its first button.
    enum BoxButtons
    {
        BOX_ONE_BUTTON = 1,
        BOX_TWO_BUTTONS = 2,
    };
    static constexpr int BOX_CONFIRM = 0;
    // A box's answer: the store's user data, the button's answer, the box.
    using BoxAnswer = void (*)(void* userData, int result, void* owner);

    virtual ~SocialPages() = default;

    // The registry's pages by type: whether one is open; opened (created
    // when missing); closed; made visible (created when missing) or
    // hidden (when it exists).
    virtual bool IsPageOpen(int /*pageType*/) { return false; }
    virtual void OpenPage(int /*pageType*/) {}
    virtual void ClosePage(int /*pageType*/) {}
    virtual void SetPageVisible(int /*pageType*/, bool /*visible*/) {}

    // The game's own box, with no time-out and no closing by tap, over the
    // page of that type (opened first when openPage is set), or on the
    // waiting page when that page is not open or is PAGE_NONE. Empty
    // captions leave their slot's standard button.
    virtual void ShowGameBox(int /*pageType*/, bool /*openPage*/, const std::string& /*title*/,
                             const std::string& /*text*/, void* /*userData*/, BoxAnswer /*answer*/,
                             BoxButtons /*buttons*/, const std::string& /*btn1*/ = std::string(),
                             const std::string& /*btn2*/ = std::string())
    {}
    // The store's own box for a purchase the server would not confirm after
    // the retries, over the page of that type.
    virtual void ShowPurchaseFailedBox(int /*pageType*/, BoxAnswer /*answer*/) {}

    // Item selection page: it goes with the entity that wraps it.
    virtual void CloseItemSelect() {}
    // Top ten page: the invitation could not be shared.
    virtual void ShowInviteError() {}

    // Preloading while the login screen is up: the combo effects' pool; a
    // page of that type built, drawn once hidden and left for closing
    // (false when it could not be made); the login page told that
    // preloading has ended.
    virtual void PreloadComboEffects() {}
    virtual bool PreloadPage(int /*pageType*/) { return false; }
    virtual void PreloadEnded(LoginUIComp* /*loginPage*/) {}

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
    // The tutorial page opened (made when missing): false when it cannot be.
    // The steps below act on it when it is open.
    virtual bool OpenTutorial() { return false; }
    // Brought to the front with every step hidden.
    virtual void TutorialToFront() {}
    virtual void TutorialItemUnlock(int /*item*/) {}
    virtual void TutorialSendCarrot(const NPVector2& /*position*/) {}
    virtual void TutorialCarrotHint() {}
    // The steal-heart step over the main menu, or over the information page.
    virtual void TutorialStealHeart(bool /*overInformation*/) {}

    // Main menu page (type 3), when it is open: brought to the front; the
    // endless toggle's and the start button's tutorial animations; the start
    // button's click (false when it started nothing).
    virtual void MainMenuToFront() {}
    virtual void MainMenuEndlessToggleAnim() {}
    virtual void MainMenuStartButtonAnim() {}
    virtual bool MainMenuStartGameClick() { return false; }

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
};

} // namespace Lumora
