/*
 * Walks face id, age, gender and nickname in wire order, and logs the nickname only after a good
 * read.
 */
#include "FenwickTlv_0x11a.h"

#include "FenwickLog.h"

void FenwickTlv_0x11a::fields(FenwickTlvFields& f)
{
    f.u16("wFaceId", wFaceId);
    f.u8("cAge", cAge);
    f.u8("cGender", cGender);
    f.text8("sNickName", sNickName);
    if (!f.writing() && !f.failed()) {
        FENWICK_LOG(3, "Nick %s", sNickName.c_str());
        FENWICK_LOG(3, "left %d   tlv %d", int(f.left()), int(f.length()));
    }
}
