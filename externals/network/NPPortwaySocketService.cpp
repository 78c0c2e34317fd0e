/*
 * Adds login data, per-command notification slots and error listeners to the base socket service.
 * ReqAuth checks and stores the credentials before Login, and the outcome comes back through
 * OnAuthSuccess or HandleError. Slots may be added or removed while a notification is being
 * posted, so m_iPostDepth holds back destruction and compaction until the outermost post has
 * ended.
 */
#include "NPPortwaySocketService.h"

#include "Debug.h"

#include <algorithm>
#include <utility>

NPPortwaySocketService::NPPortwaySocketService()
    : m_decodeBuffer(DECODE_BUFFER_SIZE), m_pCallBack(nullptr), m_uAccount(0), m_uAppId(0), m_iPostDepth(0)
{}

NPPortwaySocketService::~NPPortwaySocketService() = default;

void NPPortwaySocketService::ReqAuth(unsigned int account, unsigned int appId, int ticketLength, char* ticket,
                                     char* key, int keyLength)
{
    // Marks this login as asked for by the caller; HandleError reports OnAuthFailed only while
    // this is false.
    m_bConnectByRequest = false;
    if (key == nullptr)
        keyLength = 0;
    // A null ticket passes only with length 0, while a null key counts as length 0 whatever length
    // was given.
    bool ticketOk = ticketLength >= 0 && ticketLength <= MAX_TICKET_SIZE && (ticket != nullptr || ticketLength == 0);
    bool keyOk = keyLength >= 0 && keyLength <= MAX_KEY_SIZE;
    if (!ticketOk || !keyOk) {
        // The fixed ticket and key fields of the login cannot hold these.
        Debug::Trace("ReqAuth: ticket of %d or key of %d bytes refused\n", ticketLength, keyLength);
        if (m_pCallBack)
            m_pCallBack->OnAuthFailed(ERROR_AUTH_FAILED);
        // The base handler is called directly because this class's HandleError could report
        // OnAuthFailed a second time.
        NPSocketService::HandleError(ERROR_AUTH_FAILED);
        NotifyErrorListeners(ERROR_AUTH_FAILED);
        return;
    }
    m_uAccount = account;
    m_uAppId = appId;
    m_ticket.assign(ticket, ticket + ticketLength);
    m_key.assign(key, key + keyLength);
    Login();
}

void NPPortwaySocketService::AddNotification(unsigned int cmd, std::unique_ptr<NPNotificationSlot> slot)
{
    if (slot)
        m_notifications[cmd].push_back(std::move(slot));
}

void NPPortwaySocketService::RemoveNotificationByThis(SlotList& slots, void* owner)
{
    for (std::unique_ptr<NPNotificationSlot>& slot : slots) {
        if (slot == nullptr || slot->GetThis() != owner)
            continue;
        // During a post the slot may be the one now running, so its object is parked rather than
        // destroyed. Either way the list entry becomes null and keeps its place.
        if (m_iPostDepth > 0)
            m_removedSlots.push_back(std::move(slot));
        else
            slot.reset();
    }
}

void NPPortwaySocketService::RemoveNotification(void* owner, unsigned int cmd)
{
    // Command 0 stands for all commands, so the owner's slots are removed from each list.
    if (cmd == 0) {
        for (auto& entry : m_notifications)
            RemoveNotificationByThis(entry.second, owner);
    } else {
        auto it = m_notifications.find(cmd);
        if (it != m_notifications.end())
            RemoveNotificationByThis(it->second, owner);
    }
    if (m_iPostDepth == 0)
        SweepNotifications();
}

// Runs only when no post is in progress, since it shifts indexes and destroys the parked slots.
void NPPortwaySocketService::SweepNotifications()
{
    for (auto it = m_notifications.begin(); it != m_notifications.end();) {
        SlotList& slots = it->second;
        slots.erase(std::remove(slots.begin(), slots.end(), nullptr), slots.end());
        if (slots.empty())
            it = m_notifications.erase(it);
        else
            ++it;
    }
    m_removedSlots.clear();
}

void NPPortwaySocketService::PostNotification(unsigned int cmd, const unsigned char* body, unsigned int length)
{
    ++m_iPostDepth;
    // The list is looked up again after every call: a slot may register or
    // remove slots. Removed ones are nulled in place, so indexes hold.
    for (size_t i = 0;; ++i) {
        auto it = m_notifications.find(cmd);
        // The size is read on each round, so a slot added for this command during the post is
        // called in the same pass.
        if (it == m_notifications.end() || i >= it->second.size())
            break;
        NPNotificationSlot* slot = it->second[i].get();
        if (slot)
            slot->Invoke(cmd, body, length);
    }
    // A slot may post again from inside its call. Only the outermost post sweeps, which keeps the
    // indexes of the outer loops valid.
    if (--m_iPostDepth == 0)
        SweepNotifications();
}

void NPPortwaySocketService::UpdateSTSigFailed(int code)
{
    RemoveAllRequest(code, false);
}

void NPPortwaySocketService::AddErrorListener(std::function<void(int)> listener)
{
    if (listener)
        m_errorListeners.push_back(std::move(listener));
}

void NPPortwaySocketService::OnAuthSuccess()
{
    NPSocketService::OnAuthSuccess();
    if (m_pCallBack)
        m_pCallBack->OnAuthSuccess();
}

void NPPortwaySocketService::HandleError(int code)
{
    // The login state is tested before the base handler has a chance to change it. The callback
    // hears first, the error listeners last.
    if (GetLoginState() == LOGIN_AUTHENTICATING && !m_bConnectByRequest && m_pCallBack)
        m_pCallBack->OnAuthFailed(code);
    NPSocketService::HandleError(code);
    NotifyErrorListeners(code);
}

void NPPortwaySocketService::NotifyErrorListeners(int code)
{
    // A copy: a listener may add listeners.
    std::vector<std::function<void(int)>> listeners = m_errorListeners;
    for (auto& listener : listeners)
        listener(code);
}

// Accepts every sequence id, so no packet is turned away by this check.
bool NPPortwaySocketService::IsValidSequenceID(unsigned int)
{
    return true;
}

void NPPortwaySocketService::OnPortwaySuccess() {}
