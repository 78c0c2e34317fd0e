/*
 * Joins header and body into one packet. Packing writes both and then goes back to fill in version
 * and length, since the length is known only after the body; unpacking reads the header first
 * because its command picks the body.
 */
#include "GsPack.h"

namespace CSProto {

void GsPack::construct()
{
    stHead.construct();
    stHead.wMagic = kGsMagic;
    stBody.construct(0);
}

int GsPack::pack(SkarnWriteBuf& buf, unsigned version) const
{
    unsigned v = (version >= 1 && version <= kProtoVersion) ? version : kProtoVersion;
    // The patches below count from here, so a packet can follow other data in the same buffer.
    uint32_t start = buf.position();
    int rc = stHead.pack(buf, v);
    if (rc != 0)
        return rc;
    rc = stBody.pack(stHead.wCmd, buf, v);
    if (rc != 0)
        return rc;
    uint32_t total = buf.position() - start;
    if (total > 0xFFFF)
        return ErrBadPkgLen;
    rc = buf.writeUInt16(uint16_t(v), start + kHeadVersionOffset);
    if (rc != 0)
        return rc;
    return buf.writeUInt16(uint16_t(total), start + kHeadPkgLenOffset);
}

int GsPack::pack(void* out, uint32_t capacity, uint32_t* written, unsigned version) const
{
    if (!out)
        return ErrNullBuffer;
    SkarnWriteBuf buf(out, capacity);
    int rc = pack(buf, version);
    if (written)
        *written = buf.position();
    return rc;
}

int GsPack::unpack(const void* data, uint32_t size, unsigned version)
{
    if (!data)
        return ErrNullBuffer;
    uint32_t used = 0;
    int rc = stHead.unpack(data, size, &used, version);
    if (rc != 0)
        return rc;
    // Zeroed before reading, so fields that version does not carry end up zero instead of keeping
    // an earlier packet's values.
    stBody.construct(stHead.wCmd);
    return stBody.unpack(stHead.wCmd, static_cast<const uint8_t*>(data) + used, size - used, nullptr, version);
}

} // namespace CSProto
