/*
 * Keeps the signed-in player's balances, level, mode records and toggles as the server last
 * reported them, and spends hearts, coins and items through orders. Replies and notifications
 * overwrite the balances, while the display getters subtract what is still unpaid, so a purchase
 * shows at once. A spend goes into m_Order when nothing is outstanding and into m_Queue otherwise;
 * one order is in flight at a time, and its reply sends the next batch or runs the stored waiter.
 * Failed orders stay in m_Order for a retry. Logging out drops pending requests before this state
 * and the other stores are cleared.
 */
#include "PlayerData.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <memory>

#include "MenuPages.h"
#include "NoticeManager.h"
#include "LBSFriendListData.h"
#include "FriendListData.h"
#include "FocusListData.h"
#include "AchieveManager.h"
#include "ActivityListData.h"
#include "CSReplySlot.h"
#include "Debug.h"
#include "DeploySettings.h"
#include "GameData.h"
#include "GameHelper.h"
#include "GameSave.h"
#include "GameSocketService.h"
#include "ItemData.h"
#include "KestrelPlatformUtil.h"
#include "LoginNM.h"
#include "NPIOSLoginService.h"
#include "IAPProductData.h"
#include "TutorialManager.h"
#include "NPMemberSlot2.h"
#include "NPMemberSlot3.h"
#include "PairlinkConfig.h"
#include "PairlinkModeConfig.h"
#include "SafeCheckInfo.h"
#include "SocialPages.h"
#include "StoreShell.h"
#include "TextureManager.h"
#include "TimeWraper.h"

namespace Lumora {

namespace {

// Four bits: the two-bit over-old-rank fields of both modes. SetToggleSetting relies on the mask
// covering them, so the endless field has to stay directly above the quick one.
constexpr uint32_t kRankBitsMask = 0xFu << PlayerData::TOGGLE_QUICK_RANK_BIT;

// Text ids of the spend error boxes and the leave-game box.
constexpr int kTextSpendErrorTitle = 174;
constexpr int kTextSpendErrorText = 175;
constexpr int kTextRetry = 142;
constexpr int kTextGiveUp = 143;
constexpr int kTextLogoutTitle = 170;
constexpr int kTextLogoutText = 171;
constexpr int kTextLogoutConfirm = 145;
constexpr int kTextLogoutCancel = 144;
// Used for a leave reason that kLeaveTexts does not list. It shares its id with
// kTextSpendErrorText, so a new translation of 175 changes both boxes.
constexpr int kTextLeaveOther = 175;

struct LeaveText
{
    uint8_t reason;
    int text;
};
// Reason 4 shows text 176, for example; reason 9 has no entry and falls back to kTextLeaveOther.
constexpr LeaveText kLeaveTexts[] = {{3, 177}, {4, 176}, {5, 180}, {6, 213}, {7, 209}};

// A rank of 0 stays 0.0 and any other is at least 1.0, so 7 becomes 7.0.
float RankValue(uint16_t rank)
{
    return rank == 0 ? 0.0f : std::max(1.0f, float(rank));
}

// A template because the quick and endless messages name these fields alike. It leaves rank,
// bestStageOrFever and maxClear alone; the callers fill or preserve those.
template <class Info>
void ApplyCommonRecord(PlayerData::ModeRecord& record, const Info& info)
{
    record.lastScore = int32_t(info.dwLastScore);
    record.score = int32_t(info.dwScore);
    record.maxCombo = info.wMaxCombo;
    record.goldMedals = info.wGoldMedal;
    record.silverMedals = info.wSilverMedal;
    record.bronzeMedals = info.wBronzeMedal;
    record.bestPlay = int32_t(info.dwBestPlay);
    record.bestScore = int32_t(info.dwBestScore);
    record.bestBomb = info.bBestBomb;
    record.seasonRank = RankValue(info.wSeasonRank);
    record.bestRank = RankValue(info.wBestRank);
    record.bestCombo = info.wBestCombo;
}

// The value before an update: the current one, or the new one when none
// has been known yet.
void Advance(int& previous, int& current, int fresh)
{
    // Has to run before current is overwritten. With previous -1 and current 1, a fresh 5 gives 5
    // and 5, so no change shows; a following 6 gives previous 5 and current 6.
    previous = previous == -1 ? fresh : current;
    current = fresh;
}

} // namespace

PlayerData::PlayerData()
{
    Initialize();
}

// The service's slots point at this object, so they must be gone before it is.
PlayerData::~PlayerData()
{
    ReleaseNotification();
}

// Shared by the constructor and Reset. It does not touch m_bNotificationsCreated, because Reset
// leaves the notifications registered and a cleared flag would let CreateNotification add them a
// second time.
void PlayerData::Initialize()
{
    m_bCoinInfoPending = false;
    m_bWaiterPending = false;
    m_bLogin = false;
    m_bOutOfGame = true;
    m_bOverOldRankPending = false;
    m_bGuest = false;
    m_uGender = 0;
    m_bPlayerReceived = false;
    // Not one of the reasons in kLeaveTexts; it stands until NotificationLeaveGame stores a real
    // one.
    m_uLeaveReason = 255;
    m_uVipAdd = 0;
    // Holds until DealCltConfig delivers a recover time other than 0.
    m_iHeartRecoverTotal = 600;
    m_uPlayerFlags = 0;
    m_bShareRefusalTold = false;
    m_iArborShareLeft = 0;
    m_uToggleSetting = 0;
    m_iDiamonds = 0;
    m_uCoins = 0;
    m_uSpendRequestID = 0;
    m_iHearts = 0;
    m_bFinishGameOnce = false;
    m_iHeartMax = 1;
    m_iHeartRecoverSeconds = 0;
    m_iExtraHearts = 0;
    m_fHeartElapsed = 0.0f;
    // -1 tells Advance that no earlier value is known, so the first record does not look like a
    // gain over the starting level.
    m_iPrevLevel = m_iPrevExp = m_iPrevLevelUpExp = -1;
    m_iLevel = 1;
    m_iExp = 0;
    m_iLevelUpExp = 1;
    m_Quick = ModeRecord();
    m_Endless = ModeRecord();
    m_strPlayerID.clear();
    m_strPlayerName.clear();
    m_strIconUrl.clear();
    m_bValidScore = true;
    m_strInvalid.clear();
    m_iActivityCredit = 0;
    m_iPendingItemCoins = 0;
    m_iPendingDiamonds = 0;
    m_iPendingHearts = 0;
    m_uOrdersThisFrame = 0;
    m_iAutoResends = 0;
    m_Order = CSProto::GoldCostOrder();
    m_Waiter = nullptr;
    m_pWaiterContext = nullptr;
    m_Queue.clear();
    m_BalanceCallback = nullptr;
    m_pBalanceContext = nullptr;
    m_uGameTicket = 0;
    m_bInviteInfoValid = false;
    BuildFlowDataMap();
}

// Rebuilds the map with one zero entry per day, keyed by the date as a number. The offsets run
// over 14 days whatever the weekday.
void PlayerData::BuildFlowDataMap()
{
    m_Flow.clear();
    // Today and its weekday from one reading of the game's clock (the
    // server's once synchronised), the clock GetTodayTimeStr reads too: near
    // midnight two clocks could name different days.
    long seconds = 0;
    TimeWraper::GetCurTime(seconds);
    const std::time_t now = static_cast<std::time_t>(seconds);
    std::tm today{};
    localtime_r(&now, &today);
    // From the first day of last week to the last day of this one.
    const int weekDay = today.tm_wday;
    // On a Wednesday (weekday 3) the offsets run from -9 to 4, from the Monday of the week before
    // to the coming Sunday.
    for (int offset = -(weekDay + 6); offset <= 7 - weekDay; ++offset) {
        std::tm day = today;
        // May leave the month, as in 2 - 9 = -7; mktime below turns that into the right day of the
        // previous month.
        day.tm_mday += offset;
        day.tm_hour = 12; // away from daylight-saving edges
        // Lets mktime work out daylight saving for this day instead of carrying over today's
        // setting.
        day.tm_isdst = -1;
        std::mktime(&day);
        // 5 March 2024 has tm_year 124 and tm_mon 2 and gives the key 20240305.
        m_Flow[(day.tm_year + 1900) * 10000 + (day.tm_mon + 1) * 100 + day.tm_mday] = 0.0f;
    }
}

// Received and sent bytes are added together. Without a service the last figure read is returned
// again.
float PlayerData::GetTodayFlow()
{
    // Connection type 1: the mobile network, the traffic the player pays for.
    constexpr int kMobile = 1;
    if (const GameSocketService* service = GameSocketService::GetInstance())
        m_fTodayFlow = float(service->GetTotalRecvBytes(kMobile) + service->GetTotalSendBytes(kMobile));
    return m_fTodayFlow;
}

std::string PlayerData::GetTodayTimeStr()
{
    // 5 March 2024 gives FLOW20240305, the same digits as that day's key in m_Flow.
    char key[32];
    std::snprintf(key, sizeof(key), "FLOW%d%02d%02d", TimeWraper::GetYear(), TimeWraper::GetMonth(),
                  TimeWraper::GetDay());
    return key;
}

// The requests go first: a late reply to a spend or query would otherwise write the old player's
// balances into the cleared state. A stored waiter is dropped without being called.
void PlayerData::Reset()
{
    if (GameSocketService* service = GameSocketService::GetInstance())
        service->RemoveRequest(this);
    Initialize();
    SocialPages::Get().CloseItemSelect();
}

// Can be called repeatedly: once registered it does nothing, and without a service the flag stays
// false so that a later call can still register.
void PlayerData::CreateNotification()
{
    GameSocketService* service = GameSocketService::GetInstance();
    if (service == nullptr || m_bNotificationsCreated)
        return;
    using Slot = NPMemberSlot3<PlayerData, unsigned int, const unsigned char*, unsigned int>;
    service->AddNotification(CMD_LEAVE_GAME, std::make_unique<Slot>(this, &PlayerData::NotificationLeaveGame));
    service->AddNotification(CMD_PLAYER, std::make_unique<Slot>(this, &PlayerData::NotificationUpdatePlayerData));
    m_bNotificationsCreated = true;
}

// Removes the pending requests as well as the notifications, since their reply slots point at this
// object too.
void PlayerData::ReleaseNotification()
{
    GameSocketService* service = GameSocketService::GetInstance();
    if (service == nullptr)
        return;
    service->RemoveNotification(this, CMD_LEAVE_GAME);
    service->RemoveNotification(this, CMD_PLAYER);
    service->RemoveRequest(this);
    m_bNotificationsCreated = false;
}

bool PlayerData::IsOffline() const
{
    // A missing configuration counts as online.
    return PairlinkConfig::self != nullptr && PairlinkConfig::self->IsOffline();
}

// Hearts in unpaid orders are already taken off: 5 hearts, 2 extra and 1 pending show 6. Offline
// the maximum is shown, as spending costs nothing there.
int PlayerData::GetDisplayTotalHeartNumber() const
{
    if (IsOffline())
        return m_iHeartMax;
    return m_iHearts + m_iExtraHearts - m_iPendingHearts;
}

// With 1000 coins, 300 pending and a credit of 50 this gives 750. The credit is local and is
// dropped whenever the server sends a new coin total.
int PlayerData::GetDisplayItemCoinNumber() const
{
    if (IsOffline())
        return OFFLINE_BALANCE;
    return int(m_uCoins) - m_iPendingItemCoins + m_iActivityCredit;
}

int PlayerData::GetDisplayDiamondNumber() const
{
    if (IsOffline())
        return OFFLINE_BALANCE;
    return m_iDiamonds - m_iPendingDiamonds;
}

// The argument is the new total, not the amount won, so it replaces the balance and the local
// credit ends with it.
void PlayerData::UpdateCoinNumFromReward(int coins)
{
    m_uCoins = uint32_t(coins);
    m_iActivityCredit = 0;
}

// The reply carries balances after the exchange, so they are stored rather than added.
void PlayerData::DealDiamondToGoldData(const CSProto::DiamondToGoldRes& reply)
{
    ApplyHeartInfo(reply.stHeartInfo);
    UpdateCoinNumFromReward(int(reply.dwValue1));
    m_iDiamonds = int32_t(reply.dwValue2);
}

// The elapsed time must restart together with the countdown, because Update compares the two.
void PlayerData::ApplyHeartInfo(const CSProto::HeartInfo& heart)
{
    m_iHearts = int(heart.dwHeartNum);
    m_iExtraHearts = int(heart.dwHeartValue);
    m_iHeartRecoverSeconds = int(heart.dwRecoverTime);
    m_fHeartElapsed = 0.0f;
}

void PlayerData::Update(float seconds)
{
    if (!m_bPlayerReceived)
        return;
    // Stands before the heart checks so that the count restarts on each frame even with full
    // hearts; StartOrder numbers the orders of one frame with it.
    m_uOrdersThisFrame = 0;
    if (m_bCoinInfoPending || GetDisplayTotalHeartNumber() >= m_iHeartMax || !m_bLogin)
        return;
    // The cut to whole seconds means the query goes out just past the countdown: with 30 seconds
    // left, 30.9 elapsed still gives 0, and 31.0 gives -1 and asks the server. Hearts are never
    // added locally.
    if (m_iHeartRecoverSeconds - int(m_fHeartElapsed) < 0)
        RequestCoinNum();
    else
        m_fHeartElapsed += seconds;
}

// The pending flag keeps a single query in flight, as Update would otherwise send one per frame.
// Both reply handlers clear it.
void PlayerData::RequestCoinNum()
{
    GameSocketService* service = GameSocketService::GetInstance();
    if (service == nullptr || m_bCoinInfoPending)
        return;
    m_bCoinInfoPending = true;
    uint8_t request = 0;
    service->SendCrsMsg(
        CMD_QUERY_GOLD, &request, sizeof(request), CSProto::MakeReplySlot(this, &PlayerData::OnQueryGold),
        std::make_unique<NPMemberSlot2<PlayerData, int, unsigned int>>(this, &PlayerData::OnQueryGoldFailed));
}

void PlayerData::OnQueryGold(const CSProto::QueryGoldInfoRes& reply, unsigned int)
{
    // Cleared for a refused query as well, or no further one could be sent; only a result of 0
    // changes the hearts.
    m_bCoinInfoPending = false;
    if (reply.nResult == 0)
        ApplyHeartInfo(reply.stHeartInfo);
}

void PlayerData::OnQueryGoldFailed(int, unsigned int)
{
    m_bCoinInfoPending = false;
}

// Holds one callback at a time: a second call before the reply replaces the first caller's context
// and callback. Without a service nothing is sent and the callback is not run by this call.
void PlayerData::RequestBalance(void* context, BalanceCallback callback)
{
    m_pBalanceContext = context;
    m_BalanceCallback = std::move(callback);
    GameSocketService* service = GameSocketService::GetInstance();
    if (service == nullptr)
        return;
    CSProto::BalanceQueryReq request{};
    const std::string platform = DeploySettings::GetString(PAYMENT_PLATFORM_SETTING);
    std::snprintf(request.szText1, sizeof(request.szText1), "%s", "sss");
    // snprintf cuts a platform name that is too long for the field and still ends it with a zero.
    std::snprintf(request.szText2, sizeof(request.szText2), "%s", platform.c_str());
    std::snprintf(request.szText3, sizeof(request.szText3), "%s", "1");
    service->SendCrsMsg(
        CMD_BALANCE_QUERY, reinterpret_cast<unsigned char*>(&request), sizeof(request),
        CSProto::MakeReplySlot(this, &PlayerData::OnBalance),
        std::make_unique<NPMemberSlot2<PlayerData, int, unsigned int>>(this, &PlayerData::OnBalanceFailed));
}

// A result other than 0 leaves the diamonds as they were; the callback receives the result either
// way.
void PlayerData::OnBalance(const CSProto::BalanceQueryRes& reply, unsigned int)
{
    if (reply.nResult == 0)
        m_iDiamonds = int32_t(reply.dwBalance);
    if (m_BalanceCallback)
        m_BalanceCallback(m_pBalanceContext, reply.nResult, false);
}

void PlayerData::OnBalanceFailed(int, unsigned int)
{
    // The result is 0 here as in a good reply, so callers must look at the last argument to
    // recognise a lost query.
    if (m_BalanceCallback)
        m_BalanceCallback(m_pBalanceContext, 0, true);
}

// Sends nothing unless the server configuration has switched invite rewards on (see
// DealCltConfig).
void PlayerData::SendInviteRewardReq()
{
    GameSocketService* service = GameSocketService::GetInstance();
    if (service == nullptr || PairlinkConfig::self == nullptr || !PairlinkConfig::self->IsUsingInviteReward())
        return;
    Debug::Trace("BrindleGame PlayerData::SendInviteRewardReq inviteCount = %d", m_iInviteCount);
    uint32_t request = 0;
    service->SendCrsMsg(
        CMD_INVITE_REWARD, reinterpret_cast<unsigned char*>(&request), sizeof(request),
        CSProto::MakeReplySlot(this, &PlayerData::OnInviteReward),
        std::make_unique<NPMemberSlot2<PlayerData, int, unsigned int>>(this, &PlayerData::OnInviteRewardFailed));
}

void PlayerData::OnInviteReward(const CSProto::InviteFriendSuccRes& reply, unsigned int)
{
    if (reply.iResult != 0)
        return;
    // The count is taken from any accepted reply, with or without a reward; the balances below are
    // read only when there is one.
    m_iInviteCount = reply.bValue;
    m_bInviteInfoValid = true;
    if (reply.bHasReward == 0)
        return;
    m_iDiamonds = int32_t(reply.dwValue3);
    m_uCoins = reply.dwValue5;
    m_iActivityCredit = 0;
    ApplyHeartInfo(reply.stHeartInfo);
    // The counts after the heart record and after the diamonds, then the one
    // before the heart record.
    MenuPages::Get().MainMenuInviteReward(reply.wValue2, reply.wValue4, reply.wValue1);
}

// Nothing to undo, as the request sets no pending flag. A count lowered by DeductInviteCount stays
// lowered until another reply or SetCurrentInviteInfo replaces it.
void PlayerData::OnInviteRewardFailed(int, unsigned int) {}

// Lowers the count before the server answers; the reply then overwrites it with the server's own
// count. At 0 nothing is sent.
void PlayerData::DeductInviteCount()
{
    if (m_iInviteCount < 1)
        return;
    --m_iInviteCount;
    m_bInviteInfoValid = true;
    SendInviteRewardReq();
}

void PlayerData::SetCurrentInviteInfo(int count)
{
    // -1 stands for no count and leaves the old one and its valid flag alone; 0 is a real count.
    if (count == -1)
        return;
    m_iInviteCount = count;
    m_bInviteInfoValid = true;
}

// Bits set in TOGGLE_SETTING are stored inverted, so an all-zero word reads those toggles as on
// and the others as off.
bool PlayerData::GetToggleSetting(int bit) const
{
    // Shifting a 32-bit word by a negative count or by more than 31 is undefined, hence the check
    // before any shift.
    if (bit < 0 || bit > 31)
        return false;
    bool set = (m_uToggleSetting >> bit) & 1u;
    return (TOGGLE_SETTING >> bit) & 1u ? !set : set;
}

// Applies the same inversion as GetToggleSetting, so reading a toggle back returns what was set.
// Only the local word changes; no message is sent here.
void PlayerData::ModifyToggleSetting(int bit, bool on)
{
    if (bit < 0 || bit > 31)
        return;
    bool stored = (TOGGLE_SETTING >> bit) & 1u ? !on : on;
    if (stored)
        m_uToggleSetting |= 1u << bit;
    else
        m_uToggleSetting &= ~(1u << bit);
}

// Takes over the whole word at login. From a later record, the bits in kRankBitsMask keep their
// local values and the rest come from the server.
void PlayerData::SetToggleSetting(uint32_t word, bool fromServer)
{
    // Only the login record replaces the over-old-rank bits; later records
    // may predate what this client has just sent.
    if (!fromServer)
        word = (word & ~kRankBitsMask) | (m_uToggleSetting & kRankBitsMask);
    m_uToggleSetting = word;
    Debug::Trace("[PlayerData] ToggleSetting: %d", int(m_uToggleSetting));
}

// The two-bit field holds the value plus one: 0 reads as -1 for nothing stored, and 1 to 3 read as
// 0 to 2. Any mode but 1 reads the endless field, so callers check the mode first.
int PlayerData::StoredOverOldRank(int mode) const
{
    int bit = mode == 1 ? TOGGLE_QUICK_RANK_BIT : TOGGLE_ENDLESS_RANK_BIT;
    return int((m_uToggleSetting >> bit) & 3u) - 1;
}

// The stored value can only go down. With 1 stored, a 2 or another 1 is ignored, while a 0 is
// written and sent.
void PlayerData::SetOverOldRank(int mode, unsigned value)
{
    if (value > 2 || (mode != 1 && mode != 2))
        return;
    int stored = StoredOverOldRank(mode);
    if (stored >= 0 && int(value) >= stored)
        return;
    int bit = mode == 1 ? TOGGLE_QUICK_RANK_BIT : TOGGLE_ENDLESS_RANK_BIT;
    // The field is emptied before the new value goes in, or old bits would mix with it: 1 is
    // stored as binary 10.
    m_uToggleSetting = (m_uToggleSetting & ~(3u << bit)) | ((value + 1) << bit);
    m_bOverOldRankPending = true;
    if (GameSocketService* service = GameSocketService::GetInstance()) {
        // Sends the field's first bit and its new content. No reply slot is given, so the local
        // word is already final when the message leaves.
        CSProto::SetToggleBitReq request{uint8_t(bit), uint8_t(value + 1)};
        service->SendCrsMsg(CMD_TOGGLE_BIT, reinterpret_cast<unsigned char*>(&request), sizeof(request), nullptr,
                            nullptr);
    }
}

// Reports a change once. Both modes share the pending flag, and it is cleared before the mode is
// checked, so the first call uses it up whichever mode it asks for.
int PlayerData::GetOverOldRank(int mode)
{
    if (!m_bOverOldRankPending)
        return -1;
    m_bOverOldRankPending = false;
    if (mode != 1 && mode != 2)
        return -1;
    return StoredOverOldRank(mode);
}

// Stores a full player record, from login or from a server notification. fromLogin matters only
// for the toggle word.
void PlayerData::DealCltPlayer(const CSProto::CltPlayer& record, bool fromLogin)
{
    // Opens Update, which does nothing until a record has come in.
    m_bPlayerReceived = true;
    m_uGender = record.bGender;
    m_iArborShareLeft = record.bValue;
    Advance(m_iPrevLevel, m_iLevel, record.wLevel);
    Advance(m_iPrevExp, m_iExp, int(record.dwExp));
    Advance(m_iPrevLevelUpExp, m_iLevelUpExp, int(record.dwLevelUpExp));
    SetToggleSetting(record.dwToggleSetting, fromLogin);
    if (TutorialManager* tutorials = TutorialManager::self)
        tutorials->SetTutorialBits();
    m_uCoins = record.dwCoin;
    m_iActivityCredit = 0;
    ApplyHeartInfo(record.stHeartInfo);
    if (ItemData* items = ItemData::self)
        items->DealItemRemaining(record.stItemInfo);
    if (AchieveManager* achievements = AchieveManager::self)
        achievements->DealAchieveAddition(record.abAchieveInfo);
    ApplyModeRecords(record.stQuickPlayInfo, record.stEndlessInfo);
    m_uPlayerFlags = record.dwValue;
    if (FocusListData* focus = FocusListData::self)
        focus->SetFocusDataMaxNum(record.wFocusMaxNum);
}

// bestStageOrFever holds the best stage in a quick record and the best fever in an endless one;
// maxClear is filled for endless only.
PlayerData::ModeRecord PlayerData::QuickRecordOf(const CSProto::QuickPlayInfo& info)
{
    ModeRecord record;
    ApplyCommonRecord(record, info);
    record.bestStageOrFever = info.bBestStage;
    return record;
}

PlayerData::ModeRecord PlayerData::EndlessRecordOf(const CSProto::EndlessInfo& info)
{
    ModeRecord record;
    ApplyCommonRecord(record, info);
    record.bestStageOrFever = info.bBestFever;
    record.maxClear = info.wMaxClear;
    return record;
}

void PlayerData::SetModeRecord(int mode, const ModeRecord& record)
{
    ModeRecord& target = mode == 1 ? m_Quick : m_Endless;
    // The incoming record never has a rank filled in, so a plain copy would wipe the known one; it
    // is saved and put back.
    const float rank = target.rank;
    target = record;
    target.rank = rank;
}

void PlayerData::ApplyModeRecords(const CSProto::QuickPlayInfo& quick, const CSProto::EndlessInfo& endless)
{
    SetModeRecord(1, QuickRecordOf(quick));
    SetModeRecord(2, EndlessRecordOf(endless));
}

// Takes in the server's answer to a finished game. Advance leaves the level and experience from
// before the reply in the previous fields, so that the gain can be shown.
void PlayerData::DealSeasonScore(const CSProto::SeasonScoreRes& reply)
{
    Advance(m_iPrevLevel, m_iLevel, reply.wLevel);
    Advance(m_iPrevExp, m_iExp, int(reply.dwValue8));
    Advance(m_iPrevLevelUpExp, m_iLevelUpExp, int(reply.dwValue9));
    m_uCoins = reply.dwValue11;
    m_iActivityCredit = 0;
    // The diamond field counts only when this flag is set; otherwise the known balance stays.
    if (reply.bValue5 != 0)
        m_iDiamonds = int32_t(reply.dwValue10);
    ApplyHeartInfo(reply.stHeartInfo);
    ApplyModeRecords(reply.stQuickPlayInfo, reply.stEndlessInfo);
    if (AchieveManager* achievements = AchieveManager::self) {
        // The achievements this game reached, for the result page's banner.
        achievements->DealAchieveUnlock(reply.wValue13);
        achievements->DealAchieveAddition(reply.abValue);
    }
    if (ItemData* items = ItemData::self)
        items->DealItemRemaining(reply.stItemInfo);
    if (FocusListData* focus = FocusListData::self)
        focus->SetFocusDataMaxNum(reply.wValue20);
}

// Only writes a trace line; nothing is sent or stored.
void PlayerData::PostOss(float totalSeconds, int rankChange, int maxCombo, int bombsEarned, int specialsTapped,
                         int stageOrFever, int mapIndex, int64_t firstComboMillis, const std::vector<int>& comboLengths,
                         const SafeCheckInfo& statistics)
{
    std::string combos;
    // A comma goes before every length but the first: 3 and 5 become 3,5, and an empty list gives
    // an empty string.
    for (int length : comboLengths)
        combos += (combos.empty() ? "" : ",") + std::to_string(length);
    Debug::Trace("PlayerData::PostOss time %.3f rank change %d max combo %d bombs %d specials %d stage/fever %d "
                 "map %d first combo %lld ms combos [%s] double %d/%d quadruple %d/%d pause %d ms\n",
                 double(totalSeconds), rankChange, maxCombo, bombsEarned, specialsTapped, stageOrFever, mapIndex,
                 static_cast<long long>(firstComboMillis), combos.c_str(), int(statistics.m_iDoublePlaced),
                 int(statistics.m_iDoubleRemoved), int(statistics.m_iQuadruplePlaced),
                 int(statistics.m_iQuadrupleRemoved), int(statistics.m_iPauseTime));
}

void PlayerData::DealStaticCltPlayer(const CSProto::CltStaticPlayer& record)
{
    // strnlen stops at the end of the field, so text that fills it without a closing zero is still
    // read correctly.
    m_strPlayerID.assign(record.szPlayerID, strnlen(record.szPlayerID, sizeof(record.szPlayerID)));
    m_strPlayerName.assign(record.szName, strnlen(record.szName, sizeof(record.szName)));
    m_strIconUrl.assign(record.szIconUrl, strnlen(record.szIconUrl, sizeof(record.szIconUrl)));
}

// Spreads the server's configuration over the stores that exist at this moment; one that is
// missing is skipped and does not get the values later from here.
void PlayerData::DealCltConfig(const CSProto::CltConfig& config)
{
    PairlinkModeConfig::SetDynamicGameplayData(&config);
    if (LBSFriendListData* nearby = LBSFriendListData::self) {
        nearby->SetMaxNoResponseSendNum(config.wMaxNoResponseSend);
        nearby->SetPaperMaxSize(config.wPaperMaxSize);
    }
    m_iHeartMax = config.bMaxHeart;
    if (GameData* data = GameData::self) {
        int16_t rewards[GameData::LOGIN_REWARD_DAYS];
        for (int day = 0; day < GameData::LOGIN_REWARD_DAYS; ++day)
            rewards[day] = int16_t(config.stLoginReward.awDayReward[day]);
        data->SetLoginReward(rewards);
    }
    // A 0 is a field an older server does not send: the client's own
    // values stay (a bomb every 0 removals, or a score cap of 0, would
    // break every game).
    if (PairlinkConfig* gameplay = PairlinkConfig::self) {
        if (config.bBombKillCount != 0)
            gameplay->SetQuickBombInterval(config.bBombKillCount);
    }
    // The value arrives with 100 added: 120 is stored as 20.
    m_uVipAdd = uint8_t(config.bVipAdd - 100);
    if (LoginNM* login = LoginNM::self) {
        // The lower limit keeps a 0 or a very short interval from the server from causing a flood
        // of heartbeats.
        login->m_fHeartBeatTime = std::max(float(config.bHeartBeatTime), HEART_BEAT_TIME_LIMIT);
        login->m_fHeartBeatTime2 = std::max(float(config.bHeartBeatTime2), HEART_BEAT_TIME_LIMIT);
    }
    if (config.wHeartRecoverTime != 0)
        m_iHeartRecoverTotal = config.wHeartRecoverTime;
    if (GameData* data = GameData::self) {
        SafeCheckInfo& statistics = data->GetSafeCheckInfo();
        statistics.Init();
        // The count comes from the message, so it is limited to the array's size before it drives
        // the loop.
        const size_t count = std::min<size_t>(config.stSafeCheck.wCount, std::size(config.stSafeCheck.awValue));
        for (size_t i = 0; i < count; ++i)
            statistics.AddThreshold(config.stSafeCheck.awValue[i]);
    }
    if (AchieveManager* achievements = AchieveManager::self) {
        for (int i = 0; i < int(std::size(config.astAchieve)); ++i)
            achievements->InitAchieveConfig(i, &config.astAchieve[i]);
    }
    if (PairlinkConfig* gameplay = PairlinkConfig::self) {
        if (config.dwValue1 != 0)
            gameplay->SetScoreCap(config.dwValue1);
        gameplay->SetUsingInviteReward(config.bInviteReward);
    }
    if (FocusListData* focus = FocusListData::self)
        focus->SetFocusDataMinNum(config.bFocusMinNum);
}

// The price of one slot, reduced to eight tenths when the selection is the same as last time; 99
// becomes 79, as the division rounds down. ItemData must exist, which both callers check first.
int PlayerData::EventCost(int slot) const
{
    const ItemData* items = ItemData::self;
    // Keeps 16 bits, the width of the event field that the price is sent in.
    int price = items->GetSelectedItemGoldPrice(slot) & 0xFFFF;
    return items->GetSameAsLastTime() ? price * 8 / 10 : price;
}

int PlayerData::ItemsPrice() const
{
    const ItemData* items = ItemData::self;
    if (items == nullptr)
        return 0;
    int total = 0;
    // A slot costs coins only when no owned item of its kind is left to show; empty slots hold -1.
    for (int slot = 0; slot < ItemData::SELECT_SLOTS; ++slot)
        if (items->GetSelectedItemID(slot) != -1 && items->GetSelectedItemDisplayNum(slot) < 1)
            total += EventCost(slot);
    // The activity's factor is in tenths and applies to the sum, so rounding happens once: 300
    // with a factor of 8 gives 240. EventCost does not include it.
    if (ActivityListData::self != nullptr) {
        if (const ActivityData* activity = ActivityListData::self->GetActiveActivityData(0))
            total = total * activity->special / 10;
    }
    return total;
}

// Checks against the display numbers, so hearts and coins promised to unpaid orders cannot be
// promised again.
bool PlayerData::CanUseCoin(uint16_t hearts, bool withItems) const
{
    if (IsOffline())
        return true;
    if (GetDisplayTotalHeartNumber() < hearts)
        return false;
    if (!withItems)
        return true;
    int need = ItemsPrice();
    if (uint32_t(GetDisplayItemCoinNumber()) >= uint32_t(need))
        return true;
    Debug::Trace("PlayerData::CanUseCoin price failed my coin:%d; need:%d\n", GetDisplayItemCoinNumber(), need);
    return false;
}

// Writes one event per selected slot, starting at first and stopping before maximum, and returns
// how many it wrote. With first 1 and two selected slots it fills entries 1 and 2 and returns 2.
int PlayerData::BuildUseCoinRequestEvent(CSProto::GoldCostEvent* events, int first, int maximum, uint8_t category,
                                         int value)
{
    const ItemData* items = ItemData::self;
    int index = first;
    if (items == nullptr)
        return 0;
    for (int slot = 0; slot < ItemData::SELECT_SLOTS && index < maximum; ++slot) {
        int id = items->GetSelectedItemID(slot);
        if (id == -1)
            continue;
        CSProto::GoldCostEvent& event = events[index++];
        event = CSProto::GoldCostEvent();
        event.wCostType = uint16_t(items->GetSelectedItemPriceType(slot));
        event.bValue1 = category;
        event.bValue2 = 1;
        event.dwCost = uint32_t(value);
        // Carries the item's id despite its name; RefreshUseCoinNumber reads it back as an index.
        event.dwTime = uint32_t(id);
        // An owned item is paid with one piece of itself, a coin item with its price. Other price
        // types keep the initial wValue.
        if (event.wCostType == COST_OWNED_ITEM)
            event.wValue = 1;
        else if (event.wCostType == COST_ITEM_COINS)
            event.wValue = uint16_t(EventCost(slot));
    }
    return index - first;
}

void PlayerData::StartOrder()
{
    int frame = StoreShell::Get().FrameCount();
    // The frame fills the low half and the order's number within the frame the high half, so two
    // orders in one frame differ: the second in frame 500 gets 4294967796. It must be set after
    // m_Order is cleared.
    m_Order.ullTime = (uint64_t(m_uOrdersThisFrame) << 32) + uint32_t(frame);
    ++m_uOrdersThisFrame;
}

// True means the spend was accepted here, not that the server has taken it;
// WaitUntilUseCoinRequestFinish tells when that is done. Hearts come first and the items follow.
bool PlayerData::UseCoin(uint16_t hearts, uint8_t category, uint8_t itemFlag, bool withItems, int itemValue, int value)
{
    if (IsOffline())
        return true;
    if (!CanUseCoin(hearts, withItems))
        return false;
    CSProto::GoldCostEvent heart{};
    heart.wCostType = COST_HEARTS;
    heart.wValue = hearts;
    heart.bValue1 = category;
    heart.bValue2 = itemFlag;
    heart.dwCost = uint32_t(value);
    heart.dwTime = uint32_t(itemValue);
    // An order that failed has no request id but still has its events, so bCount has to be checked
    // too; otherwise a new spend would overwrite it.
    if (m_Queue.empty() && m_uSpendRequestID == 0 && m_Order.bCount == 0) {
        m_Order = CSProto::GoldCostOrder();
        m_Order.astEvent[0] = heart;
        m_Order.bCount = 1;
        if (withItems)
            m_Order.bCount =
                uint8_t(1 + BuildUseCoinRequestEvent(m_Order.astEvent, 1, MAX_ORDER_EVENTS, category, value));
        StartOrder();
        RequestUseCoin();
    } else {
        // Waits behind the outstanding order; OnUseCoin moves it into a later one.
        m_Queue.push_back(heart);
        if (withItems) {
            CSProto::GoldCostEvent items[ItemData::SELECT_SLOTS];
            int count = BuildUseCoinRequestEvent(items, 0, ItemData::SELECT_SLOTS, category, value);
            m_Queue.insert(m_Queue.end(), items, items + count);
        }
    }
    if (ItemData* items = ItemData::self) {
        // Zeroed right after it is added, so the next spend does not credit the same amount again.
        m_iActivityCredit += items->GetActivityPriceCount();
        items->SetActivityPriceCount(0);
    }
    // Comes after the events are in the order or the queue, since it counts them there.
    RefreshUseCoinNumber();
    return true;
}

// Recounts everything from the queue and the order instead of adjusting totals, so events that
// have been paid simply drop out. It must follow each change to either.
void PlayerData::RefreshUseCoinNumber()
{
    m_iPendingItemCoins = 0;
    m_iPendingDiamonds = 0;
    m_iPendingHearts = 0;
    int itemCounts[ITEM_TYPES] = {};
    auto add = [&](const CSProto::GoldCostEvent& event) {
        switch (event.wCostType) {
        case COST_HEARTS: m_iPendingHearts += event.wValue; break;
        case COST_ITEM_COINS: m_iPendingItemCoins += event.wValue; break;
        case COST_OWNED_ITEM:
            // The id indexes a fixed array, so one outside it is skipped.
            if (event.dwTime < uint32_t(ITEM_TYPES))
                itemCounts[event.dwTime] += event.wValue;
            break;
        default: break;
        }
    };
    for (const CSProto::GoldCostEvent& event : m_Queue)
        add(event);
    for (int i = 0; i < m_Order.bCount && i < MAX_ORDER_EVENTS; ++i)
        add(m_Order.astEvent[i]);
    // Zero counts are passed on too, which clears items that are no longer pending.
    if (ItemData* items = ItemData::self)
        for (int item = 0; item < ITEM_TYPES; ++item)
            items->SetUseItemNum(item, itemCounts[item]);
}

// Sends m_Order as it stands, for a first try and for a retry alike, so a resent order keeps its
// ullTime. A request id other than 0 means one is already under way.
void PlayerData::RequestUseCoin()
{
    GameSocketService* service = GameSocketService::GetInstance();
    if (service == nullptr || m_uSpendRequestID != 0)
        return;
    m_uSpendRequestID = service->SendCrsMsg(
        CMD_COST_ORDER, reinterpret_cast<unsigned char*>(&m_Order), sizeof(m_Order),
        CSProto::MakeReplySlot(this, &PlayerData::OnUseCoin),
        std::make_unique<NPMemberSlot2<PlayerData, int, unsigned int>>(this, &PlayerData::OnUseCoinFailed));
}

void PlayerData::OnUseCoin(const CSProto::CostGoldOrderRes& reply, unsigned int)
{
    // Cleared before anything else, or RequestUseCoin below would refuse to send the next batch.
    m_uSpendRequestID = 0;
    if (reply.nResult != 0) {
        // A refusal stays a refusal: resending the same order would loop.
        if (m_bWaiterPending)
            ShowCoinWaitingErrorMsgBox();
        // The refused order stays in m_Order: its cost is still taken off the display, and the
        // retry button can send it.
        return;
    }
    m_iAutoResends = 0;
    ApplyHeartInfo(reply.stHeartInfo);
    m_uCoins = reply.dwCoin;
    m_iActivityCredit = 0;
    if (ItemData* items = ItemData::self)
        items->DealItemRemaining(reply.stItemInfo);
    m_uGameTicket = reply.stHeartInfo.ullHeartTime;
    if (m_Queue.empty()) {
        // The paid order must be emptied before the recount, or its cost would be taken off the
        // new balance a second time.
        m_Order.bCount = 0;
        RefreshUseCoinNumber();
        SocialPages::Get().SetPageVisible(PT_WAITING, false);
        m_bWaiterPending = false;
        // Last, because the waiter may start another spend and needs to find the order and flags
        // settled.
        CallWaiter();
        return;
    }
    // Moves as many queued events as fit into a new order and leaves the rest queued. A waiter
    // keeps waiting through these batches.
    m_Order = CSProto::GoldCostOrder();
    StartOrder();
    size_t count = std::min<size_t>(MAX_ORDER_EVENTS, m_Queue.size());
    std::copy(m_Queue.begin(), m_Queue.begin() + long(count), m_Order.astEvent);
    m_Order.bCount = uint8_t(count);
    m_Queue.erase(m_Queue.begin(), m_Queue.begin() + long(count));
    RequestUseCoin();
    RefreshUseCoinNumber();
}

// With no one waiting, the failure passes silently and the order is kept; the next
// WaitUntilUseCoinRequestFinish finds it and shows the error box.
void PlayerData::OnUseCoinFailed(int code, unsigned int)
{
    m_uSpendRequestID = 0;
    if (!m_bWaiterPending)
        return;
    // Only a lost order is sent again on its own, and only a few times.
    if (!m_bOutOfGame && m_iAutoResends < MAX_AUTO_RESENDS) {
        ++m_iAutoResends;
        Debug::Trace("PlayerData::OnUseCoinFailed %d, resend %d", code, m_iAutoResends);
        RequestUseCoin();
        return;
    }
    ShowCoinWaitingErrorMsgBox();
}

// Empties the stored waiter before calling it, so it cannot run twice and may itself register a
// new one.
void PlayerData::CallWaiter()
{
    Waiter waiter = std::move(m_Waiter);
    void* context = m_pWaiterContext;
    m_Waiter = nullptr;
    m_pWaiterContext = nullptr;
    if (waiter)
        waiter(context);
}

// Runs the waiter at once when offline or when nothing is owed; otherwise it is stored, replacing
// an earlier one.
void PlayerData::WaitUntilUseCoinRequestFinish(Waiter waiter, void* context, bool showWaiting)
{
    bool outstanding = !m_Queue.empty() || m_uSpendRequestID != 0 || m_Order.bCount != 0;
    if (IsOffline() || !outstanding) {
        if (waiter)
            waiter(context);
        return;
    }
    m_Waiter = std::move(waiter);
    m_pWaiterContext = context;
    if (showWaiting)
        SocialPages::Get().SetPageVisible(PT_WAITING, true);
    // Events without a request in flight mean the order failed or was refused earlier, so no reply
    // will come and the player is asked right away.
    if (m_uSpendRequestID != 0)
        m_bWaiterPending = true;
    else
        ShowCoinWaitingErrorMsgBox();
}

void PlayerData::ShowCoinWaitingErrorMsgBox()
{
    // Nothing is in flight while the box is open. The waiter itself stays stored, so a successful
    // retry still reaches it.
    m_bWaiterPending = false;
    SocialPages::Get().ShowGameBox(PT_NONE, false, GetTranslation(kTextSpendErrorTitle),
                                   GetTranslation(kTextSpendErrorText), this, &PlayerData::OnCoinWaitingErrorBox,
                                   SocialPages::BOX_TWO_BUTTONS, GetTranslation(kTextRetry),
                                   GetTranslation(kTextGiveUp));
}

void PlayerData::OnCoinWaitingErrorBox(void* self, int result, void*)
{
    // The store may have gone with a logout while the box was open.
    if (self != PlayerData::self || self == nullptr)
        return;
    PlayerData& store = *PlayerData::self;
    if (result == SocialPages::BOX_CONFIRM) {
        // Set before sending, so that another failure is handled again and not ignored; the resend
        // count restarts as well.
        store.m_bWaiterPending = true;
        store.m_iAutoResends = 0;
        store.RequestUseCoin();
    } else {
        store.ShowLogoutConfirm();
    }
}

void PlayerData::ShowLogoutConfirm()
{
    SocialPages::Get().ShowGameBox(PT_NONE, false, GetTranslation(kTextLogoutTitle),
                                   GetTranslation(kTextLogoutText), this, &PlayerData::OnLogoutConfirmBox,
                                   SocialPages::BOX_TWO_BUTTONS, GetTranslation(kTextLogoutConfirm),
                                   GetTranslation(kTextLogoutCancel));
}

// Declining the logout leads back to the error box, so the player leaves this pair of boxes only
// by retrying or by logging out.
void PlayerData::OnLogoutConfirmBox(void* self, int result, void*)
{
    if (self != PlayerData::self || self == nullptr)
        return;
    if (result == SocialPages::BOX_CONFIRM)
        PlayerData::self->Logout();
    else
        PlayerData::self->ShowCoinWaitingErrorMsgBox();
}

// The box has one button, so its result is ignored: closing it finishes the logout that
// NotificationLeaveGame began.
void PlayerData::OnLeaveGameBox(void* self, int, void*)
{
    if (self == PlayerData::self && self != nullptr)
        PlayerData::self->Logout();
}

void PlayerData::NotificationLeaveGame(unsigned int, const unsigned char* body, unsigned int length)
{
    // A longer body is accepted and only its first part read. It is then copied, because a byte
    // buffer need not be aligned for the struct.
    if (body == nullptr || length < sizeof(CSProto::LeaveGameNot))
        return;
    CSProto::LeaveGameNot note;
    std::memcpy(static_cast<void*>(&note), body, sizeof(note));
    m_uLeaveReason = note.bReason;
    Debug::Trace("PlayerData::NotificationLeaveGame %d", int(note.bReason));
    int text = kTextLeaveOther;
    for (const LeaveText& entry : kLeaveTexts)
        if (entry.reason == note.bReason)
            text = entry.text;
    SocialPages::Get().ShowGameBox(PT_NONE, false, std::string(), GetTranslation(text), this,
                                   &PlayerData::OnLeaveGameBox, SocialPages::BOX_ONE_BUTTON);
    // Ends the login at once, while the player's data stays in place until the box is closed and
    // Logout clears it.
    LogoutButWaitConfirm();
}

void PlayerData::NotificationUpdatePlayerData(unsigned int, const unsigned char* body, unsigned int length)
{
    if (body == nullptr || length < sizeof(CSProto::CltPlayer))
        return;
    auto record = std::make_unique<CSProto::CltPlayer>();
    std::memcpy(static_cast<void*>(record.get()), body, sizeof(CSProto::CltPlayer));
    // False keeps the local over-old-rank bits, which this record may predate.
    DealCltPlayer(*record, false);
    if (FriendListData* friends = FriendListData::self)
        friends->SyncSelfData(true);
}

// With m_bLogin off, Update stops sending heart queries while the box is still open.
void PlayerData::LogoutButWaitConfirm()
{
    m_bLogin = false;
    SignOutAccounts();
}

// Runs twice when the server ends the game, here and again in Logout, so both calls have to bear
// repeating.
void PlayerData::SignOutAccounts()
{
    // Only a password login made the account service; a player who came
    // in through a platform has no account session to end, and making the
    // service here would start its SDK for nothing.
    if (NPIOSLoginService* account = NPIOSLoginService::PeekInstance())
        account->Logout();
    // Signed out of the platform, its stored login goes with it: the login
    // page that follows offers the platforms instead of logging the same
    // player in again.
    if (KestrelPlatformUtil* bridge = KestrelPlatformUtil::GetIns())
        bridge->LogoutPlatform();
}

// Clears this store first, which cancels its requests, then the others that exist, and opens the
// login page last so that it does not start on the old player's data.
void PlayerData::Logout()
{
    SocialPages::Get().SetPageVisible(PT_WAITING, false);
    Reset();
    if (GameData::self != nullptr)
        GameData::self->Reset();
    if (IAPProductData::self != nullptr)
        IAPProductData::self->Reset();
    if (FriendListData::self != nullptr)
        FriendListData::self->Init();
    // The followed group is the signed-in player's: the next player must
    // not start from this one's group, flags or edit.
    if (FocusListData::self != nullptr)
        FocusListData::self->Reset();
    if (LBSFriendListData::self != nullptr)
        LBSFriendListData::self->Init();
    if (ActivityListData::self != nullptr)
        ActivityListData::self->Reset();
    if (NoticeManager::self != nullptr)
        NoticeManager::self->Init();
    if (AchieveManager::self != nullptr)
        AchieveManager::self->Init();
    if (TutorialManager::self != nullptr)
        TutorialManager::self->Init();
    StoreShell::Get().Resume();
    if (ItemData::self != nullptr)
        ItemData::self->Logout();
    SignOutAccounts();
    // The game's own textures go; the next login loads them again.
    if (TextureManager::self != nullptr)
        TextureManager::self->Logout();
    if (GameSave::self != nullptr)
        GameSave::self->SetLogoutState(true);
    StoreShell::Get().EnterLoginAfterLogout();
}

} // namespace Lumora
