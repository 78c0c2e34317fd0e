/*
 * Holds one ranking row's link to its data and to the list item drawing it, and runs its two heart
 * requests: giving a heart to a friend and switching the player's own hearts on or off. Replies
 * change the row's data and then post a row-changed event with that data. Each request leaves a
 * sequence number that its handlers must match, and 0 means none is waiting. The handlers are
 * bound to this object's address, so moving or destroying a row withdraws its requests. Drawing
 * goes through BoundVisual, which yields nothing while the row has no list item.
 */
#include "RankItem.h"

#include <cstring>

#include "CSReplySlot.h"
#include "Event.h"
#include "EventDefs.h"
#include "FriendListData.h"
#include "GameEvents.h"
#include "GUIManager.h"
#include "GameSocketService.h"
#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUIListBoxBase.h"
#include "NPMemberSlot2.h"
#include "PlayerData.h"
#include "RankItemVisual.h"
#include "UIFunction.h"
#include "NPGUIRemotePicture.h"

namespace Lumora {

RankItem::RankItem(RankItem&& other) noexcept
    : m_pRankData(other.m_pRankData), m_pListBox(other.m_pListBox), m_nIndex(other.m_nIndex),
      m_nSendHeartSeq(other.m_nSendHeartSeq), m_nSelfHeartSeq(other.m_nSelfHeartSeq)
{
    // The requests' slots are bound to the old address: withdrawn.
    other.m_nSendHeartSeq = 0;
    other.m_nSelfHeartSeq = 0;
    // The numbers were copied above so that this call can withdraw the requests; the source's were
    // zeroed so that its destructor does not withdraw them again. The new row starts with none in
    // flight.
    DropRequests();
}

RankItem& RankItem::operator=(RankItem&& other) noexcept
{
    if (this != &other) {
        // First the requests of the row being overwritten, whose numbers the lines below would
        // lose.
        DropRequests();
        m_pRankData = other.m_pRankData;
        m_pListBox = other.m_pListBox;
        m_nIndex = other.m_nIndex;
        m_nSendHeartSeq = other.m_nSendHeartSeq;
        m_nSelfHeartSeq = other.m_nSelfHeartSeq;
        other.m_nSendHeartSeq = 0;
        other.m_nSelfHeartSeq = 0;
        // Then the ones taken over, whose slots still point at the other row.
        DropRequests();
    }
    return *this;
}

RankItem::~RankItem()
{
    DropRequests();
}

void RankItem::DropRequests()
{
    GameSocketService* service = GameSocketService::GetExisting();
    if (service != nullptr) {
        if (m_nSendHeartSeq != 0)
            service->RemoveRequest(m_nSendHeartSeq);
        if (m_nSelfHeartSeq != 0)
            service->RemoveRequest(m_nSelfHeartSeq);
    }
    m_nSendHeartSeq = 0;
    m_nSelfHeartSeq = 0;
}

// The item at the row's index may by now show another row, so it counts only if it points back to
// this one.
RankItemVisual* RankItem::BoundVisual() const
{
    if (m_pListBox == nullptr || m_nIndex < 0)
        return nullptr;
    NPGUIListBoxAdvItem* item = m_pListBox->GetItem(uint32_t(m_nIndex));
    RankItemVisual* visual = NPObjectRef::DynamicCast<RankItemVisual>(item);
    return visual != nullptr && visual->GetRankItem() == this ? visual : nullptr;
}

void RankItem::Redraw()
{
    if (RankItemVisual* visual = BoundVisual())
        visual->InitVisual(this);
}

// Refreshes the time text only; the remaining time itself is not counted down here.
void RankItem::Update(float)
{
    if (m_pRankData != nullptr && m_pRankData->IsCoolingFriend())
        ShowHeartTime();
}

void RankItem::ShowHeartTime()
{
    RankItemVisual* visual = BoundVisual();
    if (visual == nullptr || m_pRankData == nullptr)
        return;
    if (visual->m_pHeartsendover_Button != nullptr)
        visual->m_pHeartsendover_Button->SetVisible(true);
    if (NPGUILabel* label = visual->m_pHearttime_Label) {
        label->SetVisible(true);
        // The text holds whole seconds, so frames within the same second leave the label
        // untouched.
        const std::string text = RankItemVisual::HeartTimeText(m_pRankData->heartTime);
        if (label->GetTextA() != text)
            label->SetTextA(text);
    }
}

// Takes over only the heart state, and only for the same player. If data is the row's own record
// the copies change nothing and the call is just a redraw.
void RankItem::SyncItem(const RankData* data)
{
    if (data == nullptr || m_pRankData == nullptr || data->playerId != m_pRankData->playerId)
        return;
    m_pRankData->canSendHeart = data->canSendHeart;
    m_pRankData->heartTime = data->heartTime;
    Redraw();
}

void RankItem::ShowPlayerIcon(const std::string& playerId)
{
    RankItemVisual* visual = BoundVisual();
    if (visual == nullptr || m_pRankData == nullptr || m_pRankData->playerId != playerId)
        return;
    // Stays null for rows that are neither friend nor self, which show no player picture.
    NPGUIRemotePicture* icon = nullptr;
    if (m_pRankData->type == SplashUI::ROW_FRIEND)
        icon = visual->m_pIcon_Friend_RemotePicture;
    else if (m_pRankData->type == SplashUI::ROW_SELF)
        icon = visual->m_pIcon_Self_RemotePicture;
    if (icon == nullptr)
        return;
    icon->SetVisible(true);
    UIFunction::SetIcon(icon, playerId.c_str());
}

void RankItem::SendRowChanged()
{
    if (Vezaz::GUIManager::self == nullptr || m_pRankData == nullptr)
        return;
    Vezaz::Event event(Vezaz::EVENT_CATEGORY_PAGE, Lumora::EVENT_ROW_CHANGED, m_pRankData);
    Vezaz::GUIManager::self->OnEvent(&event);
}

void RankItem::RequestSendHeart(uint32_t kind)
{
    GameSocketService* service = GameSocketService::GetInstance();
    if (service == nullptr || m_pRankData == nullptr)
        return;
    CSProto::GiveHeartReq request;
    std::memset(&request, 0, sizeof(request));
    // Copies at most one byte less than the field, so the zeroed last byte still ends a long id.
    std::strncpy(request.szPlayerID, m_pRankData->playerId.c_str(), sizeof(request.szPlayerID) - 1);
    request.dwValue = kind;
    m_nSendHeartSeq = service->SendCrsMsg(
        CMD_GIVE_HEART, reinterpret_cast<unsigned char*>(&request), int(sizeof(request)),
        CSProto::MakeReplySlot(this, &RankItem::HandleSendHeartSucess),
        std::make_unique<NPMemberSlot2<RankItem, int, unsigned int>>(this, &RankItem::HandleSendHeartFailure));
}

void RankItem::HandleSendHeartSucess(const CSProto::GiveHeartRes& reply, unsigned int sequenceId)
{
    if (sequenceId != m_nSendHeartSeq || m_pRankData == nullptr)
        return;
    m_nSendHeartSeq = 0;
    const int result = reply.wValue1;
    if (result == RESULT_SENT || result == RESULT_COOLING || result == RESULT_REFUSED) {
        // A cooling friend still accepts hearts, only later, so 0 and 13 give true and 17 gives
        // false.
        m_pRankData->canSendHeart = result != RESULT_REFUSED;
        m_pRankData->heartTime = float(reply.wValue2);
        if (FriendListData* friends = FriendListData::self) {
            if (FriendListData::FriendInfo* info = friends->GetFriendInfo(m_pRankData->playerId)) {
                // Stored as the difference from the default settings.
                const uint32_t on = m_pRankData->canSendHeart ? 1u : 0u;
                // Only bit 0 is replaced. With a default bit of 1, hearts on stores 0 and hearts
                // off stores 1.
                info->toggleSetting = (info->toggleSetting & ~1u) | ((on ^ TOGGLE_SETTING) & 1u);
                info->heartCoolDown = m_pRankData->heartTime;
            }
            // The length is bounded by the field, as an id that fills it has no ending zero.
            const std::string id(reply.szPlayerID, strnlen(reply.szPlayerID, sizeof(reply.szPlayerID)));
            friends->UpdateShareStatus(id, int(reply.dwValue3));
        }
    }
    // Sent for other results too: the data is then unchanged, but the row has to leave its loading
    // state.
    SendRowChanged();
}

void RankItem::HandleSendHeartFailure(int, unsigned int sequenceId)
{
    if (sequenceId != m_nSendHeartSeq)
        return;
    m_nSendHeartSeq = 0;
    SendRowChanged();
}

void RankItem::RequestSelfHeart()
{
    if (m_pRankData == nullptr)
        return;
    // Switched before the server answers, so the screen follows the click at once; RevertSelfHeart
    // undoes it if the request fails.
    m_pRankData->canSendHeart = !m_pRankData->canSendHeart;
    const bool on = m_pRankData->canSendHeart;
    if (GameSocketService* service = GameSocketService::GetInstance()) {
        // An older reply must not revert a newer choice, so the request still waiting is withdrawn
        // first.
        if (m_nSelfHeartSeq != 0)
            service->RemoveRequest(m_nSelfHeartSeq);
        CSProto::SetToggleBitReq request{};
        request.bBit = uint8_t(TOGGLE_HEART);
        // The request carries the difference from the default bit: with a default of 1, on sends 0
        // and off sends 1. PlayerData below takes the plain state.
        request.bValue = uint8_t((TOGGLE_SETTING & 1u) ^ (on ? 1u : 0u));
        m_nSelfHeartSeq = service->SendCrsMsg(
            CMD_SET_TOGGLE, reinterpret_cast<unsigned char*>(&request), int(sizeof(request)),
            CSProto::MakeReplySlot(this, &RankItem::HandleSelfHeartSucess),
            std::make_unique<NPMemberSlot2<RankItem, int, unsigned int>>(this, &RankItem::HandleSelfHeartFailure));
    }
    if (PlayerData::self != nullptr)
        PlayerData::self->ModifyToggleSetting(TOGGLE_HEART, on);
    SendRowChanged();
}

// Flips the current value instead of restoring a saved one, so it must run at most once per
// request. The handlers ensure this by clearing the sequence number first.
void RankItem::RevertSelfHeart()
{
    if (m_pRankData == nullptr)
        return;
    m_pRankData->canSendHeart = !m_pRankData->canSendHeart;
    if (PlayerData::self != nullptr)
        PlayerData::self->ModifyToggleSetting(TOGGLE_HEART, m_pRankData->canSendHeart);
    SendRowChanged();
}

void RankItem::HandleSelfHeartSucess(const CSProto::SetToggleBitRes& reply, unsigned int sequenceId)
{
    if (sequenceId != m_nSelfHeartSeq)
        return;
    m_nSelfHeartSeq = 0;
    // A refused switch would leave the screen saying what the server does
    // not hold.
    if (reply.nResult != 0)
        RevertSelfHeart();
}

void RankItem::HandleSelfHeartFailure(int, unsigned int sequenceId)
{
    if (sequenceId != m_nSelfHeartSeq)
        return;
    m_nSelfHeartSeq = 0;
    RevertSelfHeart();
}

} // namespace Lumora
