#pragma once

#include "FenwickTlvWithFields.h"

#include <string>

// The device's network type and carrier, sent with a ping. wResvLen is always written as 0.
class FenwickTlv_0x141 : public FenwickTlvWithFields
{
public:
    FenwickTlv_0x141() : FenwickTlvWithFields(0x141) {}

    uint16_t wDataVer = 0;
    std::string sOperator;
    uint16_t wNetType = 0;
    uint16_t wResvLen = 0;

protected:
    void fields(FenwickTlvFields& f) override;
};
