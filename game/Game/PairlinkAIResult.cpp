/*
 * Carries a finished game from its last move to the page that follows it. ExitToResult and
 * RequestResultOnce share m_bResultRequested, so the first of them to run starts the road through
 * WaitForSpendsThenResult and DoAfterUseCoinReqFinish to RequestResult, and the reply lands in one
 * of the two Handle methods. An early answer is held and an early failure is retried by timer;
 * once m_iState is STATE_RESULT the answer opens ShowResult and a failure opens a box. ShowResult
 * picks the login page, a box, a medal or the score page, and the Quit methods walk the pages
 * after it. The box callbacks are static and reach the rules through FindRules.
 */
#include <algorithm>
#include <cstring>
#include <memory>

#include "CSReplySlot.h"
#include "FriendListData.h"
#include "AchieveManager.h"
#include "Debug.h"
#include "AIComponent.h"
#include "Entity.h"
#include "EntityManager.h"
#include "Game.h"
#include "GameData.h"
#include "GameHelper.h"
#include "GameSave.h"
#include "GameSocketService.h"
#include "ItemData.h"
#include "Log.h"
#include "LumoraLoader.h"
#include "NPMemberSlot2.h"
#include "PairlinkAI.h"
#include "PairlinkConfig.h"
#include "PairlinkEUI.h"
#include "PairlinkUI.h"
#include "GameBox.h"
#include "NPGUIWindow.h"
#include "TopTenUIImp.h"
#include "PanelCenter.h"
#include "PlayerData.h"
#include "RateManager.h"
#include "ResultMessages.h"
#include "SoundManager.h"
#include "StringHelper.h"
#include "TextFormat.h"
#include "TextureManager.h"
#include "TimerManager.h"
#include "WaitingUIImp.h"
#include "v3oTimer.h"

// The end of a game: the result request (124) once the coin spends are
// confirmed, its answer handed to the stores, and the road through the
// result pages or the message boxes. The answer may come before or after
// the end animations; m_bResultArrived holds it until state 8.

namespace Lumora {

namespace {

// PanelCenter's number for the waiting page; ShowWaiting and ShowSendingAgain must fetch the same
// page through it, since the first resets what the second changed.
constexpr int kResultPanelWaiting = 15;
constexpr int ALL_ATTACHMENTS = 127; // every attachment bit
constexpr int kResultModeQuick = 1;        // the player data's and the pages' mode numbers
constexpr int kResultModeEndless = 2;

// Translation text ids of the boxes.
constexpr int kResultTextRetry = 142;
constexpr int kTextCancel = 143;
constexpr int kResultTextLogoutLater = 144; // back to the result's box
constexpr int kTextLogoutOk = 145;
constexpr int kResultTextLogoutTitle = 170;
constexpr int kResultTextLogoutText = 171;
constexpr int kTextInvalidScoreTitle = 533;
constexpr int kTextPauseTooLong = 534;
// The result's own box (the connection box's rows 174 and 175 would say a
// connection broke where the server refused): keys of the language table.
constexpr const char* kTextUnsentTitle = "result_unsent_title";
constexpr const char* kTextUnsentLost = "result_unsent_lost";       // the score, %s
constexpr const char* kTextUnsentRefused = "result_unsent_refused"; // the score, %s
constexpr const char* kTextUnsentChoice = "result_unsent_choice";
constexpr const char* kTextUnsentAgain = "result_unsent_again"; // the sends, %d
constexpr const char* kTextSendingAgain = "result_sending_again"; // the score, %s
constexpr size_t kResultBoxBytes = 1024;

// Saturates instead of wrapping, so an oversized count still reads as large: 300 goes out as 255
// and -1 as 0, where a plain cast would give 44 and 255.
uint8_t Byte(int64_t value)
{
    return static_cast<uint8_t>(std::clamp<int64_t>(value, 0, 0xFF));
}

// The same for 16 bits: 70000 goes out as 65535, not as 4464.
uint16_t Word(int64_t value)
{
    return static_cast<uint16_t>(std::clamp<int64_t>(value, 0, 0xFFFF));
}

// Takes 64 bits so that the upper bound fits the type; a negative score goes out as 0 rather than
// as some four billion.
uint32_t Long(int64_t value)
{
    return static_cast<uint32_t>(std::clamp<int64_t>(value, 0, 0xFFFFFFFFll));
}

std::string Text(int id)
{
    return GetTranslation(static_cast<unsigned long>(id), 0);
}

// The six achievement values of a mode's record in the answer, by
// achievement index, as the achievements measure them.
template <class Info>
void CompareAchievements(AchieveManager& achievements, int kind, const Info& info,
                         int32_t (*value)(const Info&, int))
{
    // The two modes' records are different types, so the reader of a value comes in as a function
    // and one loop serves both.
    for (int index = 0; index < AchieveManager::ACHIEVE_COUNT; ++index)
        achievements.CompareWithAchieveTopData(kind, index, value(info, index));
}

} // namespace

// The cast goes to the page class of the running mode, so a head-up of the other mode counts as
// none. Null is an ordinary answer here and has to be tested for.
PairlinkUIBase* PairlinkAI::GetCurHeadUp() const
{
    if (owner == nullptr)
        return nullptr;
    auto* headUp = dynamic_cast<PairlinkUIBase*>(owner->GetComponent(Vezaz::GUIComponent::FAMILY));
    if (headUp == nullptr)
        return nullptr;
    if (m_iMode == PAIRLINK_MODE_ENDLESS)
        return dynamic_cast<PairlinkEUI*>(headUp);
    if (m_iMode == PAIRLINK_MODE_QUICK)
        return dynamic_cast<PairlinkUI*>(headUp);
    return nullptr;
}

// A page that exists but is hidden gives null, just as a missing one does.
NPGUIWindow* PairlinkAI::GetCurGameUI() const
{
    PairlinkUIBase* headUp = GetCurHeadUp();
    NPGUIWindow* page = headUp != nullptr ? headUp->GetGameUIControl() : nullptr;
    return page != nullptr && page->m_bVisible ? page : nullptr;
}

// 0 stands for "no owner"; FindRules turns it into null, so a box opened without an owner has no
// effect when it is answered.
unsigned int PairlinkAI::OwnerId() const
{
    return owner != nullptr ? owner->id : 0;
}

// When the page can't be had, this returns before touching m_bSendingAgainShown, so the flag keeps
// matching what the page was last told.
void PairlinkAI::ShowWaiting(bool shown)
{
    if (PanelCenter::self == nullptr)
        return;
    NPGUIWindow* waiting = PanelCenter::self->GetPanel(kResultPanelWaiting, shown);
    if (waiting == nullptr)
        return;
    if (!shown && m_bSendingAgainShown) {
        // The page's next user finds it in its loading state.
        m_bSendingAgainShown = false;
        if (auto* page = dynamic_cast<WaitingUIImp*>(waiting))
            page->Reset();
    }
    waiting->SetVisible(shown);
}

// The flag is set after the page is found, because HandleRequestResultFailure delays its box on
// the strength of it. Without a page the box comes at once.
void PairlinkAI::ShowSendingAgain()
{
    auto* waiting = PanelCenter::self != nullptr
                        ? dynamic_cast<WaitingUIImp*>(PanelCenter::self->GetPanel(kResultPanelWaiting, true))
                        : nullptr;
    if (waiting == nullptr)
        return;
    m_bSendingAgainShown = true;
    waiting->BringToFront();
    waiting->ShowProgress(FormatText(GetTranslation(kTextSendingAgain), {NumberFormat(m_iFinalScore)}, kResultBoxBytes));
}

// m_bFailed also reaches the scoring: with it set, AddCombo grades a link as in time at best and
// gives no bonus for speed.
void PairlinkAI::Failed()
{
    m_bFailed = true;
    Debug::Trace("Game Fail %d\n", GetStage());
    GameAIComponent::Failed();
    if (PairlinkMap::self != nullptr)
        Map().RemoveBlockAttach(ALL_ATTACHMENTS, BLOCK_RANGE_ALL);
    // The map has lost its attachments by now; refreshing the items before that would leave them
    // showing what the map no longer holds.
    for (int index = 0; index < m_pView->GetItemCount(); ++index)
        if (m_pView->IsItemValid(index))
            m_pView->RefreshItemAttach(index);
    // Index 0 is a real item and -1 means no selection, so the test is for >= 0. The selection is
    // cancelled while its index is still known.
    if (m_iSelectA >= 0)
        CancelSelect(m_iSelectA, false);
    m_iSelectA = m_iSelectB = -1;
    RemovePairBlockHint();
}

// STATE_RESULT is set before anything is sent, so RequestResult raises the waiting page and a
// failure goes to the player instead of the silent retry timer.
void PairlinkAI::ExitToResult()
{
    Debug::Trace("Quit Game\n");
    GameAIComponent::ExitToResult();
    m_iState = STATE_RESULT;
    if (!m_bResultRequested) {
        m_bResultRequested = true;
        WaitForSpendsThenResult();
        return;
    }
    // The game had ended already: its request is on its way (or its answer
    // is here), and is not sent twice.
    if (PlayerData::self != nullptr)
        PlayerData::self->SetOutOfGame(true);
    // An answer that came during the end animations was merely noted, so it is shown now.
    // Otherwise the waiting page stands until one of the Handle methods takes it down.
    if (m_bResultArrived)
        ShowResult();
    else
        ShowWaiting(true);
}

// Starts the request while the end animations may still run. m_iState is left alone, so nothing
// that comes back early can open a page over them.
void PairlinkAI::RequestResultOnce()
{
    if (m_bResultRequested)
        return;
    m_bResultRequested = true;
    const bool offline = PairlinkConfig::self != nullptr && PairlinkConfig::self->IsOffline();
    if (!offline) {
        WaitForSpendsThenResult();
        return;
    }
    // No request offline: the result counts as answered and is shown once
    // the end animations reach state 8, as an answer would be.
    if (PlayerData::self != nullptr)
        PlayerData::self->SetOutOfGame(true);
    m_bResultArrived = true;
    // If the end animations are already over, no later event would pick the flag up, so the result
    // is shown from here.
    if (m_iState == STATE_RESULT)
        ShowResult();
}

// Returns at once; the road goes on in the callback when the player data reports the spends
// finished. Without player data no request is made.
void PairlinkAI::WaitForSpendsThenResult()
{
    if (PlayerData::self == nullptr)
        return;
    // The callback is a static method, so this travels as its user data and is cast back there.
    PlayerData::self->WaitUntilUseCoinRequestFinish(&PairlinkAI::DoAfterUseCoinReqFinish, this, true);
    // The game is over for the player data whichever road ended it.
    PlayerData::self->SetOutOfGame(true);
}

// Nothing is sent for a guest: OnShowResultEvent takes guests to ShowResult without waiting for an
// answer.
void PairlinkAI::DoAfterUseCoinReqFinish(void* ai)
{
    auto* rules = static_cast<PairlinkAI*>(ai);
    if (rules == nullptr || PlayerData::self == nullptr || PlayerData::self->IsGuest())
        return;
    // Offline no answer will come to call ShowResult, so it is called directly. ExitToResult
    // doesn't test for offline itself and relies on this branch.
    if (PairlinkConfig::self != nullptr && PairlinkConfig::self->IsOffline())
        rules->ShowResult();
    else
        rules->RequestResult();
}

// The end animations are over. A guest leaves before the state changes, as no answer is awaited
// for him.
void PairlinkAI::OnShowResultEvent()
{
    PlayerData* player = PlayerData::self;
    if (player == nullptr || player->IsGuest()) {
        ShowResult();
        return;
    }
    // This copy is not sent. It holds the final score and combo as a request would carry them, and
    // a difference from the running values means that these moved after the final ones were taken.
    // The mismatch is traced and the result goes on regardless.
    CSProto::SeasonScoreReq prepared{};
    BuildResultRequest(prepared);
    if (int(prepared.dwValue4) != m_iScore || prepared.wValue2 != m_iMaxCombo)
        Debug::Trace("[PairlinkAI PreScore Error!] request: score %d, combo %d, final: score %d, combo %d\n",
                     int(prepared.dwValue4), int(prepared.wValue2), m_iScore, m_iMaxCombo);
    // From here on a late answer shows itself, so whichever of state and answer comes second opens
    // the result.
    m_iState = STATE_RESULT;
    if (m_bResultArrived)
        ShowResult();
    else
        ShowWaiting(true);
    player->SetOutOfGame(true);
}

// Reads the rules without changing them, so it can run again for a resend or for the comparison in
// OnShowResultEvent. Score and combo are the final values, not the running ones.
void PairlinkAI::BuildResultRequest(CSProto::SeasonScoreReq& request) const
{
    // The struct is handed to the socket as raw bytes of its full size, so padding, unused list
    // entries and the fields filled under a condition below must be zero rather than leftovers.
    std::memset(static_cast<void*>(&request), 0, sizeof(request));
    const bool endless = m_iMode == PAIRLINK_MODE_ENDLESS;
    const ModeResult mode = GetModeResult();
    // GetSafeCheckInfo is not const; the cast is there for reading and nothing is written through
    // it.
    const SafeCheckInfo& stats = const_cast<PairlinkAI*>(this)->GetSafeCheckInfo();

    // The request numbers the modes 0 for quick and 1 for endless, unlike the 1 and 2 of the
    // kResultMode constants.
    request.bMode = endless ? 1 : 0;
    request.bValue1 = Byte(m_iQuitMode);
    request.wValue2 = Word(m_iFinalMaxCombo);
    request.stBlockData.bValue1 = Byte(stats.m_iDoublePlaced);
    request.stBlockData.bValue2 = Byte(stats.m_iDoubleRemoved);
    request.stBlockData.dwValue3 = Long(stats.m_iDoubleBonusScore);
    request.stBlockData.bValue4 = Byte(stats.m_iQuadruplePlaced);
    request.stBlockData.bValue5 = Byte(stats.m_iQuadrupleRemoved);
    request.stBlockData.dwValue6 = Long(stats.m_iQuadrupleBonusScore);
    request.dwValue4 = Long(m_iFinalScore);

    if (endless) {
        CSProto::EndlessSpecialData& data = request.stSpecialData.stEndless;
        data.bValue1 = Byte(mode.stageOrFever);
        data.bValue2 = Byte(m_iSpecialsTapped);
        data.bValue3 = Byte(mode.bombsOrMagnets);
        data.wValue4 = Word(mode.kills);
        // m_iFirstComboTime is a start time until the first LostCombo turns it into a duration, so
        // that must have happened by now. A duration of 12500 is sent as 12, and anything from
        // 255000 up as 255.
        data.bValue5 = Byte(m_iFirstComboTime / 1000);
        // Whole seconds: the server reads the field so.
        data.wValue6 = Word(static_cast<int64_t>(m_fTotalTime));
    } else {
        CSProto::QuickSpecialData& data = request.stSpecialData.stQuick;
        // The first MAX_RESULT_STAGES stages are sent and later ones dropped. One count serves
        // both blocks, so their lists stay parallel by index.
        const size_t stages = std::min(mode.stages.size(), MAX_RESULT_STAGES);
        data.bCount = static_cast<uint8_t>(stages);
        data.stMapData.bCount = static_cast<uint8_t>(stages);
        for (size_t i = 0; i < stages; ++i) {
            data.abList1[i] = Byte(mode.stages[i].tiles);
            data.abList2[i] = Byte(mode.stages[i].kinds);
            data.stMapData.abList1[i] = Byte(mode.stages[i].map);
            data.stMapData.abList2[i] = Byte(mode.stages[i].seconds);
        }
        data.bValue1 = Byte(mode.bombsOrMagnets);
        data.bValue2 = Byte(m_iSpecialsTapped);
        data.wValue4 = Word(mode.kills);
        // The codec counts the bomb uses with the stages: one record per
        // stage slot, the uses in the order they went off.
        const size_t uses = std::min(stats.m_AttachBombs.size(), stages);
        for (size_t i = 0; i < uses; ++i) {
            data.astBombUse[i].bValue1 = Byte(stats.m_AttachBombs[i].attach);
            data.astBombUse[i].bValue2 = Byte(stats.m_AttachBombs[i].first);
        }
    }

    // The limit is taken from the array itself, so a longer histogram loses its tail and wCount
    // tells how many entries hold.
    const size_t checks = std::min<size_t>(stats.m_Histogram.size(), std::size(request.stSafeCheck.awValue));
    request.stSafeCheck.wCount = static_cast<uint16_t>(checks);
    for (size_t i = 0; i < checks; ++i)
        request.stSafeCheck.awValue[i] = Word(stats.m_Histogram[i]);
    for (int i = 0; i < SafeCheckInfo::ITEM_SLOTS; ++i)
        request.awCheck[i] = Word(stats.m_ItemUseCount[i]);
    // These two counts also went into stBlockData above; both places must be filled from the same
    // counters to agree.
    request.stSafeCheckExt.bValue1 = Byte(stats.m_iDoubleRemoved);
    request.stSafeCheckExt.bValue2 = Byte(stats.m_iQuadrupleRemoved);
    request.stSafeCheckExt.bValue3 = Byte(mode.superMarks);
    request.stSafeCheckExt.bValue4 = Byte(mode.refreshes);
    request.ullValue = PlayerData::self != nullptr ? PlayerData::self->GetGameTicket() : 0;

    // Without the combo item the list stays empty, whatever m_CoinInfo has gathered. With it,
    // LostCombo supplied the combos in the order they ended.
    if (ItemChosen(ITEM_COMBO)) {
        const size_t combos = std::min(m_CoinInfo.combos.size(), MAX_RESULT_COMBOS);
        request.wItemCount = static_cast<uint16_t>(combos);
        for (size_t i = 0; i < combos; ++i)
            request.awItem[i] = Word(m_CoinInfo.combos[i]);
    }
    // Counted in AddCombo: fast links, links in time and quick restarts, in that order.
    request.wValue5 = m_usGrade1;
    request.wValue6 = m_usGrade2;
    request.wValue7 = m_usGrade3;
}

// Serves the first send as well as a resend from the box. m_bResultRefused is cleared so that a
// connection lost this time isn't reported as a refusal from last time.
void PairlinkAI::RequestResult()
{
    Debug::Trace("PairlinkAI::RequestResult %d\n", m_iState);
    m_uRequestTime = v3oTimerGetUST();
    m_bResultRefused = false;
    GameSocketService* service = GameSocketService::GetInstance();
    // A missing service is treated as a failed send with code 0, so it gets the same timer or box
    // as a lost connection.
    if (service == nullptr) {
        HandleRequestResultFailure(0, 0);
        return;
    }
    auto request = std::make_unique<CSProto::SeasonScoreReq>();
    BuildResultRequest(*request);
    // The request is freed when this method ends, so its bytes are good for the duration of the
    // call. The two slots bring back the answer or the failure.
    service->SendCrsMsg(
        CMD_SEASON_SCORE, reinterpret_cast<unsigned char*>(request.get()), sizeof(*request),
        CSProto::MakeReplySlot(this, &PairlinkAI::HandleRequestResultSuccess),
        std::make_unique<NPMemberSlot2<PairlinkAI, int, unsigned int>>(this, &PairlinkAI::HandleRequestResultFailure));
    // Before STATE_RESULT the end animations are still running, and OnShowResultEvent raises the
    // waiting page later if it is needed.
    if (m_iState == STATE_RESULT)
        ShowWaiting(true);
}

// Splits the answer three ways: 0 applies the score, RESULT_INVALID_SCORE marks it invalid for
// ShowResult to report, and any other code takes the failure road as a refusal.
void PairlinkAI::HandleRequestResultSuccess(const CSProto::SeasonScoreRes& reply, unsigned int sequence)
{
    Debug::Trace("request reault succeeded!\n");
    if (reply.nResult != 0 && reply.nResult != RESULT_INVALID_SCORE) {
        // The server answered (the connection holds) and refused; the
        // failure road takes the waiting page down.
        m_bResultRefused = true;
        HandleRequestResultFailure(reply.nResult, sequence);
        return;
    }
    ShowWaiting(false);
    PlayerData* player = PlayerData::self;
    // RESULT_INVALID_SCORE is the one code left here. Sending again isn't offered for it; the
    // server's text is kept for the box. strnlen stops at the array's end if the text fills it
    // without a closing zero.
    if (reply.nResult != 0) {
        if (player != nullptr)
            player->SetValidScore(false,
                                  std::string(reply.szMessage, strnlen(reply.szMessage, sizeof(reply.szMessage))));
    } else if (m_iQuitMode != QUIT_PAUSE_TOO_LONG && player != nullptr) {
        if (RateManager::self != nullptr)
            RateManager::self->SetRateStatus(reply.bCommentStatus);
        player->SetValidScore(true, std::string());
        // The answer is for the game it was sent for: that game's mode.
        const bool endless = m_iMode == PAIRLINK_MODE_ENDLESS;
        const int mode = endless ? kResultModeEndless : kResultModeQuick;
        // The old values must be read before DealSeasonScore writes the new ones; read after it,
        // both comparisons passed to SetGameScoreData would be false.
        const int oldScore = player->GetScoreByMode(mode);
        const int oldBest = player->GetScoreBestByMode(mode);
        player->DealSeasonScore(reply);
        const int newScore = player->GetScoreByMode(mode);
        const int newBest = player->GetScoreBestByMode(mode);
        if (endless)
            player->SetRankEndlessMode(reply.wRank);
        else
            player->SetRankQuickMode(reply.wRank);
        player->SetFinishGameOnce(true);

        const std::string friendId =
            reply.bHasFriend == 1 ? std::string(reply.stFriend.szPlayerID,
                                                strnlen(reply.stFriend.szPlayerID, sizeof(reply.stFriend.szPlayerID)))
                                  : std::string();
        // The friend's data is synced into the entry AddFriend returns, and skipped when it
        // returns none.
        if (reply.bHasFriend == 1 && FriendListData::self != nullptr) {
            if (FriendListData::FriendInfo* info = FriendListData::self->AddFriend(friendId))
                info->SyncData(reply.stFriend);
        }
        // DealSeasonScore has applied the remaining items.
        Debug::Trace("[Gameplay] RankChange: %d from %d to %d\n", int(reply.bValue16), oldBest, newBest);
        // Ranks count from 1 and places from 0: rank 1 is stored as 0, and ShowResult gives a
        // medal for places 0 to 2, that is ranks 1 to 3.
        if (reply.bValue16 != 0)
            player->SetOverOldRank(mode, static_cast<unsigned>(reply.wRank) - 1u);
        // Both comparisons are strict, so equalling the old score is not an improvement.
        // QuitResult and QuitRankChange later choose their pages from this data.
        if (GameData::self != nullptr)
            GameData::self->SetGameScoreData(&reply, static_cast<int8_t>(mode), m_iFinalMaxCombo, reply.bHasFriend == 1,
                                             oldScore < newScore, oldBest < newBest, friendId, oldScore, oldBest,
                                             reply.bValue18, reply.bValue19);
        // The reply carries the records of both modes, so both are compared whichever one was
        // played.
        if (AchieveManager::self != nullptr) {
            CompareAchievements(*AchieveManager::self, kResultModeQuick, reply.stQuickPlayInfo,
                                &AchieveManager::QuickAchieveValue);
            CompareAchievements(*AchieveManager::self, kResultModeEndless, reply.stEndlessInfo,
                                &AchieveManager::EndlessAchieveValue);
        }
        // Combos that LostCombo has closed, in the order they ended; one still running is not
        // among them.
        std::vector<int> combos;
        for (const ComboInfo& info : m_ComboInfos)
            combos.push_back(info.combo);
        const ModeResult stats = GetModeResult();
        player->PostOss(m_fTotalTime, reply.bValue16, m_iFinalMaxCombo, stats.bombsOrMagnets, m_iSpecialsTapped,
                        stats.stageOrFever, m_iMapIndex, m_iFirstComboTime, combos, GetSafeCheckInfo());
    }

    // This game's way on is the box answered in OnTooLongPauseBox, so no page opens here and
    // m_bResultArrived stays unset.
    if (m_iQuitMode == QUIT_PAUSE_TOO_LONG)
        return;
    if (Game::self == nullptr || Game::self->GetPauseLevel() < 1) {
        m_bResultArrived = true;
        if (m_iState == STATE_RESULT)
            ShowResult();
        return;
    }
    // In a paused game the answer leads out of it instead of to the result. With a lowest unlock
    // level of 5, a player at level 4 goes to the splash screen and one at level 5 to the item
    // selection.
    const int level = player != nullptr ? player->GetLevel() : 0;
    const int unlock = ItemData::self != nullptr ? ItemData::self->GetMinUnlockItemLevel() : 0;
    if (level < unlock)
        ExitToSplashUI();
    else
        ExitToItemSelect();
}

// Lost sends, refusals and a missing service all end here. Before STATE_RESULT every code,
// RESULT_GAME_GONE included, just starts the retry timer; the code matters once the player is
// waiting.
void PairlinkAI::HandleRequestResultFailure(int code, unsigned int)
{
    // After the end animations a failure is the player's to hear of.
    const bool told = m_iState == STATE_RESULT && code != RESULT_GAME_GONE;
    // Silent retries are not counted, so the number in the box matches the failures the player was
    // shown.
    if (told)
        ++m_iResultFailures;
    if (told && m_bSendingAgainShown && TimerManager::self != nullptr) {
        // The page says the score is sent again for a moment even when the
        // send fails at once (no connection): then the box comes back.
        TimerManager::self->ScheduleNewTimer(SENDING_AGAIN_SECONDS, this, &PairlinkAI::ShowNetworkErrorAfterSending);
        return;
    }
    ShowWaiting(false);
    if (m_iState != STATE_RESULT) {
        Debug::Trace("request result failed, schedule timer\n");
        if (TimerManager::self != nullptr)
            TimerManager::self->ScheduleNewTimer(RESULT_RETRY_SECONDS, this, &PairlinkAI::RetryRequestResult);
        return;
    }
    // No resend is offered for this code; the player goes straight to the splash screen.
    if (code == RESULT_GAME_GONE) {
        ExitToSplashUI();
        return;
    }
    Debug::Trace("request result failed, show message box\n");
    ShowNetworkErrorMessage();
}

// The order of the tests decides: a guest goes to the login page before validity is looked at, an
// invalid score gets its box before any medal, and the score page comes last.
void PairlinkAI::ShowResult()
{
    if (SoundManager::self != nullptr) {
        SoundManager::self->StopBGM(owner);
        SoundManager::self->StopAllSoundEffect();
    }
    PlayerData* player = PlayerData::self;
    if (player == nullptr || player->IsGuest()) {
        // The login page tells the guest what he scored (the final score
        // when the game ran to its end, the running one when he quit).
        if (player != nullptr)
            player->SetGuestScore(std::max(m_iFinalScore, m_iScore));
        if (Game::self != nullptr) {
            Game::self->SetGamePauseMenu(false);
            Game::self->Resume();
        }
        if (TextureManager::self != nullptr)
            TextureManager::self->Logout();
        if (GameSave::self != nullptr)
            GameSave::self->SetLogoutState(true);
        if (Game::self != nullptr)
            Game::self->GetLoader().EnterLoginAfter();
        return;
    }
    // Validity and text were left in the player data by HandleRequestResultSuccess. The box's
    // button leads to the splash screen, so no score page follows.
    if (!player->IsValidScore()) {
        ShowInvalidScoreMessage(player->GetInvalidStr());
        return;
    }
    const int mode = m_iMode == PAIRLINK_MODE_ENDLESS ? kResultModeEndless : kResultModeQuick;
    const int place = player->GetOverOldRank(mode);
    PairlinkUIBase* headUp = GetCurHeadUp();
    // Rank 4 is place 3 and goes straight to the score page, as does a negative place.
    if (place < 0 || place > 2) {
        if (headUp != nullptr)
            headUp->ShowResultScore();
        return;
    }
    if (Game::self != nullptr)
        Game::self->Resume();
    if (headUp != nullptr)
        headUp->HideGameLayout();
    // The score page waits for the medal to be closed, which calls DoAfterCloseMedalUI with this
    // as its user data.
    if (TopTenUIImp* medal = TopTenUIImp::Find(true))
        medal->ShowMedal(place, mode, owner, this, &PairlinkAI::DoAfterCloseMedalUI);
    else
        DoAfterCloseMedalUI(this); // no page to show it: straight on to the result
}

// Sound is stopped a second time because the medal page stood between ShowResult and here and may
// have started some.
void PairlinkAI::DoAfterCloseMedalUI(void* ai)
{
    auto* rules = static_cast<PairlinkAI*>(ai);
    if (rules == nullptr)
        return;
    if (SoundManager::self != nullptr) {
        SoundManager::self->StopBGM(rules->owner);
        SoundManager::self->StopAllSoundEffect();
    }
    if (PairlinkUIBase* headUp = rules->GetCurHeadUp())
        headUp->ShowResultScore();
}

// The pages after the result are rank change, then level up, then the splash screen. A step
// without data is skipped, and without a head-up the player goes to the splash screen at once.
void PairlinkAI::QuitResult()
{
    const GameData::GameScoreData* score = GameData::self != nullptr ? &GameData::self->GetGameScoreData() : nullptr;
    PairlinkUIBase* headUp = GetCurHeadUp();
    if (score != nullptr && score->flag1 && headUp != nullptr)
        headUp->ShowRankChange();
    else if (score != nullptr && score->valid && headUp != nullptr)
        headUp->ShowLevelUp();
    else
        ExitToSplashUI();
}

// The same choice with the rank step already done, so flag1 is not asked again.
void PairlinkAI::QuitRankChange()
{
    const GameData::GameScoreData* score = GameData::self != nullptr ? &GameData::self->GetGameScoreData() : nullptr;
    PairlinkUIBase* headUp = GetCurHeadUp();
    if (score != nullptr && score->valid && headUp != nullptr)
        headUp->ShowLevelUp();
    else
        ExitToSplashUI();
}

// Goes on as if the rank change had been closed, so a pending level up is still shown.
void PairlinkAI::QuitShowScore()
{
    QuitRankChange();
}

void PairlinkAI::QuitToShowScore()
{
    if (PairlinkUIBase* headUp = GetCurHeadUp())
        headUp->ShowShowScore();
}

// Message boxes ------------------------------------------------------------------
// A box may outlive the rules (the game entity goes with the splash screen):
// its callback finds them again by the game entity's id and does nothing
// when they are gone.

PairlinkAI* PairlinkAI::FindRules(unsigned int entityId)
{
    if (entityId == 0 || Vezaz::EntityManager::self == nullptr)
        return nullptr;
    Vezaz::Entity* entity = Vezaz::EntityManager::self->GetEntity(entityId);
    // The manager may still hand out an entity that is marked dead; it counts as gone.
    if (entity == nullptr || entity->IsDead())
        return nullptr;
    return dynamic_cast<PairlinkAI*>(entity->GetComponent(Vezaz::AIComponent::FAMILY));
}

// Runs when the timer of HandleRequestResultFailure ends. Hiding the page first also resets it and
// clears m_bSendingAgainShown.
void PairlinkAI::ShowNetworkErrorAfterSending()
{
    ShowWaiting(false);
    ShowNetworkErrorMessage();
}

// Joins what happened to the score with what can be done. The first failure offers the plain
// choice; from the second on the count is named, so a third failure gives the "again" text with 3.
std::string PairlinkAI::NetworkErrorText() const
{
    const std::string score = NumberFormat(m_iFinalScore);
    std::string text =
        FormatText(GetTranslation(m_bResultRefused ? kTextUnsentRefused : kTextUnsentLost), {score}, kResultBoxBytes);
    const std::string choice = m_iResultFailures > 1
                                   ? FormatText(GetTranslation(kTextUnsentAgain), {m_iResultFailures}, kResultBoxBytes)
                                   : GetTranslation(kTextUnsentChoice);
    // A language without this text gets no trailing space.
    if (!choice.empty())
        text += " " + choice;
    return text;
}

// Confirm sends again, cancel leads to the logout question. Coming back from that question builds
// the same text, since the failure count moves only when a send fails.
void PairlinkAI::ShowNetworkErrorMessage()
{
    const std::string title = GetTranslation(kTextUnsentTitle);
    const std::string text = NetworkErrorText();
    // A score the player may lose is in the log too.
    Log::Warning("%s: %s", title.c_str(), text.c_str());
    ShowGameBox(nullptr, title, text, IdAsUserData(OwnerId()), &PairlinkAI::OnNetworkErrorBox, BOX_TWO_BUTTONS,
                Text(kResultTextRetry), Text(kTextCancel));
}

void PairlinkAI::OnNetworkErrorBox(void* entityId, int result, void*)
{
    PairlinkAI* rules = FindRules(UserDataAsId(entityId));
    if (rules == nullptr)
        return;
    if (result == MessageBoxUI::RESULT_CONFIRM) {
        // Said before it is sent: a send that fails at once brings the box
        // back over a page already told to stop.
        rules->ShowSendingAgain();
        // Calls RequestResult directly because m_bResultRequested is already set and
        // RequestResultOnce would return without sending.
        rules->RequestResult();
    } else if (result == MessageBoxUI::RESULT_CANCEL) {
        // Cancel doesn't give the score up yet; the logout box asks first and can lead back here.
        rules->ShowLogoutMessage();
    }
}

void PairlinkAI::ShowLogoutMessage()
{
    ShowGameBox(GetCurGameUI(), Text(kResultTextLogoutTitle), Text(kResultTextLogoutText), IdAsUserData(OwnerId()),
                &PairlinkAI::OnLogoutBox, BOX_TWO_BUTTONS, Text(kTextLogoutOk), Text(kResultTextLogoutLater));
}

void PairlinkAI::OnLogoutBox(void* entityId, int result, void*)
{
    PairlinkAI* rules = FindRules(UserDataAsId(entityId));
    if (rules == nullptr)
        return;
    // Logout is static and needs no rules, yet the box still does nothing once they are gone.
    if (result == MessageBoxUI::RESULT_CONFIRM)
        Logout();
    else if (result == MessageBoxUI::RESULT_CANCEL)
        rules->ShowNetworkErrorMessage();
}

// One button, as there is nothing to choose: the server has judged the score and it is not sent
// again.
void PairlinkAI::ShowInvalidScoreMessage(const std::string& text)
{
    ShowGameBox(GetCurGameUI(), Text(kTextInvalidScoreTitle), text, IdAsUserData(OwnerId()),
                &PairlinkAI::OnInvalidScoreBox, BOX_ONE_BUTTON);
}

void PairlinkAI::OnInvalidScoreBox(void* entityId, int result, void*)
{
    PairlinkAI* rules = FindRules(UserDataAsId(entityId));
    if (rules != nullptr && result == MessageBoxUI::RESULT_CONFIRM)
        rules->ExitToSplashUI();
}

void PairlinkAI::ShowTooLongPauseMessage()
{
    ShowGameBox(GetCurGameUI(), std::string(), Text(kTextPauseTooLong), IdAsUserData(OwnerId()),
                &PairlinkAI::OnTooLongPauseBox, BOX_ONE_BUTTON);
}

// A guest goes through ShowResult to reach the login page with his score. Others go to the splash
// screen, because no score is applied for this way of quitting.
void PairlinkAI::OnTooLongPauseBox(void* entityId, int result, void*)
{
    PairlinkAI* rules = FindRules(UserDataAsId(entityId));
    if (rules == nullptr || result != MessageBoxUI::RESULT_CONFIRM)
        return;
    if (PlayerData::self == nullptr || PlayerData::self->IsGuest())
        rules->ShowResult();
    else
        rules->ExitToSplashUI();
}

// The leave message goes out before the player data is logged out. It has no reply slots, so
// nothing waits for an answer.
void PairlinkAI::Logout()
{
    if (GameSocketService* service = GameSocketService::GetInstance()) {
        uint16_t leave = 0;
        service->SendCrsMsg(CMD_LEAVE_GAME, reinterpret_cast<unsigned char*>(&leave), sizeof(leave), nullptr, nullptr);
    }
    if (PlayerData::self != nullptr)
        PlayerData::self->Logout();
}

} // namespace Lumora
