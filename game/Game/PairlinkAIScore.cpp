// Scoring, combos, timing grades and combo coins of the rules component.
#include <algorithm>

#include "ComboEffectManager.h"
#include "Debug.h"
#include "ItemData.h"
#include "PairlinkAI.h"
#include "PairlinkConfig.h"
#include "RandomGenerator.h"
#include "v3oTimer.h"

namespace Lumora {

// stepCoins and the gathered combos are left as they are; with enabled at 0 the coin methods
// return before reading stepCoins.
void ComboExtraCoinInfo::Clear()
{
    enabled = fromCombo = fullCombo = firstCoins = fullCoins = 0;
}

// Needs five values and uses the last four. Any early return leaves enabled at 0, which makes
// every combo worth no coins.
void ComboExtraCoinInfo::Init()
{
    Clear();
    if (ItemData::self == nullptr || !ItemData::self->IsItemInUse(PairlinkAI::ITEM_COMBO))
        return;
    const std::vector<int>& values = ItemData::self->GetItemValues(PairlinkAI::ITEM_COMBO);
    if (values.size() < 5)
        return;
    fromCombo = values[1];
    fullCombo = values[2];
    firstCoins = values[3];
    stepCoins = values[4];
    // A full combo below the first paying one would make the number of steps negative.
    if (fullCombo < fromCombo) {
        Debug::Assert(false, "[Pairlink AI] Wrong param of combo item.\n");
        Clear();
        return;
    }
    // With coins from combo 5, full at 10, 2 first coins and a step of 3, this gives 2 + 5 * 3 =
    // 17.
    fullCoins = firstCoins + (fullCombo - fromCombo) * stepCoins;
    enabled = 1;
}

// With those numbers combo 4 pays 0, combo 5 pays 2, combo 7 pays 8, and 10 or more pays 17.
int ComboExtraCoinInfo::GetCoinOfComboNum(int n) const
{
    if (!enabled || n < fromCombo)
        return 0;
    if (n >= fullCombo)
        return fullCoins;
    return static_cast<int16_t>(firstCoins + (n - fromCombo) * stepCoins);
}

// Adds up what each combo number on the way paid: for 7 that is 2 + 5 + 8 = 15.
int ComboExtraCoinInfo::GetTotalCoinOfComboNum(int n) const
{
    int total = 0;
    for (int i = fromCombo; i <= n; ++i)
        total += GetCoinOfComboNum(i);
    return total;
}

void ComboExtraCoinInfo::AddComboNum(int n)
{
    if (n >= fromCombo)
        combos.push_back(n);
}

// AddCombo must run before AddScore, which reads the new combo number and the grade bonus set
// there.
void PairlinkAI::KilledItem(int first, int second, int type)
{
    m_fLastActionTime = m_fPlayTime;
    m_bHintShown = false;
    ++m_iKillTimes;
    if (Map().GetAllHintPair().size() <= 2)
        m_fHintCountdown = LAST_PAIR_HINT_DELAY;
    AddCombo(first, second, type, 1);
    AddScore();
    // The timer is restarted only when no time block is left on the map and the timer is below
    // zero, so a running one isn't cut short.
    if (ItemChosen(ITEM_TIME) && m_iState == STATE_PLAY &&
        Map().GetBlockNumber(BLOCK_PARAM_ATTACH, BLOCK_ATTACH_TIME, BLOCK_RANGE_BLOCKS) == 0 &&
        ItemValues(ITEM_TIME).size() == 3 && m_fTimeAttachTimer < 0.0f)
        RestartTimeAttachTimer();
}

// LostCombo leaves the combo at -1, so the next single link makes it 0 and the one after makes it
// 1: a combo above 0 means at least two links. The link is graded against the window its
// predecessor set, before a new one is stored.
void PairlinkAI::AddCombo(int first, int second, int type, int count)
{
    // A float used as a flag; clearing it counts the combo item as used once, not at each link.
    if (m_bComboRunning != 0.0f) {
        m_bComboRunning = 0.0f;
        GetSafeCheckInfo().UseItem(ITEM_COMBO);
        ++GetSafeCheckInfo().m_iComboItemUses;
    }
    m_iCombo += count;
    if (m_CoinInfo.enabled && m_iCombo >= m_CoinInfo.fromCombo) {
        if (ComboEffectManager::self != nullptr)
            ComboEffectManager::self->PlayAddCoinEffect(m_CoinInfo.GetTotalCoinOfComboNum(m_iCombo));
        PlaySound(SOUND_COIN);
        for (int index : {first, second})
            if (m_pView->IsItemValid(index))
                m_pView->PlayItemAttachEffect(index, "Addcoin");
    }
    if (m_iCombo >= 2)
        ++m_iStarCount;
    m_iMaxCombo = std::max(m_iMaxCombo, m_iCombo);
    // 0 means no combo has begun yet. The start time is kept until LostCombo turns it into a
    // duration.
    if (m_iCombo > 0 && m_iFirstComboTime == 0)
        m_iFirstComboTime = static_cast<int64_t>(v3oTimerGetUST());

    const ComboEffectManager* combo = ComboEffectManager::self;
    const float since = m_fPlayTime - m_fLastLinkTime;
    if (combo != nullptr && m_iCombo > 0 && m_fComboWindow > 0.0f) {
        m_fGradeBonus = 0.0f;
        // With a window of 3 seconds and a margin of 1000, links up to 2.0 seconds are fast, up to
        // 3.0 in time, and later ones get no grade.
        const float fast = m_fComboWindow - static_cast<float>(combo->GetFastMargin()) / 1000.0f;
        if (since > fast || m_bFailed) {
            if (since > m_fComboWindow) {
                m_iComboGrade = COMBO_NONE;
            } else {
                m_iComboGrade = COMBO_IN_TIME;
                ++m_usGrade2;
            }
        } else {
            m_iComboGrade = COMBO_FAST;
            // Whole tenths of a second to spare, rounded nearly up: a link at 1.5 against 2.0
            // gives int(5.99) = 5, and one exactly at 2.0 gives 0.
            m_fGradeBonus = static_cast<float>(static_cast<int>((fast - since + 0.099f) * 10.0f));
            if (type == REMOVE_ATTACH_BOMB)
                m_fGradeBonus = std::min(m_fGradeBonus, 11.0f);
            ++m_usGrade1;
        }
    }
    // The first link after a lost combo; at the start of a game m_iFirstComboTime is still 0 and
    // no restart is graded.
    if (combo != nullptr && m_iCombo == 0 && m_iFirstComboTime > 0) {
        if (since > static_cast<float>(combo->GetRestartMargin()) / 1000.0f) {
            m_iComboGrade = COMBO_NONE;
        } else {
            m_iComboGrade = COMBO_QUICK_RESTART;
            ++m_usGrade3;
        }
    }
    m_fLastLinkTime = m_fPlayTime;
    m_fComboWindow = combo != nullptr ? combo->GetComboTime(m_iCombo) : 2.0f;
}

void PairlinkAI::AddScore()
{
    const PairlinkModeConfig* config =
        PairlinkConfig::self != nullptr ? PairlinkConfig::self->GetCurrentModeConfig() : nullptr;
    int gain = config != nullptr ? config->GetComboScoreByComboNum(m_iCombo) : 0;
    gain = GainWithBonus(gain, m_fScoreBonusPercent);
    // The pair bonus multiplies the gain: with values 4 and 0 and a gain of 100, the gain becomes
    // 400 and m_iBonusGain grows by 300. The counters are zeroed so the next pair doesn't inherit
    // them.
    if (m_iPairBonus > 0) {
        m_iBonusGain += (m_iPairBonus - 1) * gain;
        GetSafeCheckInfo().m_iDoubleBonusScore += gain * m_iDoubleRemoved;
        GetSafeCheckInfo().m_iQuadrupleBonusScore += gain * m_iQuadRemoved * 3;
        gain *= m_iPairBonus;
        m_iDoubleRemoved = m_iQuadRemoved = m_iPairBonus = 0;
        PlaySound(SOUND_PAIR_BONUS);
    }
    // Added after the multiplication, so the pair bonus doesn't multiply it.
    if (ComboEffectManager::self != nullptr && m_fGradeBonus > 0.0f) {
        gain += static_cast<int>(m_fGradeBonus * static_cast<float>(ComboEffectManager::self->GetGradePoints()));
        m_fGradeBonus = 0.0f;
    }
    m_iLastGain = gain;
    m_iScore += gain;
    // The cap is compared unsigned, as the stored score is.
    const uint32_t cap =
        PairlinkConfig::self != nullptr ? PairlinkConfig::self->GetScoreCap() : PairlinkConfig::SCORE_CAP;
    if (static_cast<uint32_t>(m_iScore) > cap)
        m_iScore = static_cast<int>(cap);
    SendToSelf(EVENT_SCORE_CHANGED);
}

// A combo of 0 or less is not recorded. The first recorded one fixes m_iFirstComboTime as a
// duration, and the next combo's map list starts with the current map.
void PairlinkAI::LostCombo()
{
    m_CoinInfo.AddComboNum(m_iCombo);
    if (m_iCombo > 0) {
        if (m_ComboInfos.empty())
            m_iFirstComboTime = static_cast<int64_t>(v3oTimerGetUST()) - m_iFirstComboTime;
        m_ComboInfos.push_back({m_iCombo, m_MapsInCombo});
        m_MapsInCombo.assign(1, m_iMapIndex);
    }
    m_iCombo = -1;
    m_iStarCount = 0;
    if (ComboEffectManager::self != nullptr)
        ComboEffectManager::self->SetComboInvisible();
}

// The values are matched to the struct by position, so their order must follow its fields. Grade
// counters and combo lists are not part of it and stay as they are on a restore.
PairlinkAI::RunningScore PairlinkAI::SaveRunningScore() const
{
    return {m_iScore,      m_iCombo,         m_iMaxCombo,       m_iStarCount, m_iPairBonus, m_iDoubleRemoved,
            m_iQuadRemoved, m_fLastLinkTime, m_fComboWindow};
}

void PairlinkAI::RestoreRunningScore(const RunningScore& saved)
{
    m_iScore = saved.score;
    m_iCombo = saved.combo;
    m_iMaxCombo = saved.maxCombo;
    m_iStarCount = saved.starCount;
    m_iPairBonus = saved.pairBonus;
    m_iDoubleRemoved = saved.doubleRemoved;
    m_iQuadRemoved = saved.quadRemoved;
    m_fLastLinkTime = saved.lastLinkTime;
    m_fComboWindow = saved.comboWindow;
}

// Adding 0.5 before the cut rounds to the nearest point: 33 with 5 percent is 34.65 and gives 35.
int PairlinkAI::GainWithBonus(int gain, float percent)
{
    return static_cast<int>(static_cast<float>(gain) * (1.0f + percent * 0.01f) + 0.5f);
}

// Has to run before AddScore, which spends the pair bonus and zeroes it.
int PairlinkAI::SetScoreBonus(const Block& a, const Block& b)
{
    for (const Block* cell : {&a, &b}) {
        if (cell->ScoreBonus() == 2) {
            ++GetSafeCheckInfo().m_iDoubleRemoved;
            ++m_iDoubleRemoved;
        } else if (cell->ScoreBonus() == 4) {
            ++GetSafeCheckInfo().m_iQuadrupleRemoved;
            ++m_iQuadRemoved;
        }
    }
    m_iPairBonus = a.ScoreBonus() + b.ScoreBonus();
    return m_iPairBonus;
}

// The first cell is set up without the combo number, so a pair shows it once, at the second cell
// and when last is set.
void PairlinkAI::SetComboEffect(const Block* a, const Block* b, bool last)
{
    if (a != nullptr)
        SetupComboByBlock(*a, false);
    if (b != nullptr)
        SetupComboByBlock(*b, last);
}

// One type is chosen per cell and the order decides: a bonus gain shown with the combo takes
// precedence over a bomb attachment.
void PairlinkAI::SetupComboByBlock(const Block& cell, bool withCombo)
{
    int type = 0;
    int value = 0;
    if (cell.attach == BLOCK_ATTACH_SUPER) {
        type = 2;
    } else if (cell.attach == BLOCK_ATTACH_TIME) {
        type = 4;
        value = ItemValues(ITEM_TIME).empty() ? 0 : ItemValues(ITEM_TIME)[0];
    } else if (withCombo && m_iBonusGain > 0) {
        type = 1;
        value = m_iBonusGain;
    } else if (cell.attach & (BLOCK_ATTACH_BOMB_SMALL | BLOCK_ATTACH_BOMB_MIDDLE | BLOCK_ATTACH_BOMB_LARGE)) {
        type = 8;
    }
    if (ComboEffectManager::self != nullptr)
        ComboEffectManager::self->SetComboNumAndPos(GetPosByVec(PairlinkMap::Pos(cell.x, cell.y), true),
                                                    withCombo ? m_iCombo : 0, type, value, cell.y == 1,
                                                    withCombo ? m_iComboGrade : 0);
}

} // namespace Lumora
