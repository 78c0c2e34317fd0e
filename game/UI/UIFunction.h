#pragma once

class NPGUIRemotePicture;
class NPGUIWindow;

namespace Lumora {

// Helpers the pages share: avatars into pictures and two standard alerts.
class UIFunction
{
public:
    // Puts the cached avatar of the user into the picture; leaves the
    // picture as it is while there is none. True in every case.
    static bool SetIcon(NPGUIRemotePicture* picture, const char* uin);
    // One-button boxes on the window: text 214 (not open to this account)
    // and 471 (no invitations left today).
    static void ShowWhiteListAlert(NPGUIWindow* parent);
    static void ShowInviteLimitAlert(NPGUIWindow* parent);
};

} // namespace Lumora
