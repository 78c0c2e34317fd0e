#pragma once

#include "LoginRoadPage.h"

namespace Lumora {

// The login component of the login screen, while it shows its page, as the
// road's page: each call goes to the component that is active at the time.
class LoginUICompPage : public LoginRoadPage
{
public:
    // Whether an active component shows a page.
    static bool Exists();

    bool IsInSplash() const override;
    void SetLoginFailed(int result, const char* text) override;
    void SetEnterGameFailed(int result) override;
    void ShowLoading() override;
    void ShowInitLayout() override;
    void GotoSplash(bool afterLogin) override;
    NPGUIWindow* GetPageWindow() const override;
};

} // namespace Lumora
