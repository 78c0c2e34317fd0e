/*
 * Resolves the invitation page's list and cancel button by name, after the base handler has run.
 */
#include "FriendInvitationUIDesign.h"

#include "DesignMembers.h"
#include "NPGUIButton.h"
#include "NPGUIListBoxCol.h"

NP_IMPLEMENT_RTTI(FriendInvitationUIDesign, NPGUIWindow)

void FriendInvitationUIDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Lumora::DesignBinder binder(this);
    Members(binder);
}
