#pragma once

#include "NPPortwaySocketServiceCallBack.h"
#include "NPSlotBase3.h"
#include "NPSocketService.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

typedef NPSlotBase3<unsigned int, const unsigned char*, unsigned int> NPNotificationSlot; // cmd, body, length

// The request layer of a server reached with a login ticket: the link to the
// login side, the start of a login (ReqAuth), server notifications routed by
// command id, and the buffer into which the subclass decodes each packet.
class NPPortwaySocketService : public NPSocketService
{
public:
    static constexpr unsigned int DECODE_BUFFER_SIZE = 262144;
    static constexpr int MAX_TICKET_SIZE = 1024;
    static constexpr int MAX_KEY_SIZE = 64;

    NPPortwaySocketService();
    ~NPPortwaySocketService() override;

    void SetCallBack(NPPortwaySocketServiceCallBack* callback) { m_pCallBack = callback; }
    NPPortwaySocketServiceCallBack* GetCallBack() const { return m_pCallBack; }

    // Keeps the login values and logs in. A ticket over 1024 bytes, a key
    // over 64 bytes or a length that does not match its bytes fails the
    // login with 10005 instead.
    void ReqAuth(unsigned int account, unsigned int appId, int ticketLength, char* ticket, char* key, int keyLength);

    // The service keeps the slot until it is removed.
    void AddNotification(unsigned int cmd, std::unique_ptr<NPNotificationSlot> slot);
    // Deletes owner's slots of cmd, or of every command when cmd is 0;
    // commands left without slots are forgotten.
    void RemoveNotification(void* owner, unsigned int cmd);
    // Calls the command's slots in registration order. A slot may add or
    // remove slots, also itself, while it runs.
    void PostNotification(unsigned int cmd, const unsigned char* body, unsigned int length);
    bool HasNotification(unsigned int cmd) const { return m_notifications.count(cmd) != 0; }

    // Fails every cached or sent request with the code; the connection stays.
    void UpdateSTSigFailed(int code);
    void AddErrorListener(std::function<void(int)> listener);

    void OnAuthSuccess() override;
    void HandleError(int code) override;

    unsigned int GetAccount() const { return m_uAccount; }
    unsigned int GetAppId() const { return m_uAppId; }
    const std::vector<char>& GetTicket() const { return m_ticket; }
    const std::vector<char>& GetKey() const { return m_key; }

protected:
    virtual bool IsValidSequenceID(unsigned int sequenceId);
    virtual int PackMsg(unsigned int cmd, unsigned int sequenceId, unsigned char* body, int bodySize,
                        unsigned char* out, int& length) = 0;
    virtual int UnPackMsg(unsigned int& cmd, unsigned int& sequenceId, const unsigned char* data, int size,
                          unsigned char* out, int& length) = 0;
    virtual void OnPortwaySuccess();

    unsigned char* GetDecodeBuffer() { return m_decodeBuffer.data(); }

private:
    typedef std::vector<std::unique_ptr<NPNotificationSlot>> SlotList;

    void RemoveNotificationByThis(SlotList& slots, void* owner);
    void SweepNotifications();
    void NotifyErrorListeners(int code);

    std::vector<unsigned char> m_decodeBuffer;
    NPPortwaySocketServiceCallBack* m_pCallBack; // not owned
    unsigned int m_uAccount;
    unsigned int m_uAppId;
    std::vector<char> m_ticket;
    std::vector<char> m_key;
    std::vector<std::function<void(int)>> m_errorListeners;
    // While notifications are being posted, removed slots move to
    // m_removedSlots (one of them may be running) and leave a null behind;
    // both are tidied once the outermost post has returned.
    std::map<unsigned int, SlotList> m_notifications;
    SlotList m_removedSlots;
    int m_iPostDepth;
};
