/*
 * Lays out the value as a flag followed by a name.
 */
#include "FenwickTlv_0x118.h"

void FenwickTlv_0x118::fields(FenwickTlvFields& f)
{
    f.u32("dwFlag", dwFlag);
    f.text8("sName", sName);
}
