#include "GsBody.h"

namespace CSProto {

namespace {

unsigned BodyVersion(unsigned version)
{
    return ClampVersion(version, kProtoVersion);
}

} // namespace

int GsBody::construct(uint64_t cmd)
{
    switch (cmd) {
#define CSPROTO_BODY_CONSTRUCT(id, Type, dir, since) \
    case id:                                         \
        st##Type.construct();                        \
        break;
        CSPROTO_BODIES(CSPROTO_BODY_CONSTRUCT)
#undef CSPROTO_BODY_CONSTRUCT
    default:
        break;
    }
    return 0;
}

int GsBody::pack(uint64_t cmd, SkarnWriteBuf& buf, unsigned version) const
{
    unsigned v = BodyVersion(version);
    switch (cmd) {
#define CSPROTO_BODY_PACK(id, Type, dir, since) \
    case id:                                    \
        return v < since ? 0 : st##Type.pack(buf, v);
        CSPROTO_BODIES(CSPROTO_BODY_PACK)
#undef CSPROTO_BODY_PACK
    default:
        return 0;
    }
}

int GsBody::unpack(uint64_t cmd, SkarnReadBuf& buf, unsigned version)
{
    unsigned v = BodyVersion(version);
    switch (cmd) {
#define CSPROTO_BODY_UNPACK(id, Type, dir, since) \
    case id:                                      \
        if (v < since) {                          \
            st##Type.construct();                 \
            return 0;                             \
        }                                         \
        return st##Type.unpack(buf, v);
        CSPROTO_BODIES(CSPROTO_BODY_UNPACK)
#undef CSPROTO_BODY_UNPACK
    default:
        return 0;
    }
}

int GsBody::unpack(uint64_t cmd, const void* data, uint32_t size, uint32_t* used, unsigned version)
{
    if (!data)
        return ErrNullBuffer;
    SkarnReadBuf buf(data, size);
    int rc = unpack(cmd, buf, version);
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
