#include "LBSPaperUIDesign.h"

#include "NPGUIButton.h"
#include "NPGUIControl.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "NPGUIDesktop.h"
#include "DesignMembers.h"

NP_IMPLEMENT_RTTI(LBSPaperUIDesign, NPGUIWindow)

NPGUIWindow* LBSPaperUIDesign::CreateInstance()
{
    return NPGUIDesktop::sInstance != nullptr ? NPGUIDesktop::sInstance->AddWindowFromFile(
                                                    "Art/Pairlink/Layout/Paper.npLayout", &LBSPaperUIDesign::Create)
                                              : nullptr;
}

NPOwned<NPGUIWindow> LBSPaperUIDesign::Create()
{
    return NPOwned<NPGUIWindow>(new LBSPaperUIDesign());
}

void LBSPaperUIDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Lumora::DesignBinder binder(this);
    Members(binder);
}
