/*
 * Gathers counters about a game: items used, attached bombs and a histogram of the time between
 * links. Thresholds are added first and survive Clear, which resets the rest; Init drops them too.
 */
#include "SafeCheckInfo.h"

#include <cstring>

#include "v3oTimer.h"

namespace Lumora {

SafeCheckInfo::SafeCheckInfo()
{
    Init();
}

void SafeCheckInfo::Init()
{
    m_Thresholds.clear();
    m_Histogram.clear();
    Clear();
}

void SafeCheckInfo::Clear()
{
    std::memset(m_ItemInUse, 0, sizeof(m_ItemInUse));
    std::memset(m_ItemUseCount, 0, sizeof(m_ItemUseCount));
    m_uLastLinkTime = 0;
    m_iDoubleRemoved = 0;
    m_iDoublePlaced = 0;
    m_iDoubleBonusScore = 0;
    m_iQuadrupleRemoved = 0;
    m_iQuadruplePlaced = 0;
    m_iQuadrupleBonusScore = 0;
    m_iQuickEvents = 0;
    m_iQuickMaps = 0;
    m_iPauseTime = 0;
    m_iClockAnomalies = 0;
    m_iComboItemUses = 0;
    // Zeroed in place, because the histogram must keep one bucket per threshold.
    for (int32_t& count : m_Histogram)
        count = 0;
    m_AttachBombs.clear();
}

void SafeCheckInfo::AddThreshold(int32_t milliseconds)
{
    m_Thresholds.push_back(milliseconds);
    m_Histogram.push_back(0);
}

void SafeCheckInfo::ItemInUse(int n)
{
    if (n >= 0 && n < ITEM_SLOTS)
        m_ItemInUse[n] = 1;
}

// Counts only items that ItemInUse has marked since the last Clear.
void SafeCheckInfo::UseItem(int n)
{
    if (n >= 0 && n < ITEM_SLOTS && m_ItemInUse[n] != 0)
        ++m_ItemUseCount[n];
}

void SafeCheckInfo::AddCheck()
{
    AddCheckAt(static_cast<uint32_t>(v3oTimerGetUST()));
}

// Thresholds must be added in rising order, since the last one serves as the upper limit. With 100
// and 300, an interval of 150 counts in the second bucket and 400 is dropped.
void SafeCheckInfo::AddCheckAt(uint32_t nowMillis)
{
    // 32-bit arithmetic: the interval survives the wrap of the low clock bits.
    const uint32_t interval = nowMillis - m_uLastLinkTime;
    m_uLastLinkTime = nowMillis;
    if (m_Thresholds.empty() || static_cast<int64_t>(interval) > m_Thresholds.back())
        return;
    for (size_t i = 0; i < m_Thresholds.size(); ++i) {
        if (static_cast<int64_t>(interval) < m_Thresholds[i]) {
            ++m_Histogram[i];
            return;
        }
    }
}

void SafeCheckInfo::UseAttachBomb(int first, int second, int attach)
{
    m_AttachBombs.push_back(attachBombData{first, second, attach});
}

} // namespace Lumora
