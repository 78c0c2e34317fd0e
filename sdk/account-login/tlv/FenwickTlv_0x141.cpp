/*
 * Orders version, operator text, network type and reserved length.
 */
#include "FenwickTlv_0x141.h"

#include "FenwickLog.h"

void FenwickTlv_0x141::fields(FenwickTlvFields& f)
{
    f.u16("wDataVer", wDataVer);
    f.text16("sOperator", sOperator);
    if (f.writing())
        FENWICK_LOG(3, "input sOperator : %s   %u", sOperator.c_str(), unsigned(sOperator.size()));
    f.u16("wNetType", wNetType);
    // Cleared before the write, so a length left by an earlier read is not sent.
    if (f.writing())
        wResvLen = 0;
    f.u16("wResvLen", wResvLen);
}
