#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Singleton.h"
#include "gs_client_proto.h"

namespace Lumora {

struct SafeCheckInfo;

// The bits of the toggle word that are kept inverted: a stored 0 reads as on.
constexpr uint32_t TOGGLE_SETTING = 7;

// The client's model of the signed-in player: identity, level, the three
// currencies, the per-mode records, the toggle word and the spend queue.
//
// A game start spends a heart plus coins or owned items. The display drops
// at once; the server hears of it through one outstanding order (request
// 130) of at most 16 events, and later spends wait in the queue for the
// reply to the previous order. The reply, not local arithmetic, sets the
// balances. Spend states by (queue empty?, request id, order count): idle
// (empty, 0, 0), in flight (id != 0), failed (id 0, count != 0), queued.
class PlayerData : public Vezaz::Singleton<PlayerData>
{
public:
    enum Command : unsigned int
    {
        CMD_LEAVE_GAME = 111,
        CMD_PLAYER = 116,
        CMD_QUERY_GOLD = 128,
        CMD_COST_ORDER = 130,
        CMD_TOGGLE_BIT = 134,
        CMD_BALANCE_QUERY = 192,
        CMD_INVITE_REWARD = 222,
    };
    // Deployment setting: the store integration's payment-platform id.
    static constexpr const char* PAYMENT_PLATFORM_SETTING = "store.paymentPlatformId";
    // Days of the flow data table around today.
    static constexpr int FLOW_DAYS = 14;
    enum CostType : uint16_t
    {
        COST_HEARTS = 0,
        COST_ITEM_COINS = 1,
        COST_OWNED_ITEM = 2,
    };
    static constexpr int MAX_ORDER_EVENTS = 16;
    static constexpr int ITEM_TYPES = 6;
    // Automatic resends of an order lost in transport during a game.
    static constexpr int MAX_AUTO_RESENDS = 3;
    static constexpr int OFFLINE_BALANCE = 99999;
    static constexpr float HEART_BEAT_TIME_LIMIT = 10.0f; // seconds
    // Toggle bits holding each mode's over-old-rank value plus 1.
    static constexpr int TOGGLE_QUICK_RANK_BIT = 20;
    static constexpr int TOGGLE_ENDLESS_RANK_BIT = 22;

    using Waiter = std::function<void(void* context)>;
    // (context, result, failed): failed when no reply came.
    using BalanceCallback = std::function<void(void* context, int result, bool failed)>;

    // Quick or endless statistics.
    struct ModeRecord
    {
        int32_t score = 0;
        int32_t lastScore = 0;
        int32_t bestScore = 0;
        int32_t maxCombo = 0;
        int32_t bestCombo = 0;
        int32_t bestBomb = 0;
        int32_t bestStageOrFever = 0;
        int32_t bestPlay = 0;
        int32_t goldMedals = 0;
        int32_t silverMedals = 0;
        int32_t bronzeMedals = 0;
        float seasonRank = 0.0f; // 0 none, else at least 1
        float bestRank = 0.0f;
        int32_t maxClear = 0; // endless only
        float rank = 0.0f;    // 0 none, else at least 1
    };

    PlayerData();
    virtual ~PlayerData();

    void Initialize();
    void Reset();
    void CreateNotification();
    void ReleaseNotification();
    void Update(float seconds);

    // Identity and level.
    const std::string& GetPlayerID() const { return m_strPlayerID; }
    void SetPlayerID(const std::string& id) { m_strPlayerID = id; }
    const std::string& GetPlayerName() const { return m_strPlayerName; }
    void SetPlayerName(const std::string& name) { m_strPlayerName = name; }
    const std::string& GetPlayerIconUrl() const { return m_strIconUrl; }
    void SetPlayerIconUrl(const std::string& url) { m_strIconUrl = url; }
    uint8_t GetGender() const { return m_uGender; }
    bool IsLogin() const { return m_bLogin; }
    void SetLogin(bool login) { m_bLogin = login; }
    bool IsGuest() const { return m_bGuest; }
    void SetGuest(bool guest) { m_bGuest = guest; }
    // A guest's game is sent nowhere: its score waits here for the login
    // page to tell it, once. -1: no guest game to tell.
    void SetGuestScore(int score) { m_iGuestScore = score; }
    int TakeGuestScore()
    {
        const int score = m_iGuestScore;
        m_iGuestScore = -1;
        return score;
    }
    bool IsOutOfGame() const { return m_bOutOfGame; }
    void SetOutOfGame(bool out) { m_bOutOfGame = out; }
    int GetLevel() const { return m_iLevel; }
    void SetLevel(int level) { m_iLevel = level; }
    int GetLevelCurrentExp() const { return m_iExp; }
    int GetLevelUpExp() const { return m_iLevelUpExp; }
    bool IsVIP() const { return (m_uPlayerFlags & 2u) != 0; }
    bool CanShare() const { return (m_uPlayerFlags & 4u) != 0; }
    // The player was told that sharing is not open to him (ShareGate); kept
    // until the player data is reset (logout).
    bool IsShareRefusalTold() const { return m_bShareRefusalTold; }
    void SetShareRefusalTold() { m_bShareRefusalTold = true; }
    int GetVIPAddNumber() const { return m_uVipAdd; }
    // Social-space shares left, as the server last set them; a successful
    // share takes one while any are left.
    int GetArborShareCount() const { return m_iArborShareLeft; }
    void SetArborShareCount(int count) { m_iArborShareLeft = count; }
    void UseArborShare()
    {
        if (m_iArborShareLeft > 0)
            --m_iArborShareLeft;
    }
    uint8_t GetLeaveGameReason() const { return m_uLeaveReason; }

    // Balances as the pages show them: pending spends already taken off.
    int GetDisplayTotalHeartNumber() const;
    int GetDisplayItemCoinNumber() const;
    int GetDisplayDiamondNumber() const;
    int GetHeartMax() const { return m_iHeartMax; }
    int GetHeartRecoverTotalTime() const { return m_iHeartRecoverTotal; }
    int GetAutoHeartRecoverTime() const { return m_iHeartRecoverSeconds - int(m_fHeartElapsed); }
    uint32_t GetCoins() const { return m_uCoins; }
    int GetHearts() const { return m_iHearts; }
    uint64_t GetGameTicket() const { return m_uGameTicket; }
    void SetBalance(int diamonds) { m_iDiamonds = diamonds; }
    void UpdateCoinNumFromReward(int coins);
    void UpdateHeartNumFromReward(int hearts) { m_iHearts = hearts; }
    // A heart record of a reply (accepted hearts, rewards).
    void DealHeartInfo(const CSProto::HeartInfo& heart) { ApplyHeartInfo(heart); }
    // The shop's diamond exchange (reply 161): hearts, coin and diamond
    // balances after it.
    void DealDiamondToGoldData(const CSProto::DiamondToGoldRes& reply);
    // Set when a game result has arrived; the rating prompt waits for it.
    void SetFinishGameOnce(bool finished) { m_bFinishGameOnce = finished; }
    bool IsFinishGameOnce() const { return m_bFinishGameOnce; }

    // Per-mode records.
    const ModeRecord& GetQuickRecord() const { return m_Quick; }
    const ModeRecord& GetEndlessRecord() const { return m_Endless; }
    int GetScoreQuickMode() const { return m_Quick.score; }
    void SetScoreQuickMode(int score) { m_Quick.score = score; }
    int GetScoreEndlessMode() const { return m_Endless.score; }
    int GetScoreByMode(int mode) const { return Record(mode).score; }
    int GetScoreLastByMode(int mode) const { return Record(mode).lastScore; }
    int GetScoreBestByMode(int mode) const { return Record(mode).bestScore; }
    // A mode's records as a whole (1 quick, else endless); the rank stays.
    void SetModeRecord(int mode, const ModeRecord& record);
    // The records of a mode's server record, the rank left at 0.
    static ModeRecord QuickRecordOf(const CSProto::QuickPlayInfo& info);
    static ModeRecord EndlessRecordOf(const CSProto::EndlessInfo& info);
    void SetRankQuickMode(int rank) { m_Quick.rank = RankOf(rank); }
    void SetRankEndlessMode(int rank) { m_Endless.rank = RankOf(rank); }

    // The last game's score as the server judged it; an invalid score
    // carries the server's reason.
    void SetValidScore(bool valid, const std::string& reason)
    {
        m_bValidScore = valid;
        m_strInvalid = reason;
    }
    bool IsValidScore() const { return m_bValidScore; }
    const std::string& GetInvalidStr() const { return m_strInvalid; }
    // The statistics of a finished game for the operations log; only traced
    // until the log has a destination.
    void PostOss(float totalSeconds, int rankChange, int maxCombo, int bombsEarned, int specialsTapped,
                 int stageOrFever, int mapIndex, int64_t firstComboMillis, const std::vector<int>& comboLengths,
                 const SafeCheckInfo& statistics);

    // Toggle settings.
    uint32_t GetToggleSetting() const { return m_uToggleSetting; }
    bool GetToggleSetting(int bit) const;
    void ModifyToggleSetting(int bit, bool on);
    void SetToggleSetting(uint32_t word, bool fromServer);
    void SetOverOldRank(int mode, unsigned value);
    int GetOverOldRank(int mode);

    // Login feed, in this order.
    void DealCltPlayer(const CSProto::CltPlayer& record, bool fromLogin);
    void DealStaticCltPlayer(const CSProto::CltStaticPlayer& record);
    void DealCltConfig(const CSProto::CltConfig& config);
    // The game-result reply, read by wire position: 12 experience, 13
    // level-up experience, 14 diamonds (when 9 is set), 15 coins.
    void DealSeasonScore(const CSProto::SeasonScoreRes& reply);

    // Spending.
    bool CanUseCoin(uint16_t hearts, bool withItems) const;
    bool UseCoin(uint16_t hearts, uint8_t category, uint8_t itemFlag, bool withItems, int itemValue, int value);
    void WaitUntilUseCoinRequestFinish(Waiter waiter, void* context, bool showWaiting);
    void RequestCoinNum();
    void RequestBalance(void* context, BalanceCallback callback);
    const CSProto::GoldCostOrder& GetOrderInFlight() const { return m_Order; }
    size_t GetQueuedEventCount() const { return m_Queue.size(); }
    unsigned int GetSpendRequestID() const { return m_uSpendRequestID; }
    bool IsSpendWaiterPending() const { return m_bWaiterPending; }

    // Invite rewards, while the gameplay configuration's switch is on.
    void SendInviteRewardReq();
    void DeductInviteCount();
    // -1 is ignored.
    void SetCurrentInviteInfo(int count);
    int GetCurrentInviteInfo() const { return m_iInviteCount; }
    bool IsInviteInfoValid() const { return m_bInviteInfoValid; }

    // Sign-out.
    void Logout();
    // The online flag cleared and the account service and the platform
    // signed out; the stores stay until the player confirms the full
    // Logout.
    void LogoutButWaitConfirm();

    // Traffic of one day in MiB, keyed by its date yyyymmdd. Initialize
    // lists the days of this week and the previous one, at 0, and the table
    // stays those fourteen: the traffic page draws its bars in the table's
    // order under fixed dates, so a day outside them (an older day's record
    // from the save file) is not kept.
    void SetFlow(int date, float mebibytes)
    {
        auto day = m_Flow.find(date);
        if (day != m_Flow.end())
            day->second = mebibytes;
    }
    const std::map<int, float>& GetFlow() const { return m_Flow; }
    const std::map<int, float>& GetFlowDataMap() const { return m_Flow; }
    // Bytes received and sent over the mobile connection, as last read.
    float GetTodayFlow();
    // The save-file key of today's traffic, "FLOWyyyymmdd".
    static std::string GetTodayTimeStr();

    void NotificationLeaveGame(unsigned int cmd, const unsigned char* body, unsigned int length);
    void NotificationUpdatePlayerData(unsigned int cmd, const unsigned char* body, unsigned int length);

private:
    static float RankOf(int rank) { return rank == 0 ? 0.0f : rank < 1 ? 1.0f : float(rank); }
    const ModeRecord& Record(int mode) const { return mode == 1 ? m_Quick : m_Endless; }
    bool IsOffline() const;
    int ItemsPrice() const;
    int EventCost(int slot) const;
    int BuildUseCoinRequestEvent(CSProto::GoldCostEvent* events, int first, int maximum, uint8_t category, int value);
    void StartOrder();
    void RequestUseCoin();
    void RefreshUseCoinNumber();
    void ApplyHeartInfo(const CSProto::HeartInfo& heart);
    void OnUseCoin(const CSProto::CostGoldOrderRes& reply, unsigned int sequenceId);
    void OnUseCoinFailed(int code, unsigned int sequenceId);
    void OnQueryGold(const CSProto::QueryGoldInfoRes& reply, unsigned int sequenceId);
    void OnQueryGoldFailed(int code, unsigned int sequenceId);
    void OnBalance(const CSProto::BalanceQueryRes& reply, unsigned int sequenceId);
    void OnBalanceFailed(int code, unsigned int sequenceId);
    void OnInviteReward(const CSProto::InviteFriendSuccRes& reply, unsigned int sequenceId);
    void OnInviteRewardFailed(int code, unsigned int sequenceId);
    void BuildFlowDataMap();
    void ShowCoinWaitingErrorMsgBox();
    void ShowLogoutConfirm();
    // The account service's and the platform's sign-out, shared by both
    // logouts.
    void SignOutAccounts();
    // The boxes' answers; the user data is the player store.
    static void OnCoinWaitingErrorBox(void* self, int result, void*);
    static void OnLogoutConfirmBox(void* self, int result, void*);
    static void OnLeaveGameBox(void* self, int result, void*);
    void CallWaiter();
    int StoredOverOldRank(int mode) const;
    void ApplyModeRecords(const CSProto::QuickPlayInfo& quick, const CSProto::EndlessInfo& endless);

    bool m_bCoinInfoPending;
    bool m_bWaiterPending;
    bool m_bLogin;
    bool m_bOutOfGame;
    bool m_bOverOldRankPending;
    bool m_bGuest;
    int m_iGuestScore = -1;
    uint8_t m_uGender;
    bool m_bPlayerReceived;
    uint8_t m_uLeaveReason;
    uint8_t m_uVipAdd;
    int m_iHeartRecoverTotal; // seconds per heart
    uint32_t m_uPlayerFlags;
    bool m_bShareRefusalTold;
    int m_iArborShareLeft;
    uint32_t m_uToggleSetting;
    int32_t m_iDiamonds;
    uint32_t m_uCoins;
    unsigned int m_uSpendRequestID;
    int m_iHearts;
    int m_iHeartMax;
    int m_iHeartRecoverSeconds; // to the next heart, as last sent
    int m_iExtraHearts;
    float m_fHeartElapsed; // seconds since the last heart record
    int m_iPrevLevel;
    int m_iPrevExp;
    int m_iPrevLevelUpExp;
    int m_iLevel;
    int m_iExp;
    int m_iLevelUpExp;
    ModeRecord m_Quick;
    ModeRecord m_Endless;
    std::string m_strPlayerID;
    std::string m_strPlayerName;
    std::string m_strIconUrl;
    bool m_bValidScore;
    std::string m_strInvalid;
    int m_iActivityCredit; // coins an activity discount gives back to the display
    int m_iPendingItemCoins;
    int m_iPendingDiamonds;
    int m_iPendingHearts;
    uint32_t m_uOrdersThisFrame;
    int m_iAutoResends; // of the order in flight, after transport failures
    CSProto::GoldCostOrder m_Order;
    Waiter m_Waiter;
    void* m_pWaiterContext; // the waiter's, not owned
    std::vector<CSProto::GoldCostEvent> m_Queue;
    std::map<int, float> m_Flow;
    float m_fTodayFlow = 0.0f; // bytes
    BalanceCallback m_BalanceCallback;
    void* m_pBalanceContext; // the caller's, not owned
    uint64_t m_uGameTicket;
    // Kept over Initialize: the count outlives a sign-out.
    int m_iInviteCount = 0;
    bool m_bInviteInfoValid;
    bool m_bNotificationsCreated = false;
    bool m_bFinishGameOnce = false;
};

} // namespace Lumora
