/*
 * Carries a login host and port, closed by a reserved tail that wResvLen sizes.
 */
#include "FenwickTlv_0x140.h"

void FenwickTlv_0x140::fields(FenwickTlvFields& f)
{
    f.u16("wDataVer", wDataVer);
    f.text16("sLoginHost", sLoginHost);
    f.u16("wLoginPort", wLoginPort);
    f.u16("wResvLen", wResvLen);
    f.reserved(wResvLen);
}
