#include "GMUIDesign.h"

#include "DesignMembers.h"
#include "NPGUIButton.h"
#include "NPGUIEditBox.h"
#include "NPGUILabel.h"
#include "PanelCenter.h"

NP_IMPLEMENT_RTTI(GMUIDesign, NPGUIWindow)

NPGUIWindow* GMUIDesign::CreateInstance()
{
    return Lumora::PanelCenter::LoadPage(Lumora::PT_GM, &GMUIDesign::Create);
}

NPOwned<NPGUIWindow> GMUIDesign::Create()
{
    return NPOwned<NPGUIWindow>(new GMUIDesign());
}

void GMUIDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Lumora::DesignBinder binder(this);
    Members(binder);
}
