/*
 * Takes error version, code and text in that order, and logs the text only after a good read.
 */
#include "FenwickTlv_0xa.h"

#include "FenwickLog.h"

void FenwickTlv_0xa::fields(FenwickTlvFields& f)
{
    f.u16("wErrorVer", wErrorVer);
    f.u16("wErrorCode", wErrorCode);
    f.text16("sErrorInfo", sErrorInfo);
    if (!f.writing() && !f.failed())
        FENWICK_LOG(3, "sErrorInfo len=%d %s", int(sErrorInfo.size()), sErrorInfo.c_str());
}
