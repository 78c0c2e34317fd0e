/*
 * Carries a picture and its signature as raw bytes; either may be empty, leaving just its count.
 */
#pragma once

#include "FenwickTlvWithFields.h"

#include <vector>

// Verification picture and its signature.
class FenwickTlv_0x105 : public FenwickTlvWithFields
{
public:
    FenwickTlv_0x105() : FenwickTlvWithFields(0x105) {}

    std::vector<uint8_t> acSig;
    std::vector<uint8_t> acPicData;

protected:
    void fields(FenwickTlvFields& f) override;
};
