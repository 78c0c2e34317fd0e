/*
 * Binds the server selection window's controls after the base load; the array's first element
 * takes "Server1_Button" and its last "Server18_Button".
 */
#include "ServerSelectUIDesign.h"

#include "NPGUIButton.h"
#include "DesignMembers.h"

NP_IMPLEMENT_RTTI(ServerSelectUIDesign, NPGUIWindow)

void ServerSelectUIDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Lumora::DesignBinder binder(this);
    Members(binder);
}
