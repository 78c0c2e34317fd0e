/*
 * Four fixed numbers, six bytes in all: u16, u8, u16, u8.
 */
#include "FenwickTlv_0x107.h"

void FenwickTlv_0x107::fields(FenwickTlvFields& f)
{
    f.u16("wPicType", wPicType);
    f.u8("cCapType", cCapType);
    f.u16("wPicSize", wPicSize);
    f.u8("cPicRetType", cPicRetType);
}
