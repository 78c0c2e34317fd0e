#pragma once

#include <vector>

#include "Singleton.h"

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
    int GetTutorialMapIndex();
    void AddGameCnt();
    bool NeedRemindBomb();
    // Whether the item-selection page should show an item-unlock step; the
    // unlocked item it shows is in GetShownUnlockItem (-1 for none).
    bool TutorialInItemSelectProc();
    // The splash page's endless-toggle step: true when it is to be shown.
    bool TutorialInSplashEndlessToggle();

    bool GetTutorialResultScoreBit() const { return m_bResultScoreBit; }
    void SetTutorialResultScoreBit(bool bit) { m_bResultScoreBit = bit; }
    void SetTutorialItemSelectBit(bool bit) { m_bItemSelectBit = bit; }
    int GetTutorialClickCond() const { return m_iClickCond; }
    void SetTutorialClickCond(int cond) { m_iClickCond = cond; }
    int GetEndlessTutorialState() const { return m_iEndlessState; }
    void SetEndlessTutorialState(int state) { m_iEndlessState = state; }
    int GetShownUnlockItem() const { return m_iShownUnlockItem; }

private:
    bool m_Bits[TSB_Count];
    int m_iMapIndex;
    bool m_bResultScoreBit;
    bool m_bItemSelectBit;
    bool m_bBombRemindDone;
    int m_iClickCond;
    int m_iQuickGameCnt;
    int m_iEndlessGameCnt;
    int m_iEndlessState;
    int m_iShownUnlockItem;
};

} // namespace Lumora
