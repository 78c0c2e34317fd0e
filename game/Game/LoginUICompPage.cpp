/*
 * Passes each page call to the login component that is active at that moment. No pointer is kept
 * between calls, so a component that has gone is not called again through this class. With no
 * active component the actions do nothing and the queries answer false or null.
 */
#include "LoginUICompPage.h"

#include "LoginGUIImpl.h"
#include "LoginUIComp.h"

namespace Lumora {

// Asks for more than the calls below: they need only an active component, while this one must also
// have a page before LoginRoad::GetPage offers it.
bool LoginUICompPage::Exists()
{
    const LoginUIComp* component = LoginUIComp::GetActive();
    return component != nullptr && component->HasLoginPage();
}

bool LoginUICompPage::IsInSplash() const
{
    const LoginUIComp* component = LoginUIComp::GetActive();
    return component != nullptr && component->IsInSplash();
}

void LoginUICompPage::SetLoginFailed(int result, const char* text)
{
    if (LoginUIComp* component = LoginUIComp::GetActive())
        component->SetLoginFailed(result, text);
}

void LoginUICompPage::SetEnterGameFailed(int result)
{
    if (LoginUIComp* component = LoginUIComp::GetActive())
        component->SetEnterGameFailed(result);
}

NPGUIWindow* LoginUICompPage::GetPageWindow() const
{
    const LoginUIComp* component = LoginUIComp::GetActive();
    return component != nullptr ? component->GetLoginGUIImpl() : nullptr;
}

void LoginUICompPage::ShowLoading()
{
    if (LoginUIComp* component = LoginUIComp::GetActive())
        component->ShowLoading();
}

void LoginUICompPage::ShowInitLayout()
{
    if (LoginUIComp* component = LoginUIComp::GetActive())
        component->ShowInitLayout();
}

void LoginUICompPage::GotoSplash(bool afterLogin)
{
    if (LoginUIComp* component = LoginUIComp::GetActive())
        component->GotoSplash(afterLogin);
}

} // namespace Lumora
