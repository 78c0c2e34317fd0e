#pragma once

#include "SocialPages.h"

namespace Lumora {

// The pages' answers to the stores: each operation finds its page in the
// registry without creating it (the waiting page excepted) and does nothing
// when the page is not open. Installed once with the game's pages.
class GameSocialPages : public SocialPages
{
public:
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
