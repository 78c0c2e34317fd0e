/*
 * Two runs, each behind its own u16 count, signature first.
 */
#include "FenwickTlv_0x105.h"

void FenwickTlv_0x105::fields(FenwickTlvFields& f)
{
    f.bytes16("acSig", acSig);
    f.bytes16("acPicData", acPicData);
}
