#include "TopTenUIDesign.h"

#include "NPGUIButton.h"
#include "NPGUIControl.h"
#include "NPGUIPanel.h"
#include "NPGUIPictureCondition.h"
#include "NPGUITabPage.h"
#include "NPGUIDesktop.h"
#include "DesignMembers.h"

NP_IMPLEMENT_RTTI(TopTenUIDesign, NPGUIWindow)

NPGUIWindow* TopTenUIDesign::CreateInstance()
{
    return NPGUIDesktop::sInstance != nullptr ? NPGUIDesktop::sInstance->AddWindowFromFile(
                                                    "Art/Pairlink/Layout/medal.npLayout", &TopTenUIDesign::Create)
                                              : nullptr;
}

NPOwned<NPGUIWindow> TopTenUIDesign::Create()
{
    return NPOwned<NPGUIWindow>(new TopTenUIDesign());
}

void TopTenUIDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Lumora::DesignBinder binder(this);
    Members(binder);
}
