/*
 * Decides which tutorial step is due and shows it through the page interfaces, keeping progress in
 * m_Bits, where true means done. The bits start as done, SetTutorialBits may replace them from the
 * player record, and SetBitToServer changes one locally and sends it on. PreProcess has to follow
 * every bulk change because it derives state from the bits. Showing a step does not mark it done;
 * that takes a separate SetBitToServer call. The two bomb bits work as a small counter instead.
 */
#include "TutorialManager.h"

#include <algorithm>
#include <cstring>

#include "Debug.h"
#include "GameData.h"
#include "GameSave.h"
#include "GameSocketService.h"
#include "ItemData.h"
#include "MenuPages.h"
#include "NPVector2.h"
#include "PlayerData.h"
#include "ResultMessages.h"
#include "SocialPages.h"
#include "TutorialPages.h"

namespace Lumora {

namespace {

constexpr int SET_TOGGLE_BIT_CMD = 134;
constexpr const char* SAVED_TUTORIAL_KEY = "Tutorial";
constexpr int LAST_MAP_INDEX = 5;
// The endless toggle step needs more quick games than this, so it can first come after the fifth
// one counted since Init.
constexpr int QUICK_GAMES_BEFORE_ENDLESS_TOGGLE = 4;

int CurrentGameMode()
{
    // Mode 0, given without game data, is neither quick nor endless: AddGameCnt then counts
    // nothing and GetUnlockItemIndex returns -1.
    return GameData::self != nullptr ? GameData::self->GetGameMode() : 0;
}

// An unlocked item of this mode type is usable in the game mode (1 quick,
// 2 endless); mode type 2 is usable in both.
bool UsableIn(uint32_t modeType, int gameMode)
{
    // Item mode types start at 0 and game modes at 1, so type 0 fits mode 1 and type 1 fits mode
    // 2.
    return modeType == 2 || (modeType == 0 && gameMode == 1) || (modeType == 1 && gameMode == 2);
}

bool SaveHoldsTutorialInt()
{
    if (GameSave::self == nullptr)
        return false;
    for (const GameSave::SaveInfo& record : GameSave::self->GetRecords()) {
        // The type is checked as well as the key: a record under this key that is not an int does
        // not count.
        if (record.type == GameSave::SAVE_INT && std::strcmp(record.key, SAVED_TUTORIAL_KEY) == 0)
            return true;
    }
    return false;
}

} // namespace

TutorialManager::TutorialManager()
{
    Init();
}

void TutorialManager::Init()
{
    for (bool& bit : m_Bits)
        bit = true;
    m_iMapIndex = 0;
    m_bResultScoreBit = false;
    m_bItemSelectBit = false;
    m_bBombRemindDone = false;
    m_bBombReminded = false;
    m_iClickCond = TCC_None;
    m_iQuickGameCnt = 0;
    m_iEndlessGameCnt = 0;
    m_iEndlessState = TES_None;
    m_iShownUnlockItem = -1;
    // The bits start as done, the bomb bits included: until a player record
    // says otherwise (a guest never gets one) no reminder is due.
    PreProcess();
}

void TutorialManager::SetTutorialBits()
{
    // A saved tutorial int keeps the bits as they are, whatever the player record says. Otherwise
    // each bit is read through SettingBitOf, for example bit 16 from setting 19 and bit 17 from
    // setting 24.
    if (!SaveHoldsTutorialInt() && PlayerData::self != nullptr) {
        for (int bit = 0; bit < TSB_Count; ++bit)
            m_Bits[bit] = PlayerData::self->GetToggleSetting(SettingBitOf(bit));
    }
    PreProcess();
}

void TutorialManager::PreProcess()
{
    // A finished carrot hint implies a finished start button step. This change is local and is not
    // sent to the server.
    if (m_Bits[TSB_CarrotHint])
        m_Bits[TSB_SplashStartBtn] = true;
    // Both bomb bits set: the reminder was shown, or the bits were never
    // counted. Clear bits in a new record start the count again, but a
    // reminder shown in this login is not shown twice.
    m_bBombRemindDone = m_bBombReminded || (m_Bits[TSB_BombRemind1] && m_Bits[TSB_BombRemind2]);
}

bool TutorialManager::GetTutorialSingleBit(int index) const
{
    return index >= 0 && index < TSB_Count ? m_Bits[index] : false;
}

void TutorialManager::SetBitToServer(int setting, int bit, bool value)
{
    // The local bit changes first, so progress holds in memory even when there is no service or
    // the setting lies outside 0 to 31.
    if (bit >= 0 && bit < TSB_Count)
        m_Bits[bit] = value;
    GameSocketService* service = GameSocketService::GetInstance();
    if (service == nullptr || setting < 0 || setting > 31)
        return;
    // The struct is sent as raw bytes, so it is zeroed first to leave no field undefined.
    CSProto::SetToggleBitReq request{};
    request.bBit = uint8_t(setting);
    // Settings 0 to 2 are the bits set in TOGGLE_SETTING and travel inverted: true for setting 1
    // is sent as 0. Tutorial bits start at setting 3, so theirs are sent unchanged.
    request.bValue = uint8_t((value ? 1u : 0u) ^ ((TOGGLE_SETTING >> setting) & 1u));
    service->SendCrsMsg(SET_TOGGLE_BIT_CMD, reinterpret_cast<unsigned char*>(&request), int(sizeof(request)), nullptr,
                        nullptr);
}

int TutorialManager::GetUnlockItemIndex(const std::vector<UnlockItemInfo>& items)
{
    const int mode = CurrentGameMode();
    for (const UnlockItemInfo& item : items) {
        // The result is the item's id, not its position in the list.
        if ((mode == 1 || mode == 2) && UsableIn(item.gameModeType, mode))
            return item.itemId;
    }
    return -1;
}

// From 0 the calls give 1, 2, 3, 4, 5, 4, 5: at 5 the index steps back to 4, and from 4 the first
// branch raises it again.
int TutorialManager::GetTutorialMapIndex()
{
    // The quick mode's tutorial boards 1 to 5, then the last two in turn.
    if (m_iMapIndex < LAST_MAP_INDEX)
        ++m_iMapIndex;
    else
        m_iMapIndex = m_iMapIndex == LAST_MAP_INDEX ? LAST_MAP_INDEX - 1 : LAST_MAP_INDEX;
    return m_iMapIndex;
}

void TutorialManager::AddGameCnt()
{
    const int mode = CurrentGameMode();
    if (mode == 2) {
        ++m_iEndlessGameCnt;
        // Once an endless game has started the toggle needs no pointing out, so the step is marked
        // done. The click condition is cleared whichever step had set it.
        if (!m_Bits[TSB_EndlessToggle]) {
            SetBitToServer(SettingBitOf(TSB_EndlessToggle), TSB_EndlessToggle, true);
            m_iClickCond = TCC_None;
        }
    } else if (mode == 1) {
        ++m_iQuickGameCnt;
    }
}

bool TutorialManager::NeedRemindBomb()
{
    // The two bomb bits count the quick games started: the reminder comes at
    // the fourth call after both were clear.
    if (m_bBombRemindDone)
        return false;
    // Read as (first, second), the pair goes from (0,0) through (0,1) and (1,0) to (1,1), one move
    // per call; the fourth call finds (1,1) and returns true.
    const bool first = m_Bits[TSB_BombRemind1];
    const bool second = m_Bits[TSB_BombRemind2];
    if (first && second) {
        // m_bBombReminded survives a reload of the bits, so PreProcess keeps the reminder done
        // until Init clears it.
        m_bBombRemindDone = m_bBombReminded = true;
        return true;
    }
    if (!first && second) {
        // The second bit is cleared before the first is set. The other order would pass through
        // both set, which PreProcess takes for a finished reminder.
        SetBitToServer(SettingBitOf(TSB_BombRemind2), TSB_BombRemind2, false);
        SetBitToServer(SettingBitOf(TSB_BombRemind1), TSB_BombRemind1, true);
        return false;
    }
    SetBitToServer(SettingBitOf(TSB_BombRemind2), TSB_BombRemind2, true);
    return false;
}

void TutorialManager::AnnounceNewItemsOnItemSelect()
{
    if (ItemData::self == nullptr)
        return;
    ItemData::self->UpdateUnlockItems();
    // The flag only permits the step; the next TutorialInItemSelectProc uses it and clears it.
    if (!ItemData::self->GetUnlockItems().empty())
        m_bItemSelectBit = true;
}

bool TutorialManager::TutorialInItemSelectProc()
{
    bool shown = false;
    m_iShownUnlockItem = -1;
    if (ItemData::self != nullptr) {
        ItemData::self->UpdateUnlockItems();
        std::vector<UnlockItemInfo>& unlocks = ItemData::self->GetUnlockItems();
        const int mode = CurrentGameMode();
        bool wanted = false;
        for (const UnlockItemInfo& item : unlocks)
            wanted = wanted || UsableIn(item.gameModeType, mode);
        // Without the page the unlocks stay listed, to be shown next time.
        if (wanted && m_bItemSelectBit && OpenTutorialPage()) {
            TutorialPages& pages = TutorialPages::Get();
            pages.TutorialToFront();
            const int item = GetUnlockItemIndex(unlocks);
            if (item != -1) {
                // unlocks refers to the list held by ItemData, so the shown item is removed there.
                // Other unlocked items wait for a later showing.
                unlocks.erase(std::remove_if(unlocks.begin(), unlocks.end(),
                                             [item](const UnlockItemInfo& unlock) { return unlock.itemId == item; }),
                              unlocks.end());
                m_iClickCond = TCC_ItemUnlock;
                m_iShownUnlockItem = item;
                pages.TutorialItemUnlock(item);
                shown = true;
            }
        }
    }
    // The permission lasts for one run, whether or not a step was shown, so it must be set again
    // before the remaining unlocks can appear.
    m_bItemSelectBit = false;
    return shown;
}

bool TutorialManager::TutorialInSplashEndlessToggle()
{
    if (m_Bits[TSB_EndlessToggle] || m_iQuickGameCnt <= QUICK_GAMES_BEFORE_ENDLESS_TOGGLE || m_iEndlessGameCnt != 0 ||
        m_iEndlessState != TES_None)
        return false;
    // The state stays untouched without the splash page, so that the step
    // comes when the page is open.
    if (!SocialPages::Get().IsPageOpen(PT_SPLASH))
        return false;
    MenuPages& menu = MenuPages::Get();
    menu.MainMenuToFront();
    m_iClickCond = TCC_EndlessToggle;
    menu.MainMenuEndlessToggleAnim();
    // This state blocks a second showing until it is set back to TES_None, by Init or through
    // SetEndlessTutorialState.
    m_iEndlessState = TES_Started;
    return true;
}

bool TutorialManager::TutorialInSplashSendCarrotProc(const NPVector2& position)
{
    // A finished step also answers true, so the result does not tell whether anything was shown.
    if (m_Bits[TSB_SendCarrot])
        return true;
    if (!OpenTutorialPage())
        return false;
    TutorialPages::Get().TutorialToFront();
    m_iClickCond = TCC_SendCarrot;
    TutorialPages::Get().TutorialSendCarrot(position);
    return true;
}

bool TutorialManager::TutorialInSplashCarrotHintProc()
{
    if (m_Bits[TSB_CarrotHint])
        return MenuPages::Get().MainMenuStartGameClick();
    if (!OpenTutorialPage())
        return false;
    // Set only once the page is open, so a failed opening leaves the earlier click condition in
    // force.
    m_iClickCond = TCC_StartButton;
    TutorialPages::Get().TutorialCarrotHint();
    return true;
}

void TutorialManager::TutorialInSplashStartBtnProc()
{
    // PreProcess sets this bit when the carrot hint is done, so a player with that hint behind
    // them does not get this step.
    if (m_Bits[TSB_SplashStartBtn])
        return;
    if (!SocialPages::Get().IsPageOpen(PT_SPLASH))
        return;
    MenuPages& menu = MenuPages::Get();
    menu.MainMenuToFront();
    m_iClickCond = TCC_StartButton;
    menu.MainMenuStartButtonAnim();
}

bool TutorialManager::TutorialInSplashStealHeart()
{
    return ShowStealHeart(TSB_StealHeart, false);
}

bool TutorialManager::TutorialInInformationStealHeart()
{
    return ShowStealHeart(TSB_StealHeart2, true);
}

// Serves both steal-heart steps: bit picks the done flag and overInformation is passed on to the
// page. The click condition is left as it was.
bool TutorialManager::ShowStealHeart(int bit, bool overInformation)
{
    if (m_Bits[bit])
        return false;
    if (!OpenTutorialPage())
        return false;
    TutorialPages::Get().TutorialStealHeart(overInformation);
    return true;
}

bool TutorialManager::OpenTutorialPage()
{
    if (TutorialPages::Get().OpenTutorial())
        return true;
    Debug::Trace("[TutorialManager] m_pTutorialUIImp == NULL");
    return false;
}

} // namespace Lumora
