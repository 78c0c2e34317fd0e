#pragma once

#include "InstalledPort.h"

namespace Lumora {

// What the followed-players store asks of the pages that show the followed
// group: the main menu (type 3), the group editor (type 31) and the
// information page (type 23). A page that is not open ignores its
// operations.
class FocusPages : public InstalledPort<FocusPages, FocusPages>
{
public:
    virtual ~FocusPages() = default;

    // Main menu page (type 3).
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
};

} // namespace Lumora
