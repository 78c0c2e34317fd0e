#pragma once

#include <cstdint>
#include <vector>

// Every wire record of the account-login SDK (the packet head, the TLV
// fields) writes itself to a growable buffer and reads itself from a cursor
// with a count of bytes left.
class FenwickProtocolBuff
{
public:
    virtual ~FenwickProtocolBuff() = default;

    // Appends the record's bytes; 0.
    virtual int32_t encode(std::vector<uint8_t>& buffer) = 0;

    // Reads the record, advancing *cursor and lowering *left; 0, or -1 when
    // the bytes run out.
    virtual int32_t decode(const uint8_t** cursor, int32_t* left) = 0;
};
