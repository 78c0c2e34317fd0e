/*
 * Pairs the typed code with the picture's signature bytes, logging the code when writing.
 */
#include "FenwickTlv_0x2.h"

#include "FenwickLog.h"

void FenwickTlv_0x2::fields(FenwickTlvFields& f)
{
    f.u16("wPicSigVer", wPicSigVer);
    f.text16("sCode", sCode);
    if (f.writing())
        FENWICK_LOG(3, "input code : %s", sCode.c_str());
    f.bytes16("acEncryptKey", acEncryptKey);
}
