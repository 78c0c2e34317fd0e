#pragma once

#include "FenwickTlvWithFields.h"

#include <string>

// Server error text of a failed login.
class FenwickTlv_0xa : public FenwickTlvWithFields
{
public:
    FenwickTlv_0xa() : FenwickTlvWithFields(0xa) {}

    uint16_t wErrorVer = 0;
    uint16_t wErrorCode = 0;
    std::string sErrorInfo;

protected:
    void fields(FenwickTlvFields& f) override;
};
