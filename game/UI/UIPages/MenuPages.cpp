/*
 * Hands the page registry a creator function for each of five page types, so that asking for one
 * of these types gets a page with its own behaviour.
 */
#include "MenuPages.h"

#include "AboutUIImp.h"
#include "BoardUIImp.h"
#include "FlowUIImp.h"
#include "FriendInvitationUIImp.h"
#include "GMUIImp.h"
#include "PanelCenter.h"

namespace Lumora {

void InstallMenuPages(PanelCenter& registry)
{
    registry.SetCreator(PT_GM, &GMUIImp::CreateInstance);
    registry.SetCreator(PT_FLOW, &FlowUIImp::CreateInstance);
    registry.SetCreator(PT_ABOUT, &AboutUIImp::CreateInstance);
    registry.SetCreator(PT_BOARD, &BoardUIImp::CreateInstance);
    registry.SetCreator(PT_FRIEND_INVITATION, &FriendInvitationUIImp::CreateInstance);
}

} // namespace Lumora
