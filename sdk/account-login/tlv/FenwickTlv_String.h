#pragma once

#include "FenwickTlvWithFields.h"

#include <string>

// A field whose whole value is one UTF-8 text (device id, account name).
class FenwickTlv_String : public FenwickTlvWithFields
{
public:
    explicit FenwickTlv_String(uint16_t tag = 0) : FenwickTlvWithFields(tag) {}

    std::string sString;

protected:
    void fields(FenwickTlvFields& f) override;
};
