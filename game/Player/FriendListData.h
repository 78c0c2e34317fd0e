#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GameEvents.h"
#include "PlayerData.h"
#include "Singleton.h"
#include "gs_client_proto.h"

namespace Lumora {

// The result of one ranking page request, for whoever asked for it.
struct FriendPageResult
{
    int32_t page = 0;
    uint32_t mode = 1; // 1 quick, 2 endless
    bool received = false;
    bool lastPage = false;
    bool success = false;
};

// An observer bound to one page object: told the ids of the friends that a
// background fetch brought.
class FriendListDataObserverHandlerBase
{
public:
    virtual ~FriendListDataObserverHandlerBase() = default;
    virtual void Invoke(const std::vector<std::string>& ids) = 0;
    virtual void* GetThis() const = 0;
};

template <class T>
class FriendListDataObserverHandler : public FriendListDataObserverHandlerBase
{
public:
    using Member = void (T::*)(const std::vector<std::string>&);
    FriendListDataObserverHandler(T* object, Member member) : m_pObject(object), m_member(member) {}
    void Invoke(const std::vector<std::string>& ids) override { (m_pObject->*m_member)(ids); }
    void* GetThis() const override { return m_pObject; }

private:
    T* m_pObject; // not owned
    Member m_member;
};

// The client's cache of the friends and of the friend ranking of each mode.
// The server sends the ranking in pages of 30 rows (request 206); every row
// is merged into one map keyed by player id, the pages that arrived are
// remembered per mode, and a page's rows are built in ranking order. Friends
// needed but not cached are fetched in the background, ten ids a request.
// It also keeps the share status list (request 198) and counts down each
// friend's heart cool-down. The player's own row follows PlayerData.
class FriendListData : public Vezaz::Singleton<FriendListData>
{
public:
    static constexpr unsigned int CMD_RANK_LIST = 206;
    static constexpr unsigned int CMD_SHARE_STATUS = 198;
    static constexpr int PAGE_SIZE = 30;
    static constexpr int FRIEND_PAGE_COUNT = 256;
    static constexpr int FETCH_BATCH = 10;
    static constexpr int MAX_REMOVED = 10;
    // Seconds after the last rank time from which the week has turned.
    static constexpr float RANK_PERIOD = 86400.0f;
    static constexpr const char* NPC_ID_1 = "NPC001";
    static constexpr const char* NPC_ID_2 = "NPC002";
    static constexpr const char* FRIEND_NO_NAME = "---";
    // Request kinds and attempts of request 206.
    static constexpr uint8_t KIND_RANKING = 0;
    static constexpr uint8_t KIND_FOCUS = 2;
    static constexpr uint8_t ATTEMPT_FIRST = 1;
    static constexpr uint8_t ATTEMPT_AGAIN = 2;
    // Who asked for a page.
    enum NotifyKind : uint8_t
    {
        NOTIFY_NONE = 0,
        NOTIFY_MAIN_MENU = 1,
        NOTIFY_FOCUS = 2,
    };

    using FriendModeData = PlayerData::ModeRecord;

    struct FriendBase
    {
        uint32_t attribute = 0;
        std::string name = FRIEND_NO_NAME;
        std::string iconUrl;
    };

    struct FriendInfo
    {
        std::string id;
        bool isNPC = false;
        bool isSelf = false;
        FriendBase base;
        bool followed = false;
        uint32_t level = 0;
        uint32_t toggleSetting = 0;
        float heartCoolDown = 0.0f; // seconds
        FriendModeData quick;
        FriendModeData endless;
        uint8_t achievements[CSProto::kAchieveCount] = {};

        // The parts the row carries.
        void SyncData(const CSProto::CltFriendEntry& row);
        void SetQuikeData(const CSProto::QuickPlayInfo& info) { quick = PlayerData::QuickRecordOf(info); }
        void SetEndlessData(const CSProto::EndlessInfo& info) { endless = PlayerData::EndlessRecordOf(info); }
        // The heart switch: toggle bit 0 read through TOGGLE_SETTING.
        bool IsHeartOn() const;
        const FriendModeData& Mode(int mode) const { return mode == 1 ? quick : endless; }
        // Ranking order: whether a ranks before b (null answers false).
        static bool CompareQuick(const FriendInfo* a, const FriendInfo* b);
        static bool CompareEndless(const FriendInfo* a, const FriendInfo* b);
    };

    struct PageState
    {
        uint8_t requested = 0;
        uint8_t notify = NOTIFY_NONE;
        uint8_t received = 0;
        uint32_t sequenceId = 0; // of the last request, 0 = none outstanding
    };

    FriendListData();
    virtual ~FriendListData();

    // Empties everything and withdraws this object's outstanding requests
    // (logout).
    void Init();
    void Update(float seconds);

    void RequestFriendData(int mode, int page, int notify);
    bool NeedReqQuickPage(int page) const;
    bool NeedReqEndlessPage(int page) const;
    bool LastPage(int page) const { return page >= m_iPageCount; }

    FriendInfo* GetFriendInfo(const std::string& id);
    // Every record held, the player's own included, in id order.
    std::vector<const FriendInfo*> GetFriendList() const;
    // The cached record, or null with the id queued for a background fetch.
    FriendInfo* AddFriend(const std::string& id);
    FriendInfo* AddFriendIntoList(const std::string& id);
    FriendInfo* SyncFriend(const CSProto::CltFriendEntry& row);
    void DelFriend(const std::string& id);
    void SyncSelfData(bool toList);

    // Up to 30 records of the page in ranking order; false when the mode
    // has no rows.
    bool SortFriendInfo(std::vector<FriendInfo*>& rows, int mode, int page);
    // The focus ids first, in their order, then the mode's other ids in
    // ranking order.
    void SortFriendInfoFocusGroup(std::vector<std::string>& ids, int mode, const std::vector<std::string>& focusIds);

    // The server's rank time (seconds): more than a day after the last one,
    // the week has turned and the cached scores and max combos are zeroed.
    // The login flow keeps a copy.
    void SetRankTime(uint32_t seconds);

    void RegisterObserver(std::unique_ptr<FriendListDataObserverHandlerBase> handler);
    void UnregisterObserver(void* object);

    void RequestShareStatusList();
    bool GetShareAction(const std::string& id, int& action) const;
    void UpdateShareStatus(const std::string& id, int action);
    bool ShareAvailable() const { return m_iSharesLeft > 0; }

    // Inspection.
    size_t GetFriendCount() const { return m_Friends.size(); }
    int GetTotalCount() const { return m_iTotalCount; }
    int GetPageCount() const { return m_iPageCount; }
    int GetMyPageIndex(int mode) const { return mode == 1 ? m_iMyPage[0] : m_iMyPage[1]; }
    const PageState& GetPageState(int mode, int page) const;
    const std::deque<std::string>& GetFetchQueue() const { return m_FetchQueue; }
    bool IsFetchPending() const { return m_bFetchPending; }
    const std::vector<std::string>& GetRemovedIds() const { return m_RemovedIds; }
    bool HasRankedId(int mode, const std::string& id) const;
    int GetSharesLeft() const { return m_iSharesLeft; }

private:
    using PageArray = std::array<PageState, FRIEND_PAGE_COUNT>;
    PageArray& Pages(int mode) { return mode == 1 ? m_QuickPages : m_EndlessPages; }
    const PageArray& Pages(int mode) const { return mode == 1 ? m_QuickPages : m_EndlessPages; }
    std::map<std::string, int>& RankedIds(int mode) { return mode == 1 ? m_QuickIds : m_EndlessIds; }
    void FillRemoved(CSProto::GetRankListReq& request) const;
    void TakeRemoved(const CSProto::GetRankListRes& reply);
    void OnPage(const CSProto::GetRankListRes& reply, unsigned int sequenceId);
    void OnPageFailed(int code, unsigned int sequenceId);
    void DeliverPage(const FriendPageResult& result, uint8_t notify);
    void RequestFetch();
    void OnFetch(const CSProto::GetRankListRes& reply, unsigned int sequenceId);
    void OnFetchFailed(int code, unsigned int sequenceId);
    void OnShareStatus(const CSProto::GetShareStatusRes& reply, unsigned int sequenceId);
    void SetTotalCount(int total);
    void ApplyReplyHeader(const CSProto::GetRankListRes& reply);

    std::map<std::string, FriendInfo> m_Friends;
    std::map<void*, std::unique_ptr<FriendListDataObserverHandlerBase>> m_Observers;
    bool m_bFetchPending = false;
    unsigned int m_uFetchRequestID = 0;
    std::deque<std::string> m_FetchQueue;
    PageArray m_QuickPages;
    PageArray m_EndlessPages;
    std::map<std::string, int> m_QuickIds;
    std::map<std::string, int> m_EndlessIds;
    std::vector<std::string> m_RemovedIds;
    int m_iMyPage[2] = {0, 0}; // quick, endless; 0 = none
    int m_iTotalCount = 0;
    int m_iPageCount = 0;
    std::map<std::string, int> m_ShareStatus;
    int m_iSharesLeft = 0;
    double m_dLastRankTime = 0.0; // seconds
};

} // namespace Lumora
