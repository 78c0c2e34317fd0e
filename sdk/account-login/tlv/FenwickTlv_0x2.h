#pragma once

#include "FenwickTlvWithFields.h"

#include <string>
#include <vector>

// Answer to a verification picture: the typed code and the signature of the picture it answers.
class FenwickTlv_0x2 : public FenwickTlvWithFields
{
public:
    FenwickTlv_0x2() : FenwickTlvWithFields(0x2) {}

    uint16_t wPicSigVer = 0;
    std::string sCode;
    std::vector<uint8_t> acEncryptKey;

protected:
    void fields(FenwickTlvFields& f) override;
};
