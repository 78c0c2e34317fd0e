/*
 * Reads and writes three fixed numbers and a counted list of app ids, with bounds-checked access
 * to the list.
 */
#include "FenwickTlv_0x116.h"

void FenwickTlv_0x116::fields(FenwickTlvFields& f)
{
    f.u8("cVer", cVer);
    f.u32("dwMiscBitmap", dwMiscBitmap);
    f.u32("dwGetAppSig", dwGetAppSig);
    f.count8("cAppidNum", cAppidNum, kMaxAppids);
    // A count above kMaxAppids has been cut in writing or marked failed in reading, so the loop
    // stays within that limit.
    for (uint8_t i = 0; i < cAppidNum && !f.failed(); ++i)
        f.u32("adwAppidList", adwAppidList[i]);
}

bool FenwickTlv_0x116::setAdwAppidList(uint32_t appid, uint8_t index)
{
    if (index >= kMaxAppids)
        return false;
    adwAppidList[index] = appid;
    return true;
}

// Answers 0 for an index out of range, the same as for an entry that holds 0.
uint32_t FenwickTlv_0x116::adwAppidWithIndex(uint8_t index) const
{
    return index < kMaxAppids ? adwAppidList[index] : 0;
}
