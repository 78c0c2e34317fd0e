#pragma once

#include "FenwickTlvWithFields.h"

#include <vector>

// A field whose value is opaque bytes: tickets, ticket keys, the ksid, the
// picture session (0x104), nested field lists (0x119).
class FenwickTlv_Buff : public FenwickTlvWithFields
{
public:
    explicit FenwickTlv_Buff(uint16_t tag = 0) : FenwickTlvWithFields(tag) {}

    int32_t encode(std::vector<uint8_t>& buffer) override;
    int32_t decode(const uint8_t** cursor, int32_t* left) override;

    std::vector<uint8_t> acSigBuff;

protected:
    void fields(FenwickTlvFields& f) override;
};
