/*
 * Decodes a packet header from raw bytes and, as a separate step, finds where a packet ends in a
 * stream before any of it is decoded.
 */
#include "GsHead.h"

namespace CSProto {

int GsHead::unpack(const void* data, uint32_t size, uint32_t* used, unsigned version)
{
    if (!data)
        return ErrNullBuffer;
    SkarnReadBuf buf(data, size);
    int rc = unpack(buf, version);
    if (used)
        *used = buf.position();
    return rc;
}

int GsHead::SplitPacket(const void* data, uint32_t size, uint32_t& pkgLen)
{
    pkgLen = 0;
    if (size < kHeadPkgLenOffset + 2)
        return 0;
    if (!data)
        return ErrNullBuffer;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    uint32_t total = uint32_t(bytes[kHeadPkgLenOffset]) << 8 | bytes[kHeadPkgLenOffset + 1];
    // Also keeps the subtraction below from wrapping, as total is at least 17 from here on.
    if (total < kMinHeadSize)
        return ErrBadPkgLen;
    // Checked before the packet is whole, so a bad open id length fails early: a total of 300
    // allows at most 284.
    if (size >= kHeadFixedSize) {
        uint32_t idLen = 0;
        for (uint32_t i = 0; i < 4; ++i)
            idLen = idLen << 8 | bytes[kHeadOpenIdLenOffset + i];
        if (idLen > total - kHeadFixedSize)
            return ErrBadPkgLen;
    }
    if (total > size)
        return 0;
    pkgLen = total;
    return 0;
}

} // namespace CSProto
