/*
 * The value is one text to its end, without an inner length.
 */
#include "FenwickTlv_String.h"

void FenwickTlv_String::fields(FenwickTlvFields& f)
{
    f.restText("sString", sString);
}
