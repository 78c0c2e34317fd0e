#pragma once

#include "FenwickTlvWithFields.h"

#include <string>

// Face id, age, gender and nickname of the user.
class FenwickTlv_0x11a : public FenwickTlvWithFields
{
public:
    FenwickTlv_0x11a() : FenwickTlvWithFields(0x11a) {}

    uint16_t wFaceId = 0;
    uint8_t cAge = 0;
    uint8_t cGender = 0;
    std::string sNickName;

protected:
    void fields(FenwickTlvFields& f) override;
};
