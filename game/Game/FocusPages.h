#pragma once

#include "InstalledPort.h"

namespace Lumora {

class QuietFocusPages;

// What the followed-players store asks of the pages that show the followed
// group: the main menu (type 3), the group editor (type 31) and the
// information page (type 23). A page that is not open ignores its
// operations.
class FocusPages : public InstalledPort<FocusPages, QuietFocusPages>
{
public:
    virtual ~FocusPages() = default;

    // Main menu page (type 3).
    virtual void ShowFocusGroupDismissTip() = 0;
    virtual void EnterFocusMode() = 0;
    virtual void EnterFocusEdit() = 0;
    // The followed list the view or the editor waits for did not come
    // (refused, failed, timed out or never sent): the waiting page goes and
    // the player is told, over the editor when it is open, else the menu.
    virtual void FocusListFailed() = 0;

    // Followed-group editor (type 31).
    virtual void GotoFocusRank() = 0;
    virtual void RefreshFocusEdit() = 0;
    // The editor's save was refused or failed.
    virtual void FocusEditSaveFailed() = 0;

    // Information page (type 23): the result of following one player.
    virtual void SetAddFocusGroupRes(bool success) = 0;
};

// With no pages installed every call does nothing.
class QuietFocusPages final : public FocusPages
{
public:
    void ShowFocusGroupDismissTip() override {}
    void EnterFocusMode() override {}
    void EnterFocusEdit() override {}
    void FocusListFailed() override {}
    void GotoFocusRank() override {}
    void RefreshFocusEdit() override {}
    void FocusEditSaveFailed() override {}
    void SetAddFocusGroupRes(bool) override {}
};

} // namespace Lumora
