#pragma once

class NPGUIWindow;

namespace Lumora {

// What the login road asks of the login page while it exists: the page's
// own operations, by their names, so that the road does not depend on how
// the page is built. The login screen's component is the page
// (LoginUICompPage) while it shows one, the first login of a launch;
// without one, failures go to the login manager's retry rule.
class LoginRoadPage
{
public:
    virtual ~LoginRoadPage() = default;

    // False while the page still shows its logo.
    virtual bool IsInSplash() const = 0;
    // The login token was refused (server result and text; text may be null)
    // or its request failed (1, null).
    virtual void SetLoginFailed(int result, const char* text) = 0;
    virtual void SetEnterGameFailed(int result) = 0;
    // A platform login succeeded: the page waits for the game server.
    virtual void ShowLoading() = 0;
    // A platform login failed: the page returns to its platform choice.
    virtual void ShowInitLayout() = 0;
    // The game server accepted the login (afterLogin true) or the
    // after-login preloading ended (false).
    virtual void GotoSplash(bool afterLogin) = 0;
    // The window the page's message boxes open on; null when there is none
    // (the boxes then open on the waiting page).
    virtual NPGUIWindow* GetPageWindow() const { return nullptr; }
};

} // namespace Lumora
