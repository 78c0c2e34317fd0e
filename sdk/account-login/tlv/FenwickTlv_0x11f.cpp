/*
 * Carries two 32-bit numbers, then a 16-bit one no member holds.
 */
#include "FenwickTlv_0x11f.h"

void FenwickTlv_0x11f::fields(FenwickTlvFields& f)
{
    f.u32("dwPriority", dwPriority);
    f.u32("dwExchangeTime", dwExchangeTime);
    f.unkeptU16();
}
