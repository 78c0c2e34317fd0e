#pragma once

#include "FenwickTlv.h"
#include "FenwickTlvFields.h"

// A TLV field with a value layout of its own: the subclass lists its value
// fields once in fields(), which both encode and decode walk.
class FenwickTlvWithFields : public FenwickTlv
{
public:
    using FenwickTlv::FenwickTlv;

    // Tag, length, value. -1, with nothing appended, only for a text or run
    // too long for its count or a value too long for the length.
    int32_t encode(std::vector<uint8_t>& buffer) override;

    // Length, then the fields within the value's length; -1 when they run
    // out. The cursor always ends after the whole value.
    int32_t decode(const uint8_t** cursor, int32_t* left) override;

protected:
    virtual void fields(FenwickTlvFields& f) = 0;
};
