#include "FenwickTlv_0xa.h"

void FenwickTlv_0xa::fields(FenwickTlvFields& f)
{
    f.u16("wErrorVer", wErrorVer);
    f.u16("wErrorCode", wErrorCode);
    f.text16("sErrorInfo", sErrorInfo);
}
