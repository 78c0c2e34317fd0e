#pragma once

#include "FenwickTlvWithFields.h"

// Which app tickets are wanted: a bitmap and up to kMaxAppids app ids.
class FenwickTlv_0x116 : public FenwickTlvWithFields
{
public:
    FenwickTlv_0x116() : FenwickTlvWithFields(0x116) {}

    static constexpr uint8_t kMaxAppids = 10;

    // False for an index outside the list.
    bool setAdwAppidList(uint32_t appid, uint8_t index);
    // 0 for an index outside the list.
    uint32_t adwAppidWithIndex(uint8_t index) const;

    uint8_t cVer = 0;
    uint32_t dwMiscBitmap = 0;
    uint32_t dwGetAppSig = 0;
    uint8_t cAppidNum = 0;
    uint32_t adwAppidList[kMaxAppids] = {};

protected:
    void fields(FenwickTlvFields& f) override;
};
