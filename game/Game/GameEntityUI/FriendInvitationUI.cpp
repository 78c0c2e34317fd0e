#include "FriendInvitationUI.h"

namespace Lumora {

const Vezaz::RTTI FriendInvitationUI::sRTTI("FriendInvitationUI", &Vezaz::GUIComponent::sRTTI);

} // namespace Lumora
