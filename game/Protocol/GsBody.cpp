/*
 * Runs one operation on the union member a command id selects. Packing and unpacking each wrap a
 * buffer in a field visitor and hand it to visit, so both follow one field order; zeroing has its
 * own switch built from the same list.
 */
#include "GsBody.h"

namespace CSProto {

int GsBody::construct(uint64_t cmd)
{
    switch (cmd) {
#define CSPROTO_BODY_CONSTRUCT(id, Type, dir, since)                                                                   \
    case id: st##Type.construct(); break;
        CSPROTO_BODIES(CSPROTO_BODY_CONSTRUCT)
#undef CSPROTO_BODY_CONSTRUCT
    default: break;
    }
    return 0;
}

int GsBody::pack(uint64_t cmd, SkarnWriteBuf& buf, unsigned version) const
{
    MessagePacker packer(buf);
    // visit also serves unpacking and so is not const; the cast lets a const body use it.
    return const_cast<GsBody*>(this)->visit(cmd, packer, version);
}

int GsBody::unpack(uint64_t cmd, SkarnReadBuf& buf, unsigned version)
{
    MessageUnpacker unpacker(buf);
    return visit(cmd, unpacker, version);
}

int GsBody::unpack(uint64_t cmd, const void* data, uint32_t size, uint32_t* used, unsigned version)
{
    if (!data)
        return ErrNullBuffer;
    SkarnReadBuf buf(data, size);
    int rc = unpack(cmd, buf, version);
    // Set on failure too, so the caller sees how far reading got.
    if (used)
        *used = buf.position();
    return rc;
}

uint32_t GsBody::BodySize(uint64_t cmd)
{
    const MsgInfo* info = MsgCatalogue::Find(cmd);
    return info ? info->dwBodySize : 0;
}

} // namespace CSProto
