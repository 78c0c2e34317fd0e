/*
 * Orders the seven ping numbers; wResvLen is carried as a plain number with no bytes after it.
 */
#include "FenwickTlv_0x18.h"

void FenwickTlv_0x18::fields(FenwickTlvFields& f)
{
    f.u16("wPingVer", wPingVer);
    f.u32("dwSSOVer", dwSSOVer);
    f.u32("dwAppID", dwAppID);
    f.u32("dwAppClientVer", dwAppClientVer);
    f.u32("dwUin", dwUin);
    f.u16("wRedirectCount", wRedirectCount);
    f.u16("wResvLen", wResvLen);
}
