/*
 * Handles the parts common to the TLV fields: writing the tag, and stepping over a length and its
 * value. Callers read the tag themselves before decode.
 */
#include "FenwickTlv.h"

#include "FenwickLog.h"
#include "FenwickWireInts.h"

#include <cstdio>

int32_t FenwickTlv::encode(std::vector<uint8_t>& buffer)
{
    FENWICK_LOG(3, "******************* encode tlv 0x%x ********************", unsigned(m_wTlvT));
    FenwickPutWord(buffer, m_wTlvT);
    return 0;
}

int32_t FenwickTlv::decode(const uint8_t** cursor, int32_t* left)
{
    const uint8_t* value = nullptr;
    uint16_t length = 0;
    return TakeValue(cursor, left, &value, &length) ? 0 : -1;
}

std::string FenwickTlv::getTlvTagString() const
{
    // The longest text, "0xffff", needs 7 bytes with its terminator.
    char text[8];
    std::snprintf(text, sizeof(text), "0x%x", unsigned(m_wTlvT));
    FENWICK_LOG(3, "Tlv T is %s", text);
    return text;
}

bool FenwickTlv::TakeValue(const uint8_t** cursor, int32_t* left, const uint8_t** value, uint16_t* length)
{
    // The length bytes are already off left here: of 5 bytes, 3 remain, so a length of 4 fails.
    if (GetWord(cursor, left, length) != 0 || *left < *length)
        return false;
    *value = *cursor;
    *cursor += *length;
    *left -= *length;
    return true;
}
