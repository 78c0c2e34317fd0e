#pragma once

#include <cstdint>
#include <vector>

#include "Singleton.h"
#include "gs_client_proto.h"

namespace Lumora {

// The server's notices sorted into their three places: popups (the notice
// board opens by itself once after login), rolling notices (the banner of
// the menu pages) and notice mails (the game data store's activity tab).
// It tells the server when a notice was shown and keeps the main menu's
// wait (at most 3 seconds after the first login) for the list.
class NoticeManager : public Vezaz::Singleton<NoticeManager>
{
public:
    static constexpr unsigned int CMD_NOTICE_LIST = 184;
    static constexpr unsigned int CMD_NOTICE_STATUS = 186;
    enum NoticeType : uint8_t
    {
        NOTICE_ROLLING = 0,
        NOTICE_NO_STATUS = 2, // a popup the server keeps no status of
        NOTICE_MAIL = 4,
    };
    // Seconds the main menu waits for the first list.
    static constexpr float MAX_WAITING_TIME = 3.0f;

    NoticeManager();
    virtual ~NoticeManager();

    // Initial values, both lists emptied (logout). An outstanding request
    // is withdrawn.
    void Init();
    void RequestNoticeList(CSProto::GetNoticeReason reason);
    void SendNoticeStatus(CSProto::NoticeEntry entry);
    void DealPopupNoticeShow();

    std::vector<CSProto::NoticeEntry>& GetPopupNoticeList() { return m_Popups; }
    std::vector<CSProto::NoticeEntry>& GetRollingNoticeList() { return m_Rolling; }
    size_t GetPopupNoticeListSize() const { return m_Popups.size(); }
    size_t GetRollingNoticeListSize() const { return m_Rolling.size(); }

    bool IsFirstLogin() const { return m_bFirstLogin; }
    bool GetWaitingState() const { return m_bWaiting; }
    bool GetUIWaitingState() const { return m_bUIWaiting; }
    float GetWaitingTime() const { return m_fWaitingTime; }
    // Adds the seconds to the waiting time.
    void SetWaitingTime(float seconds) { m_fWaitingTime += seconds; }
    bool IsGetDataFailed() const { return m_bGetDataFailed; }
    unsigned int GetRequestID() const { return m_uRequestID; }

    // The main menu's side of the first-login popups: when it is built, and
    // on each of its updates with the frame's seconds.
    void OnMainMenuBuilt();
    void OnMainMenuUpdate(float seconds);

private:
    void OnNoticeList(const CSProto::GetNoticeListRes& reply, unsigned int sequenceId);
    void OnNoticeListFailed(int code, unsigned int sequenceId);
    void FailList();

    bool m_bFirstLogin;
    bool m_bUIWaiting;
    bool m_bWaiting;
    bool m_bGetDataFailed;
    float m_fWaitingTime; // seconds
    unsigned int m_uRequestID = 0;
    std::vector<CSProto::NoticeEntry> m_Popups;
    std::vector<CSProto::NoticeEntry> m_Rolling;
};

} // namespace Lumora
