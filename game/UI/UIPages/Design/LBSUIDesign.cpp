#include "LBSUIDesign.h"

#include "NPGUIButton.h"
#include "NPGUIControl.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "NPGUITabPage.h"
#include "NPGUIDesktop.h"
#include "DesignMembers.h"

NP_IMPLEMENT_RTTI(LBSUIDesign, NPGUIWindow)

NPGUIWindow* LBSUIDesign::CreateInstance()
{
    return NPGUIDesktop::sInstance != nullptr
               ? NPGUIDesktop::sInstance->AddWindowFromFile("Art/Pairlink/Layout/LBS.npLayout", &LBSUIDesign::Create)
               : nullptr;
}

NPOwned<NPGUIWindow> LBSUIDesign::Create()
{
    return NPOwned<NPGUIWindow>(new LBSUIDesign());
}

void LBSUIDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Lumora::DesignBinder binder(this);
    Members(binder);
}
