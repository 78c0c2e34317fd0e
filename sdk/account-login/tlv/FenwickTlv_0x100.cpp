/*
 * Lists the value in wire order: one u16 and five u32, 22 bytes.
 */
#include "FenwickTlv_0x100.h"

void FenwickTlv_0x100::fields(FenwickTlvFields& f)
{
    f.u16("wDBBufVer", wDBBufVer);
    f.u32("dwSSOVer", dwSSOVer);
    f.u32("dwAppID", dwAppID);
    f.u32("dwSubAppID", dwSubAppID);
    f.u32("dwAppClientVer", dwAppClientVer);
    f.u32("dwGetSig", dwGetSig);
}
