#pragma once

#include "MsgCatalogue.h"

namespace CSProto {

// Every body of the command space, selected by the command id. A member is
// named after its type: the body of 101 is stEnterGameRes.
union GsBody {
#define CSPROTO_BODY_MEMBER(id, Type, dir, since) Type st##Type;
    CSPROTO_BODIES(CSPROTO_BODY_MEMBER)
#undef CSPROTO_BODY_MEMBER

    // Zeroes the member cmd selects; nothing for ids without a body.
    int construct(uint64_t cmd);
    // Dispatch by command id: an id outside 100 to 234, without a body, or
    // whose body is newer than the version writes and reads nothing.
    int pack(uint64_t cmd, SkarnWriteBuf& buf, unsigned version) const;
    int unpack(uint64_t cmd, SkarnReadBuf& buf, unsigned version);
    int unpack(uint64_t cmd, const void* data, uint32_t size, uint32_t* used, unsigned version);

    // Host size of the member cmd selects; 0 without a body.
    static uint32_t BodySize(uint64_t cmd);

    // Walks the member cmd selects with a field visitor (packer, unpacker or
    // another). The version is clamped to the protocol's; a body newer than
    // it is absent from the wire.
    template <class V>
    int visit(uint64_t cmd, V& v, unsigned version)
    {
        unsigned ver = ClampVersion(version, kProtoVersion);
        switch (cmd) {
#define CSPROTO_BODY_VISIT(id, Type, dir, since)                                                                       \
    case id: return ver < since ? v.absentBody(st##Type) : v.run(st##Type, ver);
            CSPROTO_BODIES(CSPROTO_BODY_VISIT)
#undef CSPROTO_BODY_VISIT
        default: return 0;
        }
    }
};

} // namespace CSProto
