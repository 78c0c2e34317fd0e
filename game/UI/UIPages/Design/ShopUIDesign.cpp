#include "ShopUIDesign.h"

#include "NPGUIButton.h"
#include "NPGUIControl.h"
#include "NPGUILabel.h"
#include "NPGUIListBoxCol.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUITabPage.h"
#include "DesignMembers.h"

NP_IMPLEMENT_RTTI(ShopUIDesign, NPGUIWindow)

void ShopUIDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Lumora::DesignBinder binder(this);
    Members(binder);

    // The heart list opens visible and the other payment panel hidden,
    // whatever the layout says.
    if (m_pHeart_ListBoxCol != nullptr)
        m_pHeart_ListBoxCol->SetVisible(true);
    if (m_pAndroidPay_Panel != nullptr)
        m_pAndroidPay_Panel->SetVisible(false);
}
