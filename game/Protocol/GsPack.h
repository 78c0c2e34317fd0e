#pragma once

#include "GsBody.h"
#include "GsHead.h"

namespace CSProto {

// A whole packet: header and the body its command selects.
struct GsPack
{
    GsHead stHead;
    GsBody stBody;

    // Magic set, every other header field zero, the body left as it is.
    void construct();

    // Writes header and body at version (1 to 9, anything else 9), then
    // patches the version and the total length into the header. A packet
    // longer than the 16-bit total length can say fails with ErrBadPkgLen.
    int pack(SkarnWriteBuf& buf, unsigned version) const;
    int pack(void* out, uint32_t capacity, uint32_t* written, unsigned version) const;

    // Decodes a received packet: the header, then the body its command
    // selects over the bytes after the header (bytes after the body are
    // ignored). The header's version is not used: bodies are read at version.
    int unpack(const void* data, uint32_t size, unsigned version);
};

} // namespace CSProto
