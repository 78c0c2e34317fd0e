/*
 * Holds the login parameters as public members, which encode writes and decode fills in; each
 * starts at zero.
 */
#pragma once

#include "FenwickTlvWithFields.h"

// The app's login parameters.
class FenwickTlv_0x100 : public FenwickTlvWithFields
{
public:
    FenwickTlv_0x100() : FenwickTlvWithFields(0x100) {}

    uint16_t wDBBufVer = 0;
    uint32_t dwSSOVer = 0;
    uint32_t dwAppID = 0;
    uint32_t dwSubAppID = 0;
    uint32_t dwAppClientVer = 0;
    uint32_t dwGetSig = 0;

protected:
    void fields(FenwickTlvFields& f) override;
};
