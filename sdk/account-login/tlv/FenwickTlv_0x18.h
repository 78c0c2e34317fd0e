/*
 * Holds the numbers of a ping request, all zero until the caller sets them or a decode fills them
 * in.
 */
#pragma once

#include "FenwickTlvWithFields.h"

// Ping request data.
class FenwickTlv_0x18 : public FenwickTlvWithFields
{
public:
    FenwickTlv_0x18() : FenwickTlvWithFields(0x18) {}

    uint16_t wPingVer = 0;
    uint32_t dwSSOVer = 0;
    uint32_t dwAppID = 0;
    uint32_t dwAppClientVer = 0;
    uint32_t dwUin = 0;
    uint16_t wRedirectCount = 0;
    uint16_t wResvLen = 0;

protected:
    void fields(FenwickTlvFields& f) override;
};
