#pragma once

#include "FocusPages.h"

namespace Lumora {

// The answers of the pages that show the followed group: the main menu, the
// group editor and the information page, each found in the registry; a
// page that is not open ignores its operations.
class GameFocusPages final : public FocusPages
{
public:
    void ShowFocusGroupDismissTip() override;
    void EnterFocusMode() override;
    void EnterFocusEdit() override;
    void FocusListFailed() override;

    void GotoFocusRank() override;
    void RefreshFocusEdit() override;
    void FocusEditSaveFailed() override;

    void SetAddFocusGroupRes(bool success) override;
};

} // namespace Lumora
