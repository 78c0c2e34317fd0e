#include "LoginGUIDesign.h"

#include "LoginGUIImpl.h"
#include "NPGUIButton.h"
#include "NPGUIDesktop.h"
#include "NPGUIEditBox.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIProgressBar.h"
#include "NPGUIRemotePicture.h"
#include "NPGUIToggle.h"

NP_IMPLEMENT_RTTI(LoginGUIDesign, NPGUIWindow)

namespace {

// The pages' binding rule: the first control of the name in a pre-order
// walk, when it is of the member's class.
struct Binder
{
    NPGUIControl* root;

    template <class T>
    void Bind(T*& member, const char* name)
    {
        member = NPObjectRef::DynamicCast<T>(root->RecChildByName(name));
    }
};

} // namespace

NPGUIWindow* LoginGUIDesign::CreateInstance()
{
    if (NPGUIDesktop::sInstance == nullptr)
        return nullptr;
    return NPGUIDesktop::sInstance->AddWindowFromFile(LAYOUT_FILE, &LoginGUIDesign::Create);
}

NPOwned<NPGUIWindow> LoginGUIDesign::Create()
{
    return NPOwned<NPGUIWindow>(new Lumora::LoginGUIImpl());
}

void LoginGUIDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Binder binder{this};
    Members(binder);
}
