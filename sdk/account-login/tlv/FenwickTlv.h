#pragma once

#include "FenwickProtocolBuff.h"

#include <string>

// One TLV field of a login body: u16 tag, u16 length L, L value bytes. This
// base class is also the record of a tag the SDK has no class for: its value
// is skipped when read.
class FenwickTlv : public FenwickProtocolBuff
{
public:
    FenwickTlv() = default;
    explicit FenwickTlv(uint16_t tag) : m_wTlvT(tag) {}

    // Appends the tag only; subclasses append length and value after it.
    int32_t encode(std::vector<uint8_t>& buffer) override;

    // The caller has read the tag. Reads the length and skips the value;
    // -1 when fewer bytes are left than the length says.
    int32_t decode(const uint8_t** cursor, int32_t* left) override;

    // "0x%x": the key of the engine's field dictionaries ("0x17", "0x104").
    std::string getTlvTagString() const;

    uint16_t wTlvT() const { return m_wTlvT; }
    void setWTlvT(uint16_t tag) { m_wTlvT = tag; }

protected:
    // Reads the u16 length and takes the whole value off the count and the
    // cursor, so the next field is read from the right place whatever the
    // value's own fields use of it. False when the bytes run out.
    static bool TakeValue(const uint8_t** cursor, int32_t* left, const uint8_t** value, uint16_t* length);

private:
    uint16_t m_wTlvT = 0;
};
