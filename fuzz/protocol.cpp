// Game-server packets: the stream framing (GsHead::SplitPacket), whole
// packets (GsPack::unpack: header, then the body its command selects) and,
// without a header, every body by command id (GsBody::unpack).
//
// Input: one mode byte (low four bits: the version to read at; top bit: the
// rest is a command id and a bare body), then the bytes.
#include "FuzzSupport.h"
#include "gs_client_proto.h"

#include <memory>
#include <vector>

using namespace CSProto;

namespace {

// A decoded packet must pack again: the packer checks what the unpacker let in.
void Repack(const GsPack& pack, unsigned version)
{
    std::vector<uint8_t> out(1 << 17);
    uint32_t written = 0;
    pack.pack(out.data(), uint32_t(out.size()), &written, version);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const uint8_t mode = in.Byte();
    const unsigned version = mode & 0x0f;
    auto pack = std::make_unique<GsPack>();

    if (mode & 0x80) {
        const uint16_t cmd = in.U16();
        // Exactly the body's bytes on the heap, so a read past them is caught.
        std::vector<uint8_t> body(in.Data(), in.Data() + in.Left());
        pack->stBody.construct(cmd);
        uint32_t used = 0;
        if (pack->stBody.unpack(cmd, body.data(), uint32_t(body.size()), &used, version) == 0 && used <= body.size()) {
            SkarnWriteBuf buf(1 << 17);
            pack->stBody.pack(cmd, buf, version);
        }
        return 0;
    }

    const uint8_t* stream = in.Data();
    uint32_t left = uint32_t(in.Left());
    while (left > 0) {
        uint32_t pkgLen = 0;
        if (GsHead::SplitPacket(stream, left, pkgLen) != 0 || pkgLen == 0 || pkgLen > left)
            break;
        std::vector<uint8_t> packet(stream, stream + pkgLen);
        if (pack->unpack(packet.data(), pkgLen, version) == 0)
            Repack(*pack, version);
        stream += pkgLen;
        left -= pkgLen;
    }
    return 0;
}
