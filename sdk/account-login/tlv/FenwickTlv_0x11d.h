#pragma once

#include "FenwickTlvWithFields.h"

#include <vector>

// A ticket for another app id with its 16-byte key.
class FenwickTlv_0x11d : public FenwickTlvWithFields
{
public:
    FenwickTlv_0x11d() : FenwickTlvWithFields(0x11d) {}

    static constexpr size_t kSigKeyLength = 16;

    uint32_t dwAppid = 0;
    std::vector<uint8_t> acSigKey;
    std::vector<uint8_t> acSig;

protected:
    void fields(FenwickTlvFields& f) override;
};
