/*
 * A u32, a u16 and a counted text: at least 8 bytes.
 */
#include "FenwickTlv_0x113.h"

void FenwickTlv_0x113::fields(FenwickTlvFields& f)
{
    f.u32("dwUin", dwUin);
    f.u16("wNameTag", wNameTag);
    f.text16("sName", sName);
}
