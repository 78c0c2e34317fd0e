#pragma once

#include "MessageDefs.h"

namespace CSProto {

constexpr uint16_t kGsMagic = 0x1207;
// Offsets of the fixed part of the header on the wire.
constexpr uint32_t kHeadVersionOffset = 2;
constexpr uint32_t kHeadPkgLenOffset = 6;
constexpr uint32_t kHeadOpenIdLenOffset = 12;
constexpr uint32_t kHeadFixedSize = 16;
// The shortest header: the fixed part and an empty open id (its NUL).
constexpr uint32_t kMinHeadSize = kHeadFixedSize + 1;
constexpr size_t kOpenIdSize = 64;

// The packet header. On the wire: magic, version, command, total length
// (header and body), request id, then the open id as a string.
struct GsHead
{
    uint16_t wMagic;
    uint16_t wVersion;
    uint16_t wCmd;
    uint16_t wPkgLen;
    uint32_t dwRequestID; // 0 in a notification
    char szOpenID[kOpenIdSize];
    CSPROTO_STRUCT(kProtoVersion)

    // Reads a header from raw bytes; *used gets the bytes it took.
    int unpack(const void* data, uint32_t size, uint32_t* used, unsigned version);

    // Cuts the next packet out of a received byte stream by the total length
    // at offset 6. Returns 0 with pkgLen 0 while the packet is incomplete, 0
    // with pkgLen set once it is whole, and ErrBadPkgLen when the length
    // cannot even hold the header: the stream can no longer be trusted.
    static int SplitPacket(const void* data, uint32_t size, uint32_t& pkgLen);

    template <class V>
    void fields(V& v)
    {
        v.num(wMagic);
        v.num(wVersion);
        v.num(wCmd);
        v.num(wPkgLen);
        v.num(dwRequestID);
        v.str(szOpenID);
    }
};

} // namespace CSProto
