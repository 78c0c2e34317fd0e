#include "ShopUIDesign.h"

#include "NPGUIButton.h"
#include "NPGUIControl.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUITabPage.h"
#include "NPGUIDesktop.h"
#include "DesignMembers.h"

NP_IMPLEMENT_RTTI(ShopUIDesign, NPGUIWindow)

NPGUIWindow* ShopUIDesign::CreateInstance()
{
    return NPGUIDesktop::sInstance != nullptr
               ? NPGUIDesktop::sInstance->AddWindowFromFile("Art/Pairlink/Layout/Shop.npLayout", &ShopUIDesign::Create)
               : nullptr;
}

NPOwned<NPGUIWindow> ShopUIDesign::Create()
{
    return NPOwned<NPGUIWindow>(new ShopUIDesign());
}

void ShopUIDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Lumora::DesignBinder binder(this);
    Members(binder);

    // The heart list opens visible and the other payment panel hidden,
    // whatever the layout says; looked up by name, so the rule holds for the
    // list whatever class it binds as.
    if (NPGUIControl* heartList = RecChildByName("Heart_ListBoxCol"))
        heartList->SetVisible(true);
    if (m_pAndroidPay_Panel != nullptr)
        m_pAndroidPay_Panel->SetVisible(false);
}
