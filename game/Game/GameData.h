#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "gs_client_proto.h"

#include "SafeCheckInfo.h"
#include "Singleton.h"

namespace Lumora {

class LoginUIComp;

// The mailbox's records, built from the server's (texts up to their first
// zero byte).
struct AttachmentData
{
    uint8_t type = 0;
    uint8_t value = 0;
    uint16_t count = 0;
};

struct MailInfo
{
    uint64_t id = 0;
    uint64_t time = 0; // seconds
    uint8_t type = 0;
    uint8_t flag = 0; // bit 0: read
    uint8_t attachCount = 0;
    uint8_t value4 = 0; // the record's fourth flag byte
    std::string senderId;
    std::string senderName;
    std::string text;    // the 64-byte text
    std::string content; // the 280-byte text
    std::vector<AttachmentData> attachments;
    bool HasRead() const { return (flag & 1u) != 0; }
};

// A paper: a mail of type 3 from another player.
struct PaperInfo
{
    uint64_t id = 0;
    uint64_t time = 0;
    uint8_t value4 = 0;
    uint8_t gender = 0; // the sender's, as his paper request carried it
    uint8_t flag = 0; // bit 0: read
    std::string senderId;
    std::string senderName;
    std::string senderIconUrl;
    std::string text;
    bool HasRead() const { return (flag & 1u) != 0; }
};

struct HeartData
{
    int32_t dateChange = 0; // set on the first heart of each day in the order
    uint32_t id = 0;
    uint64_t time = 0; // seconds
    std::string senderId;
    bool IsDateChange() const { return dateChange != 0; }
};

struct TopTenData
{
    int32_t score = 0;
    std::string playerId;
    std::string name;
    std::string iconUrl;
};

// Wait frames after each preloading step; all 0, so the steps run on
// consecutive frames.
constexpr int LOGIN_PRELOADING_STEPS = 9;
extern const int LOGIN_PRELOADING_TIME[LOGIN_PRELOADING_STEPS];

// The client's store of server-fed data that is not the player profile: the
// server clock, the shop's item lists, the login reward table, the score
// messages, the mailbox (mails, papers, gifted hearts, the friends' top ten;
// GameDataMail.cpp), the handlers of the server's notifications 110, 115, 117, 118
// and 224, the preloading steps that warm resources up while the login
// runs, the flags the screen loader and the game flow share, the debug
// console's switches and the debug output lines.
class GameData : public Vezaz::Singleton<GameData>
{
public:
    enum PreloadState : uint8_t
    {
        PRELOAD_IDLE = 0,
        PRELOAD_BEFORE_LOGIN = 1,
        PRELOAD_AFTER_LOGIN = 2,
        PRELOAD_ENDED = 3,
    };
    // Seconds between two samples of the texture cache's video memory.
    static constexpr float STATISTICS_PERIOD = 5.0f;
    // Largest LZ4 block of notification 117, and largest packet it unpacks to.
    static constexpr int COMPRESS_BUFFER_SIZE = 40960;
    static constexpr int LOGIN_REWARD_DAYS = 7;
    static constexpr int QA_RULES = 7;

    enum Command : unsigned int
    {
        CMD_NEW_HEART = 110,
        CMD_NEW_MAIL = 115,
        CMD_COMPRESSED = 117,
        CMD_KILL_APP = 118,
        CMD_ACCEPT_HEART = 136,
        CMD_HEART_LIST = 138,
        CMD_SHOP_LIST = 164,
        CMD_SEND_MAIL = 166,
        CMD_MAIL_LIST = 168,
        CMD_MAIL_FLAG = 172,
        CMD_MAIL_ATTACH = 174,
        CMD_TOP_TEN = 182,
        CMD_STEAL_HEART = 224,
    };
    // Mailbox caps.
    static constexpr size_t MAX_PAPERS = 50;
    static constexpr size_t MAX_HEARTS = 50;
    static constexpr int REWARD_MAILS_SHOWN = 5;
    static constexpr int ORDINARY_MAILS_SHOWN = 10;
    static constexpr int MAIL_TAB_MAX = 50;
    static constexpr int ACCEPT_ALL_HEARTS = -1;
    // Server result of an accept whose hearts were already taken.
    static constexpr int16_t RESULT_HEART_GONE = 26;
    using TopTenWaiter = std::function<void(void* context)>;
    // The shop tabs: type 2 and 1 come from the shop reply, type 0 (store
    // products) stays empty here.
    enum ShopType : int16_t
    {
        SHOP_PRODUCTS = 0,
        SHOP_LIST2 = 1,
        SHOP_LIST1 = 2,
    };
    using ShopItemData = CSProto::DiamondExchangeInfo;
    using ShopItemMap = std::map<int16_t, ShopItemData>;
    using ShopWaiter = std::function<void(void* context)>;
    // Ends the application through the frame driver's normal end.
    using QuitHandler = std::function<void()>;

    GameData();
    virtual ~GameData();

    // Every field back to its initial value.
    void Initialize();
    void Reset() { Initialize(); }
    void Update(float dt);
    void CreateNotification();
    void ReleaseNotification();

    // Server clock: seconds from the activity list's reply.
    void SetSyncServerTime(const uint64_t& seconds);
    bool IsServerTimeInit() const { return m_bServerTimeValid; }
    uint64_t GetSyncServerTime() const { return m_uServerTime; }
    float GetDeltaTimeAfterSyncServer() const { return m_fSinceServerTime; }

    // Shop lists.
    void RequestShopItemList();
    void WaitUntilSyncShopItemDataFinish(ShopWaiter waiter, void* context);
    bool IsSyncServerShopItemDataFinish() const { return m_bShopSynced; }
    const ShopItemData* GetShopItemData(int16_t id, int16_t type) const;
    const ShopItemMap& GetAllShopItemData(int16_t type) const;
    void SetSelectedShopItemID(int16_t id, int16_t type)
    {
        m_iSelectedShopItemID = id;
        m_iSelectedShopItemType = type;
    }
    int16_t GetSelectedShopItemID() const { return m_iSelectedShopItemID; }
    int16_t GetSelectedShopItemType() const { return m_iSelectedShopItemType; }
    void SetClickShopItemType(int8_t type) { m_iClickShopItemType = type; }
    int8_t GetClickShopItemType() const { return m_iClickShopItemType; }

    // Login reward and the question-and-answer texts.
    void SetLoginReward(const int16_t values[LOGIN_REWARD_DAYS]);
    const int16_t* GetLoginRewardByIndex(int index) const;
    size_t GetLoginRewardCount() const { return m_LoginReward.size(); }
    void SetLoginRewardDay(int day) { m_iLoginRewardDay = day; }
    int GetLoginRewardDay() const { return m_iLoginRewardDay; }
    const std::array<int, 3>& GetQARuleData(int index) const;

    // Score messages of the share and result pages.
    std::string GetGameModeName(int mode) const;
    void GetCurrentShowScoreMessage(std::string& title, std::string& text, int kind) const;

    // A server result code in a one-button box over the page of that type
    // (SocialPages); unknown codes give an empty text.
    static void ShowErrorCode(int pageType, int16_t code);
    static int ErrorCodeText(int16_t code);

    // Notice mails: id and the four texts of a notice entry, in its order.
    struct NoticeMailInfo
    {
        uint64_t id = 0;
        std::string texts[4];
    };
    void AddNoticeMailInfo(const CSProto::NoticeEntry* entry);
    void ClearNoticeMailInfo();
    const NoticeMailInfo* GetNoticeMailInfoByIndex(int index) const;
    int GetNoticeMailInfoIndexByID(const uint64_t& id) const;
    size_t GetNoticeMailCount() const { return m_NoticeMails.size(); }
    void ResetReadActivityNoticeNum() { m_iReadNoticeCount = 0; }
    bool IsActivityDataChanged() const { return m_bNoticeMailsChanged; }
    void SetActivityUnchanged() { m_bNoticeMailsChanged = false; }

    // The last game's result as the result, rank-change and share pages
    // read it; the rules component gives the values their meaning.
    struct GameScoreData
    {
        bool valid = false;
        bool flag1 = false;
        bool flag2 = false;
        bool flag3 = false;
        int8_t mode = 1;
        int32_t value[11] = {}; // value 1 to value 11
        int32_t value12 = 0;
        int32_t value13 = 0;
        std::string playerId;
        uint8_t byte1 = 0;
        uint8_t byte2 = 0;
    };
    // Byte offset within the reply's item record of value 10's u16.
    static constexpr size_t SCORE_ITEM_VALUE_OFFSET = 803;
    const GameScoreData& GetGameScoreData() const { return m_GameScore; }
    // Fills the whole record from the result reply (125) and the rules'
    // values; a null reply leaves the reply's values at 0.
    void SetGameScoreData(const CSProto::SeasonScoreRes* reply, int8_t mode, int32_t value, bool flag1, bool flag2,
                          bool flag3, const std::string& playerId, int32_t value12, int32_t value13, uint8_t byte1,
                          uint8_t byte2);
    // Sharing unavailable for this session's share features; a true state
    // tells an open top-ten page.
    void SetShareState(bool state);
    bool GetShareState() const { return m_bShareState; }

    // The statistics of the current game that the result request sends.
    SafeCheckInfo& GetSafeCheckInfo() { return m_SafeCheck; }

    void SetIsRankSerail(bool serial) { m_bRankSerial = serial; }
    bool IsRankSerail() const { return m_bRankSerial; }

    // Mailbox: mails (GameDataMail.cpp).
    void RequestGetMailInfoList();
    void AddMail(const CSProto::MailEntry* entry);
    void ReorderMail(const MailInfo& mail);
    void DelMailInfoByID(uint64_t id);
    const MailInfo* GetMailInfoByID(uint64_t id) const;
    const MailInfo* GetMailInfoByIndex(int index) const;
    const MailInfo* GetRewardMailInfoByIndex(int index) const;
    int GetMailOrderIndexByID(uint64_t id) const;
    uint64_t GetRewardMailIDByOrderIndex(int index) const;
    size_t GetMailCount() const { return m_MailMap.size(); }
    size_t GetOrdinaryMailCount() const { return m_MailOrder.size(); }
    size_t GetRewardMailCount() const { return m_RewardMailOrder.size(); }
    void RequestFlagMailByIndex(int index);
    void RequestFlagMail(uint64_t id);
    void RequestGetMailAttach(uint64_t id);
    void RequestAcceptRewardMail();
    void SetInMailLayout(bool open);
    void SetInHeartLayout(bool open);
    int GetSystemMailProNum() const;
    int GetSystemMailNum() const;
    int GetNewSystemMailNum() const;
    int GetActivityMailProNum() const;
    int GetActivityMailNum() const;
    int GetNewActivityMailNum() const;
    bool IsMailInfoChanged() const { return m_bMailsChanged; }
    void SetMailInfoUnchanged() { m_bMailsChanged = false; }
    bool IsRewardMailInfoChanged() const { return m_bRewardMailsChanged; }
    void SetRewardMailInfoUnchanged() { m_bRewardMailsChanged = false; }
    bool IsMailFlagChanged() const { return m_bMailFlagChanged; }
    bool IsMailListReceived() const { return m_bMailListReceived; }
    int GetReadActivityNoticeNum() const { return m_iReadNoticeCount; }

    // Mailbox: papers.
    // True when the paper was stored.
    bool AddPaper(const CSProto::MailEntry* entry);
    bool RequestSendPaper(const std::string& receiverId, const std::string& text);
    void RequestFlagPaper(int index);
    const PaperInfo* GetPaperInfoByIndex(int index) const;
    int GetPaperCount() const { return int(m_Papers.size()); }
    int GetNotReadPaperCount() const;
    int GetNotReadPaperIDCount() const;
    bool FindPlayerInPaper(const std::string& playerId) const;
    void RequestDelPaperInfoAll();
    bool IsPaperInfoChanged() const { return m_bPapersChanged; }
    void SetPaperInfoUnchanged() { m_bPapersChanged = false; }
    void SetPaperInfoChanged() { m_bPapersChanged = true; }
    bool IsPaperInMainMenuShow() const { return m_bPaperInMainMenu; }
    void SetPaperInMainMenuShow(bool show) { m_bPaperInMainMenu = show; }
    bool IsLBSPaperRemind() const { return m_bLBSPaperRemind; }
    void SetLBSPaperRemind(bool remind) { m_bLBSPaperRemind = remind; }
    unsigned int GetPaperRequestID() const { return m_uPaperRequestID; }

    // Mailbox: hearts friends gave.
    void RequestGetHeartDataList();
    void AddHeart(const CSProto::HeartRec* record);
    bool ReorderHeart(HeartData& heart);
    void DelHeartDataByID(uint32_t id);
    void ReorderHeartDateChange(HeartData& heart, HeartData* previous, HeartData* next);
    void RequestAcceptHeart(int id);
    const HeartData* GetHeartDataByIndex(int index) const;
    const HeartData* GetHeartDataByID(uint32_t id) const;
    uint32_t GetHeartIDByOrderIndex(int index) const;
    int GetHeartCount() const { return int(m_HeartOrder.size()); }
    bool IsHeartDataGetFailed() const { return !m_bHeartListReceived; }
    bool IsHeartDataChanged() const { return m_bHeartsChanged; }
    void SetHeartDataUnchanged() { m_bHeartsChanged = false; }

    // Mailbox: the friends' top ten of each mode.
    void RequestTopTenList();
    void WaitUntilTopTenDataOK(void* context, TopTenWaiter waiter);
    int GetTopTenCountByMode(int mode) const;
    const TopTenData* GetTopTenDataByIndex(int index, int mode) const;
    int GetSelfTopTenMedalTypeByMode(int mode) const;

    static void SetQuitHandler(QuitHandler handler);
    // The debug console's quit: the same normal end as notification 118.
    static void ForceCrash();
    // The debug console's texture release; nothing to do here.
    void DelTextures() {}

    // Notification handlers: (command, decoded body, its size).
    void NotificationRecvNewMail(unsigned int cmd, const unsigned char* body, unsigned int length);
    void NotificationRecvNewHeart(unsigned int cmd, const unsigned char* body, unsigned int length);
    void NotificationRecvKillApp(unsigned int cmd, const unsigned char* body, unsigned int length);
    void NotificationCompress(unsigned int cmd, const unsigned char* body, unsigned int length);
    void NotificationStealHeart(unsigned int cmd, const unsigned char* body, unsigned int length);

    // Preloading.
    void StartPreloading();
    void StartPreloadingAfterLoginSuc(LoginUIComp* loginPage);
    // The login component going away: the end of preloading no longer
    // leads it to the splash screen.
    void ForgetLoginPage(const LoginUIComp* loginPage);
    bool IsPreloadingEnd() const { return m_uPreloadState == PRELOAD_ENDED; }
    void UpdateLoginPreLoading();
    void UpdatePreloadingBeforeLoginSuc();
    void UpdatePreloadingAfterLoginSuc();
    int GetPreloadStep() const { return m_iPreloadStep; }
    int GetPreloadState() const { return m_uPreloadState; }

    // Flags of the screen loader and the game flow.
    int8_t GetStartGameByte() const { return m_iStartGame; }
    void SetStartGameByte(int8_t value) { m_iStartGame = value; }
    bool IsInGame() const { return m_bInGame; }
    void SetInGame(bool inGame) { m_bInGame = inGame; }
    bool IsEnterLBS() const { return m_bEnterLBS; }
    void SetEnterLBS(bool enter) { m_bEnterLBS = enter; }
    bool IsItemSelect() const { return m_bItemSelect; }
    void SetItemSelect(bool shown) { m_bItemSelect = shown; }
    int GetGameMode() const { return m_iGameMode; }
    void SetGameMode(int mode) { m_iGameMode = mode; }
    // Written by the endless rules when play ends (their end reason: 1 time
    // out, 2 full board), read and reset to 0 by the endless game screen.
    int GetEndlessValue() const { return m_iEndlessValue; }
    void SetEndlessValue(int value) { m_iEndlessValue = value; }
    // Set once the main menu's textures have been queued (texture phases).
    bool IsMainMenuTextureLoaded() const { return m_bMainMenuTexture; }
    void SetMainMenuTextureLoaded(bool loaded) { m_bMainMenuTexture = loaded; }

    // Switches of the debug console.
    bool IsStarEffectOn() const { return m_bStarEffect; }
    void SetStarEffect(bool on) { m_bStarEffect = on; }
    bool IsLineEffectOn() const { return m_bLineEffect; }
    void SetLineEffect(bool on) { m_bLineEffect = on; }
    bool IsGameSaveOn() const { return m_bGameSave; }
    void SetGameSave(bool on) { m_bGameSave = on; }
    bool IsParticleEffectOn() const { return m_bParticleEffect; }
    void SetParticleEffect(bool on) { m_bParticleEffect = on; }
    bool IsBackEndOn() const { return m_bBackEnd; }
    void SetBackEnd(bool on) { m_bBackEnd = on; }

    // Debug output lines: "name value".
    void AddOutputFileInfo(const std::string& name, const std::string& value);
    const std::vector<std::string>& GetOutputFileInfo() const { return m_OutputInfos; }
    std::vector<std::string> TakeOutputFileInfo();

    int GetVideoTextureCount() const { return m_iVideoTextureCount; }
    float GetVideoMemory() const { return m_fVideoMemory; }

private:
    void ResetMailbox();
    void OnMailList(const CSProto::GetMailListRes& reply, unsigned int sequenceId);
    void OnMailListFailed(int code, unsigned int sequenceId);
    void OnMailAttach(const CSProto::RecvMailAttachRes& reply, unsigned int sequenceId);
    void OnMailAttachFailed(int code, unsigned int sequenceId);
    void AttachReplyArrived();
    void OnSendPaper(const CSProto::SendMailRes& reply, unsigned int sequenceId);
    void OnSendPaperFailed(int code, unsigned int sequenceId);
    void OnHeartList(const CSProto::GetHeartListRes& reply, unsigned int sequenceId);
    void OnHeartListFailed(int code, unsigned int sequenceId);
    void OnAcceptHeart(const CSProto::AcceptHeartRes& reply, unsigned int sequenceId);
    void OnAcceptHeartFailed(int code, unsigned int sequenceId);
    void RemoveAcceptedHearts(int id);
    void OnTopTen(const CSProto::GetFriendTopListRes& reply, unsigned int sequenceId);
    void OnTopTenFailed(int code, unsigned int sequenceId);
    void CallTopTenWaiter();
    void LogMailbox() const;
    void OnShopItemList(const CSProto::DiamondExchangeMartRes& reply, unsigned int sequenceId);
    void OnShopItemListFailed(int code, unsigned int sequenceId);
    void CallShopWaiter();
    void RunPreloadStep(int step, bool& repeat);
    // Handles the wait and the page left by the previous step; false while
    // waiting.
    bool PrepareStep();

    int8_t m_iStartGame;
    int8_t m_iPreloadStep;
    uint8_t m_uPreloadState;
    bool m_bInGame;
    bool m_bLoginSucceeded;
    bool m_bEnterLBS;
    bool m_bItemSelect;
    bool m_bStarEffect;
    bool m_bLineEffect;
    bool m_bGameSave;
    bool m_bParticleEffect;
    bool m_bBackEnd;
    bool m_bMainMenuTexture;
    int m_iGameMode;
    int m_iPreloadWaitFrames;
    int m_iPreloadPageToDelete;
    LoginUIComp* m_pLoginPage; // not owned: a component of the login entity
    int m_iVideoTextureCount;
    float m_fVideoMemory;
    float m_fStatisticsCountdown;
    std::vector<std::string> m_OutputInfos;

    int8_t m_iClickShopItemType;
    bool m_bServerTimeValid;
    bool m_bRankSerial;
    bool m_bShareState = false;
    GameScoreData m_GameScore;
    SafeCheckInfo m_SafeCheck;
    bool m_bShopPending;
    bool m_bShopSynced;
    int16_t m_iSelectedShopItemID;
    int16_t m_iSelectedShopItemType;
    uint64_t m_uServerTime;     // seconds
    float m_fSinceServerTime;   // seconds since m_uServerTime arrived
    ShopItemMap m_ShopItems[3]; // by ShopType
    ShopWaiter m_ShopWaiter;
    void* m_pShopWaiterContext; // the waiter's, not owned
    int m_iLoginRewardDay;
    std::vector<int16_t> m_LoginReward;
    // Mailbox.
    uint8_t m_uAttachPending = 0;
    bool m_bMailListReceived = false;
    bool m_bHeartListReceived = false;
    bool m_bPapersChanged = false;
    bool m_bPaperInMainMenu = false;
    bool m_bLBSPaperRemind = false;
    bool m_bRewardMailsChanged = false;
    bool m_bMailsChanged = false;
    bool m_bMailFlagChanged = false;
    bool m_bHeartsChanged = false;
    bool m_bTopTenWaiterArmed = false;
    unsigned int m_uMailListRequestID = 0;
    unsigned int m_uPaperRequestID = 0;
    unsigned int m_uHeartListRequestID = 0;
    unsigned int m_uTopTenRequestID = 0;
    std::map<uint64_t, MailInfo> m_MailMap;
    std::vector<uint64_t> m_MailOrder;       // no attachments, newest first
    std::vector<uint64_t> m_RewardMailOrder; // with attachments, newest first
    std::vector<PaperInfo> m_Papers;         // newest first
    std::string m_strPaperReceiver;
    std::string m_strPaperText;
    std::map<uint32_t, HeartData> m_HeartMap;
    std::vector<uint32_t> m_HeartOrder; // newest first
    void* m_pTopTenContext = nullptr;   // the waiter's, not owned
    TopTenWaiter m_TopTenWaiter;
    std::vector<TopTenData> m_QuickTopTen;
    std::vector<TopTenData> m_EndlessTopTen;
    // Output of notification 117; a member so that unpacking allocates nothing.
    std::array<unsigned char, COMPRESS_BUFFER_SIZE> m_DecompressBuffer;
    bool m_bNotificationsCreated = false;
    bool m_bNoticeMailsChanged;
    int m_iReadNoticeCount;
    int m_iEndlessValue = 0;
    // Kept by Initialize: the next notice-list reply replaces them.
    std::vector<NoticeMailInfo> m_NoticeMails;
};

} // namespace Lumora
