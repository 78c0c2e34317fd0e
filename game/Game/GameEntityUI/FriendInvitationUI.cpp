#include "FriendInvitationUI.h"

#include <algorithm>

#include "FriendListData.h"

namespace Lumora {

const Vezaz::RTTI FriendInvitationUI::sRTTI("FriendInvitationUI", &Vezaz::GUIComponent::sRTTI);

void FriendInvitationUI::InitFriendInvitationUI()
{
    m_Friends.clear();
    if (FriendListData::self != nullptr)
        for (const FriendListData::FriendInfo* info : FriendListData::self->GetFriendList())
            if (!info->isSelf && !info->isNPC)
                m_Friends.push_back(FriendData{false, info->base.name});
    std::stable_sort(m_Friends.begin(), m_Friends.end(),
                     [](const FriendData& a, const FriendData& b) { return a.name < b.name; });
    // The page keeps pointers into the vector: it is not touched again while
    // the page is up.
    if (m_pPage != nullptr)
        m_pPage->SetFriends(&m_Friends);
}

} // namespace Lumora
