/*
 * Reads or writes time, client address and port; wResvLen sizes the reserved tail.
 */
#include "FenwickTlv_0x17.h"

void FenwickTlv_0x17::fields(FenwickTlvFields& f)
{
    f.u16("wDataVer", wDataVer);
    f.u32("dwTime", dwTime);
    f.u32("dwClientIP", dwClientIP);
    f.u16("wClientPort", wClientPort);
    f.u16("wResvLen", wResvLen);
    f.reserved(wResvLen);
}
