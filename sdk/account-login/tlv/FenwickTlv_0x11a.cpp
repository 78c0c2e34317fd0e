#include "FenwickTlv_0x11a.h"

void FenwickTlv_0x11a::fields(FenwickTlvFields& f)
{
    f.u16("wFaceId", wFaceId);
    f.u8("cAge", cAge);
    f.u8("cGender", cGender);
    f.text8("sNickName", sNickName);
}
