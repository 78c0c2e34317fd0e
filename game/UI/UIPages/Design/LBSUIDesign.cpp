/*
 * Fills the nearby-player list's control pointers after its children have loaded, and gives the
 * page center a factory, under PT_LBS, that returns a new window in an owning pointer.
 */
#include "LBSUIDesign.h"

#include "NPGUIButton.h"
#include "NPGUIControl.h"
#include "NPGUILabel.h"
#include "NPGUIListBoxCol.h"
#include "NPGUIPanel.h"
#include "NPGUITabPage.h"
#include "PanelCenter.h"
#include "DesignMembers.h"

NP_IMPLEMENT_RTTI(LBSUIDesign, NPGUIWindow)

NPGUIWindow* LBSUIDesign::CreateInstance()
{
    return Lumora::PanelCenter::LoadPage(Lumora::PT_LBS, &LBSUIDesign::Create);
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
