/*
 * Holds the picture settings as plain numbers, all zero until set by the caller or by decode.
 */
#pragma once

#include "FenwickTlvWithFields.h"

// Picture preferences.
class FenwickTlv_0x107 : public FenwickTlvWithFields
{
public:
    FenwickTlv_0x107() : FenwickTlvWithFields(0x107) {}

    uint16_t wPicType = 0;
    uint8_t cCapType = 0;
    uint16_t wPicSize = 0;
    uint8_t cPicRetType = 0;

protected:
    void fields(FenwickTlvFields& f) override;
};
