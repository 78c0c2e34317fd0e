/*
 * Treats the value as opaque bytes; encode and decode wrap the base class steps to log the picture
 * session's length.
 */
#include "FenwickTlv_Buff.h"

#include "FenwickLog.h"

namespace {
constexpr uint16_t kPictureSessionTag = 0x104;
}

int32_t FenwickTlv_Buff::encode(std::vector<uint8_t>& buffer)
{
    // The picture session is a secret of the login: its length only.
    if (wTlvT() == kPictureSessionTag)
        FENWICK_LOG(3, "Sig session  :  <redacted, %d bytes>", int(acSigBuff.size()));
    return FenwickTlvWithFields::encode(buffer);
}

int32_t FenwickTlv_Buff::decode(const uint8_t** cursor, int32_t* left)
{
    // Decoded before logging, so the size shown is the one after the read; it is logged whatever
    // the result.
    int32_t result = FenwickTlvWithFields::decode(cursor, left);
    if (wTlvT() == kPictureSessionTag)
        FENWICK_LOG(3, "Sig session  :  <redacted, %d bytes>", int(acSigBuff.size()));
    return result;
}

void FenwickTlv_Buff::fields(FenwickTlvFields& f)
{
    f.restBytes("acSigBuff", acSigBuff);
}
