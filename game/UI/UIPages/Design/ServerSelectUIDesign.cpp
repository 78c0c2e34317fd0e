#include "ServerSelectUIDesign.h"

#include "NPGUIButton.h"
#include "NPGUIDesktop.h"
#include "DesignMembers.h"

NP_IMPLEMENT_RTTI(ServerSelectUIDesign, NPGUIWindow)

NPGUIWindow* ServerSelectUIDesign::CreateInstance()
{
    return NPGUIDesktop::sInstance != nullptr
               ? NPGUIDesktop::sInstance->AddWindowFromFile("Art/Pairlink/Layout/server.npLayout",
                                                            &ServerSelectUIDesign::Create)
               : nullptr;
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
