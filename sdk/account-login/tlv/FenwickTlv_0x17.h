#pragma once

#include "FenwickTlvWithFields.h"

// Ping result: server time (seconds) and the client's address as the server sees it.
class FenwickTlv_0x17 : public FenwickTlvWithFields
{
public:
    FenwickTlv_0x17() : FenwickTlvWithFields(0x17) {}

    uint16_t wDataVer = 0;
    uint32_t dwTime = 0;
    uint32_t dwClientIP = 0;
    uint16_t wClientPort = 0;
    uint16_t wResvLen = 0;

protected:
    // 0x130 carries the same layout.
    explicit FenwickTlv_0x17(uint16_t tag) : FenwickTlvWithFields(tag) {}

    void fields(FenwickTlvFields& f) override;
};
