/*
 * Holds a flag and a name, which fields lists once for both reading and writing.
 */
#pragma once

#include "FenwickTlvWithFields.h"

#include <string>

// Main account name.
class FenwickTlv_0x118 : public FenwickTlvWithFields
{
public:
    FenwickTlv_0x118() : FenwickTlvWithFields(0x118) {}

    uint32_t dwFlag = 0;
    std::string sName;

protected:
    void fields(FenwickTlvFields& f) override;
};
