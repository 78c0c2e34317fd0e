#pragma once

class NPGUIWindow;

namespace Lumora {

// Whether the share buttons (invitations, score pictures) may share: the
// server's player flags open sharing to an account or not. A share button
// tapped while sharing is closed is told so once in the player's session
// (text 214); from then on every share button shows as unavailable
// (disabled) instead of saying it again.
class ShareGate
{
public:
    // False when sharing is open. Otherwise true, with the alert on the
    // window the first time.
    static bool RefuseIfClosed(NPGUIWindow* parent);
    // True once the player was told that sharing is closed: share buttons
    // show as unavailable.
    static bool ButtonsUnavailable();
};

} // namespace Lumora
