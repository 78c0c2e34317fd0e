/*
 * Asks the server for the notice list, sorts each accepted reply by notice type and times the
 * first automatic opening of the notice board. The request id links a request to its answer:
 * nonzero means one is outstanding, and both reply handlers ignore any other id. The waiting flags
 * are shared by the handlers and the two main menu calls, so the board can open whether the list
 * or the menu is ready first, unless the wait runs out.
 */
#include "NoticeManager.h"

#include <algorithm>

#include "Debug.h"
#include "GameData.h"
#include "PlayerData.h"
#include "SocialPages.h"
#include "StoreRequest.h"
#include "StoreShell.h"

namespace Lumora {

NoticeManager::NoticeManager()
{
    Init();
}

NoticeManager::~NoticeManager()
{
    // The request callbacks are bound to this object, so they are withdrawn before it goes.
    if (GameSocketService* service = GameSocketService::GetExisting())
        service->RemoveRequest(this);
}

void NoticeManager::Init()
{
    // The constructor reaches this test too, so the id needs its initializer in the class; the
    // flags and the waiting time get their first values below.
    if (m_uRequestID != 0) {
        if (GameSocketService* service = GameSocketService::GetExisting())
            service->RemoveRequest(m_uRequestID);
    }
    m_bFirstLogin = true;
    m_bUIWaiting = false;
    m_bWaiting = false;
    m_bGetDataFailed = false;
    m_fWaitingTime = 0.0f;
    m_uRequestID = 0;
    m_Popups.clear();
    m_Rolling.clear();
}

void NoticeManager::RequestNoticeList(CSProto::GetNoticeReason reason)
{
    // One request at a time: a call made while another is outstanding is dropped together with its
    // reason, not queued.
    if (m_uRequestID != 0)
        return;
    CSProto::GetNoticeListReq request{};
    request.wReason = reason;
    request.wLevel = uint16_t(PlayerData::self != nullptr ? PlayerData::self->GetLevel() : 0);
    m_uRequestID = SendStoreRequest(CMD_NOTICE_LIST, request, this, &NoticeManager::OnNoticeList,
                                    &NoticeManager::OnNoticeListFailed);
    m_bWaiting = true;
}

void NoticeManager::OnNoticeList(const CSProto::GetNoticeListRes& reply, unsigned int sequenceId)
{
    // After Init the id is 0 or that of a newer request, so an answer to the withdrawn one stops
    // here.
    if (sequenceId != m_uRequestID)
        return;
    // Only a successful list replaces the notices: a refusal keeps what the
    // player was shown and takes the failure road.
    if (reply.nResult != 0) {
        Debug::Trace("NoticeManager: notice list refused (%d)", int(reply.nResult));
        FailList();
        return;
    }
    SocialPages::Get().HideWaitingPage();
    m_bGetDataFailed = false;
    m_uRequestID = 0;
    m_Rolling.clear();
    m_Popups.clear();
    GameData* data = GameData::self;
    if (data != nullptr)
        data->ClearNoticeMailInfo();
    // The count comes from the server and is capped at the array's size, so the loop cannot read
    // past the entries.
    const size_t count = std::min<size_t>(reply.wCount, std::size(reply.astNotice));
    for (size_t i = 0; i < count; ++i) {
        const CSProto::NoticeEntry& entry = reply.astNotice[i];
        if (entry.bNoticeType == NOTICE_MAIL) {
            if (data != nullptr)
                data->AddNoticeMailInfo(&entry);
        } else if (entry.bNoticeType == NOTICE_ROLLING) {
            m_Rolling.push_back(entry);
        } else {
            // Any type other than 0 and 4 lands here, type 2 and unknown values included.
            m_Popups.push_back(entry);
        }
    }
    m_bWaiting = false;
    Debug::Trace("[NoticeManager] popups %zu, rolling %zu, notice mails %zu", m_Popups.size(), m_Rolling.size(),
                 data != nullptr ? data->GetNoticeMailCount() : size_t(0));
}

void NoticeManager::OnNoticeListFailed(int code, unsigned int sequenceId)
{
    if (sequenceId != m_uRequestID)
        return;
    Debug::Trace("NoticeManager: notice list failed (%d)", code);
    FailList();
}

// Clearing the id lets the next RequestNoticeList through. The lists stay as they were.
void NoticeManager::FailList()
{
    SocialPages::Get().HideWaitingPage();
    if (GameData::self != nullptr)
        GameData::self->ResetReadActivityNoticeNum();
    m_bGetDataFailed = true;
    m_uRequestID = 0;
    m_bWaiting = false;
}

void NoticeManager::SendNoticeStatus(CSProto::NoticeEntry entry)
{
    if (entry.bNoticeType == NOTICE_NO_STATUS || entry.bNoticeType == NOTICE_MAIL)
        return;
    CSProto::SetNoticeStatusReq request{};
    request.value = entry.ullNoticeID;
    SendStoreNotice(CMD_NOTICE_STATUS, request);
}

void NoticeManager::DealPopupNoticeShow()
{
    // Cleared even when there is no popup, so a later list does not open the board by itself.
    m_bFirstLogin = false;
    if (!m_Popups.empty())
        StoreShell::Get().EnterNoticeBoard();
}

void NoticeManager::OnMainMenuBuilt()
{
    if (!m_bFirstLogin)
        return;
    if (m_bWaiting)
        m_bUIWaiting = true;
    else if (!m_Popups.empty())
        DealPopupNoticeShow();
}

void NoticeManager::OnMainMenuUpdate(float seconds)
{
    if (!m_bWaiting) {
        if (m_bFirstLogin)
            DealPopupNoticeShow();
        return;
    }
    if (!m_bUIWaiting)
        return;
    if (m_fWaitingTime <= MAX_WAITING_TIME)
        SetWaitingTime(seconds);
    // From 2.98 seconds a frame of 0.05 gives 3.03, and the wait ends in the same call. The
    // request id is kept, so a late list is still stored.
    if (m_fWaitingTime > MAX_WAITING_TIME) {
        m_bWaiting = false;
        m_bFirstLogin = false;
    }
}

} // namespace Lumora
