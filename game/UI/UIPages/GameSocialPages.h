#pragma once

#include "SocialPages.h"

namespace Lumora {

// The pages' answers to the stores: each operation finds its page in the
// registry without creating it (the waiting page excepted) and does nothing
// when the page is not open. Installed once with the game's pages.
class GameSocialPages : public SocialPages
{
public:
    bool IsPageOpen(int pageType) override;
    void OpenPage(int pageType) override;
    void ClosePage(int pageType) override;
    void SetPageVisible(int pageType, bool visible) override;
    void ShowGameBox(int pageType, bool openPage, const std::string& title, const std::string& text, void* userData,
                     BoxAnswer answer, BoxButtons buttons, const std::string& btn1 = std::string(),
                     const std::string& btn2 = std::string()) override;
    void ShowPurchaseFailedBox(int pageType, BoxAnswer answer) override;

    void CloseItemSelect() override;
    void ShowInviteError() override;

    void PreloadComboEffects() override;
    bool PreloadPage(int pageType) override;
    void PreloadEnded(LoginUIComp* loginPage) override;

    bool OpenTutorial() override;
    void TutorialToFront() override;
    void TutorialItemUnlock(int item) override;
    void TutorialSendCarrot(const NPVector2& position) override;
    void TutorialCarrotHint() override;
    void TutorialStealHeart(bool overInformation) override;

    void MainMenuToFront() override;
    void MainMenuEndlessToggleAnim() override;
    void MainMenuStartButtonAnim() override;
    bool MainMenuStartGameClick() override;

    void ShowWaitingPage() override;
    void HideWaitingPage() override;

    void ResponseSendPaperSuccess(const CSProto::SendMailRes& reply, const PaperRecordData* record) override;
    void ResponseSendPaperFailure() override;

    // The notice board over the main menu, through the screen loader.
    void EnterNoticeBoard() override;

    void EnterFocusMode() override;
    void EnterFocusEdit() override;
    void FocusListFailed() override;

    void GotoFocusRank() override;
    void RefreshFocusEdit() override;
    void FocusEditSaveFailed() override;

    // The one instance the game installs.
    static GameSocialPages& Instance();
};

} // namespace Lumora
