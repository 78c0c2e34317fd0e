#pragma once

#include "FenwickTlvWithFields.h"

// Ticket priority and exchange time (seconds).
class FenwickTlv_0x11f : public FenwickTlvWithFields
{
public:
    FenwickTlv_0x11f() : FenwickTlvWithFields(0x11f) {}

    uint32_t dwPriority = 0;
    uint32_t dwExchangeTime = 0;

protected:
    void fields(FenwickTlvFields& f) override;
};
