#include "FriendInvitationUIDesign.h"

#include "DesignMembers.h"
#include "NPGUIButton.h"
#include "NPGUIListBoxCol.h"
#include "PanelCenter.h"

NP_IMPLEMENT_RTTI(FriendInvitationUIDesign, NPGUIWindow)

NPGUIWindow* FriendInvitationUIDesign::CreateInstance()
{
    return Lumora::PanelCenter::LoadPage(Lumora::PT_FRIEND_INVITATION, &FriendInvitationUIDesign::Create);
}

NPOwned<NPGUIWindow> FriendInvitationUIDesign::Create()
{
    return NPOwned<NPGUIWindow>(new FriendInvitationUIDesign());
}

void FriendInvitationUIDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Lumora::DesignBinder binder(this);
    Members(binder);
}
