/*
 * Keeps a login host and port, with a data version and the length of the reserved bytes after
 * them.
 */
#pragma once

#include "FenwickTlvWithFields.h"

#include <string>

// The next login server to use.
class FenwickTlv_0x140 : public FenwickTlvWithFields
{
public:
    FenwickTlv_0x140() : FenwickTlvWithFields(0x140) {}

    uint16_t wDataVer = 0;
    std::string sLoginHost;
    uint16_t wLoginPort = 0;
    uint16_t wResvLen = 0;

protected:
    void fields(FenwickTlvFields& f) override;
};
