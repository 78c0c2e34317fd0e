#include "FenwickTlv_0x141.h"

void FenwickTlv_0x141::fields(FenwickTlvFields& f)
{
    f.u16("wDataVer", wDataVer);
    f.text16("sOperator", sOperator);
    f.u16("wNetType", wNetType);
    if (f.writing())
        wResvLen = 0;
    f.u16("wResvLen", wResvLen);
}
