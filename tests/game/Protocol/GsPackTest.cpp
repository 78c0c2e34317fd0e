#include "gs_client_proto.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace CSProto;

namespace {

std::vector<uint8_t> PackPacket(const GsPack& pack, unsigned version, int* rc = nullptr)
{
    std::vector<uint8_t> out(1 << 17);
    uint32_t written = 0;
    int r = pack.pack(out.data(), uint32_t(out.size()), &written, version);
    if (rc)
        *rc = r;
    out.resize(written);
    return out;
}

std::unique_ptr<GsPack> NewPack(uint16_t cmd, uint32_t seq, const char* openId)
{
    auto pack = std::make_unique<GsPack>();
    pack->construct();
    pack->stHead.wCmd = cmd;
    pack->stHead.dwRequestID = seq;
    std::strncpy(pack->stHead.szOpenID, openId, sizeof(pack->stHead.szOpenID) - 1);
    pack->stBody.construct(cmd);
    return pack;
}

} // namespace

TEST(GsPack, HeartbeatPacksToItsExactBytes)
{
    auto pack = NewPack(122, 5, "P1");
    int rc = -100;
    std::vector<uint8_t> bytes = PackPacket(*pack, 0, &rc);
    ASSERT_EQ(0, rc);
    const std::vector<uint8_t> expect = {0x12, 0x07, 0x00, 0x09, 0x00, 0x7A, 0x00, 0x17, 0x00, 0x00, 0x00, 0x05,
                                         0x00, 0x00, 0x00, 0x03, 0x50, 0x31, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(expect, bytes);
}
