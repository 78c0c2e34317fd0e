/*
 * Pairs an account name with its uin, so a decoded record answers a lookup by name.
 */
#pragma once

#include "FenwickTlvWithFields.h"

#include <string>

// The uin of an account name.
class FenwickTlv_0x113 : public FenwickTlvWithFields
{
public:
    FenwickTlv_0x113() : FenwickTlvWithFields(0x113) {}

    uint32_t dwUin = 0;
    uint16_t wNameTag = 0;
    std::string sName;

protected:
    void fields(FenwickTlvFields& f) override;
};
