#include "TopTenUIDesign.h"

#include "NPGUIButton.h"
#include "NPGUIControl.h"
#include "NPGUIListBoxCol.h"
#include "NPGUIPanel.h"
#include "NPGUIPictureCondition.h"
#include "NPGUITabPage.h"
#include "PanelCenter.h"
#include "DesignMembers.h"

NP_IMPLEMENT_RTTI(TopTenUIDesign, NPGUIWindow)

NPGUIWindow* TopTenUIDesign::CreateInstance()
{
    return Lumora::PanelCenter::LoadPage(Lumora::PT_TOP_TEN, &TopTenUIDesign::Create);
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
