#include "LBSPaperUIDesign.h"

#include "NPGUIButton.h"
#include "NPGUIControl.h"
#include "NPGUILabel.h"
#include "NPGUIListBoxCol.h"
#include "NPGUIPanel.h"
#include "PanelCenter.h"
#include "DesignMembers.h"

NP_IMPLEMENT_RTTI(LBSPaperUIDesign, NPGUIWindow)

NPGUIWindow* LBSPaperUIDesign::CreateInstance()
{
    return Lumora::PanelCenter::LoadPage(Lumora::PT_LBS_PAPER, &LBSPaperUIDesign::Create);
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
