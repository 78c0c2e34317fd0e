#pragma once

#include <vector>

#include "FriendInvitationUIImp.h"
#include "PageWrapper.h"

namespace Lumora {

// The friend invitation page's entity component (page type 6), opened by
// the main menu's invitation list button. Its rows are the player's friends
// the game holds, none invited; inviting only marks a row.
class FriendInvitationUI : public PageWrapper<FriendInvitationUI, FriendInvitationUIImp, PT_FRIEND_INVITATION>
{
public:
    using FriendData = FriendInvitationData;
    static const Vezaz::RTTI sRTTI;

    // Fills the friends from the friend list (the player's own record and
    // the game's characters left out, by name) and hands them to the page.
    void InitFriendInvitationUI();
    void Back() { RemoveSelf(); }

    std::vector<FriendData>& GetFriends() { return m_Friends; }

private:
    std::vector<FriendData> m_Friends;
};

} // namespace Lumora
