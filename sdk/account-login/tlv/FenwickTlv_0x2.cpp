#include "FenwickTlv_0x2.h"

void FenwickTlv_0x2::fields(FenwickTlvFields& f)
{
    f.u16("wPicSigVer", wPicSigVer);
    f.text16("sCode", sCode);
    f.bytes16("acEncryptKey", acEncryptKey);
}
