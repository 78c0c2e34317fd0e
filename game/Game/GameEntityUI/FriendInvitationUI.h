#pragma once

#include <vector>

#include "FriendInvitationUIImp.h"
#include "PageWrapper.h"

namespace Lumora {

// The friend invitation page's entity component (page type 6). No screen
// opens it yet, and nothing fills its friends.
class FriendInvitationUI : public PageWrapper<FriendInvitationUI, FriendInvitationUIImp, PT_FRIEND_INVITATION>
{
public:
    using FriendData = FriendInvitationData;
    static const Vezaz::RTTI sRTTI;

    void Back() { RemoveSelf(); }

    std::vector<FriendData>& GetFriends() { return m_Friends; }

private:
    std::vector<FriendData> m_Friends;
};

} // namespace Lumora
