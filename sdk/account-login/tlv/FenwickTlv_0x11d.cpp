/*
 * Orders the value as app id, fixed-length key, then signature.
 */
#include "FenwickTlv_0x11d.h"

void FenwickTlv_0x11d::fields(FenwickTlvFields& f)
{
    f.u32("dwAppid", dwAppid);
    f.fixedBytes("acSigKey", acSigKey, kSigKeyLength);
    f.bytes16("acSig", acSig);
}
