#pragma once

#include "FenwickTlvWithFields.h"

#include <string>

// A field whose whole value is one UTF-8 text (device id, account name).
class FenwickTlv_String : public FenwickTlvWithFields
{
public:
    FenwickTlv_String() : FenwickTlvWithFields(0) {}

    std::string sString;

protected:
    void fields(FenwickTlvFields& f) override;
};
