#include "ServerSelectUIDesign.h"

#include "NPGUIButton.h"
#include "PanelCenter.h"
#include "DesignMembers.h"

NP_IMPLEMENT_RTTI(ServerSelectUIDesign, NPGUIWindow)

NPGUIWindow* ServerSelectUIDesign::CreateInstance()
{
    return Lumora::PanelCenter::LoadPage(Lumora::PT_SERVER_SELECT, &ServerSelectUIDesign::Create);
}

NPOwned<NPGUIWindow> ServerSelectUIDesign::Create()
{
    return NPOwned<NPGUIWindow>(new ServerSelectUIDesign());
}

void ServerSelectUIDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Lumora::DesignBinder binder(this);
    Members(binder);
}
