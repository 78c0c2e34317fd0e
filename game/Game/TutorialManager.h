#pragma once

#include <vector>

#include "Singleton.h"

class NPVector2;

namespace Lumora {

struct UnlockItemInfo;

// Which tutorial steps the player has seen, when a step is wanted, and the
// finished steps kept on the server as bits of the player's toggle settings.
// The bits start as all done so that nothing shows before the player record
// has arrived.
class TutorialManager : public Vezaz::Singleton<TutorialManager>
{
public:
    enum TutorialSettingBit
    {
        TSB_CarrotHint = 2,
        TSB_SendCarrot = 3,
        // The tutorial's quick game, played on the tutorial boards.
        TSB_TutorialGame = 11,
        TSB_SplashStartBtn = 12,
        TSB_EndlessToggle = 13,
        TSB_BombRemind1 = 15,
        TSB_BombRemind2 = 16,
        TSB_StealHeart = 20,
        TSB_StealHeart2 = 21,
        TSB_Count = 22,
    };
    // The click that ends the shown step, read by the tutorial page.
    enum TutorialClickCond
    {
        TCC_None = -1,
        TCC_ItemUnlock = 0,
        TCC_SendCarrot = 2,
        TCC_StartButton = 3,
        TCC_EndlessToggle = 5,
    };
    enum TutorialEndlessState
    {
        TES_None = -1,
        TES_Started = 0,
    };

    // Tutorial bits 0-16 live in setting bits 3-19, bits 17-21 in 24-28.
    static int SettingBitOf(int tutorialBit) { return tutorialBit <= 16 ? tutorialBit + 3 : tutorialBit + 7; }

    TutorialManager();
    virtual ~TutorialManager() = default;

    void Init();
    void SetTutorialBits();
    void PreProcess();
    bool GetTutorialSingleBit(int index) const;
    void SetBitToServer(int setting, int bit, bool value);

    // The first item of the list usable in the current game mode, or -1.
    static int GetUnlockItemIndex(const std::vector<UnlockItemInfo>& items);
    // Advances to the next tutorial board and gives its map: 1 to 5, then
    // 4 and 5 in turn.
    int GetTutorialMapIndex();
    // The tutorial board now played, 0 before the first.
    int GetCurrentTutorialMap() const { return m_iMapIndex; }
    void AddGameCnt();
    bool NeedRemindBomb();
    // Whether the item-selection page shows an item-unlock step on the
    // tutorial page; the unlocked item it shows is in GetShownUnlockItem (-1
    // for none).
    bool TutorialInItemSelectProc();
    // The splash page's endless-toggle step: true when it is shown.
    bool TutorialInSplashEndlessToggle();
    // The send-carrot step at the position: true when it is done or shown,
    // false when there is no tutorial page.
    bool TutorialInSplashSendCarrotProc(const NPVector2& position);
    // The carrot hint; once done, the splash page's start-game click runs at
    // once and its answer is returned. False when a needed page is missing.
    bool TutorialInSplashCarrotHintProc();
    // The splash page's start-button step while it is not done.
    void TutorialInSplashStartBtnProc();
    // The steal-heart steps of the splash and the information page: true
    // when shown.
    bool TutorialInSplashStealHeart();
    bool TutorialInInformationStealHeart();

    bool GetTutorialResultScoreBit() const { return m_bResultScoreBit; }
    void SetTutorialResultScoreBit(bool bit) { m_bResultScoreBit = bit; }
    void SetTutorialItemSelectBit(bool bit) { m_bItemSelectBit = bit; }
    // Every road to the item selection: when the catalogue holds an item
    // the player was never shown, the page's next showing announces it
    // ("New item!"), whichever road led there.
    void AnnounceNewItemsOnItemSelect();
    int GetTutorialClickCond() const { return m_iClickCond; }
    void SetTutorialClickCond(int cond) { m_iClickCond = cond; }
    int GetEndlessTutorialState() const { return m_iEndlessState; }
    void SetEndlessTutorialState(int state) { m_iEndlessState = state; }
    int GetShownUnlockItem() const { return m_iShownUnlockItem; }

private:
    // The tutorial page, made when missing; false (traced) when it cannot be.
    static bool OpenTutorialPage();
    bool ShowStealHeart(int bit, bool overInformation);

    bool m_Bits[TSB_Count];
    int m_iMapIndex;
    bool m_bResultScoreBit;
    bool m_bItemSelectBit;
    bool m_bBombRemindDone;
    bool m_bBombReminded; // shown in this login
    int m_iClickCond;
    int m_iQuickGameCnt;
    int m_iEndlessGameCnt;
    int m_iEndlessState;
    int m_iShownUnlockItem;
};

} // namespace Lumora
