#include "FocusEditUIDesign.h"

#include "DesignMembers.h"
#include "NPGUIButton.h"
#include "NPGUIControl.h"
#include "NPGUILabel.h"
#include "NPGUIListBoxCol.h"
#include "NPGUIPictureCondition.h"
#include "PanelCenter.h"

NP_IMPLEMENT_RTTI(FocusEditUIDesign, NPGUIWindow)

NPGUIWindow* FocusEditUIDesign::CreateInstance()
{
    return Lumora::PanelCenter::LoadPage(Lumora::PT_FOCUS_EDIT, &FocusEditUIDesign::Create);
}

NPOwned<NPGUIWindow> FocusEditUIDesign::Create()
{
    return NPOwned<NPGUIWindow>(new FocusEditUIDesign());
}

void FocusEditUIDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Lumora::DesignBinder binder(this);
    Members(binder);
}
