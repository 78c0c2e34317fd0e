/*
 * Fits the resource-update packets to the general socket service: it stamps the sequence id into
 * outgoing requests, cuts whole packets from the received bytes and passes replies on by the same
 * id. One instance serves the process.
 */
#include "RUSocketService.h"

#include <cstring>

#include "Debug.h"
#include "client_cus_utility.h"

std::unique_ptr<RUSocketService> RUSocketService::s_instance;

namespace {

// Reads a big-endian number: the bytes 00 00 01 2C give 300. At most four bytes fit the result.
uint32_t ReadBig(const unsigned char* at, size_t bytes)
{
    uint32_t value = 0;
    for (size_t i = 0; i < bytes; ++i)
        value = (value << 8) | at[i];
    return value;
}

} // namespace

RUSocketService* RUSocketService::GetInstance()
{
    if (!s_instance)
        s_instance = std::make_unique<RUSocketService>();
    return s_instance.get();
}

RUSocketService* RUSocketService::PeekInstance()
{
    return s_instance.get();
}

void RUSocketService::DestroyInstance()
{
    s_instance.reset();
}

void RUSocketService::DoAuth()
{
    OnAuthSuccess();
}

int RUSocketService::PackCrsMsg(unsigned int, unsigned char* body, int bodySize, unsigned int sequenceId,
                                unsigned char* out, int& length)
{
    // On entry length is the room in the output buffer; on success it becomes the packet's size.
    if (body == nullptr || bodySize < int(CUS_MIN_PACKET) || bodySize > length)
        return ERROR_PACKED_TOO_LONG;
    std::memcpy(out, body, size_t(bodySize));
    // Writes the id highest byte first, as ReadBig reads it from the reply: 0x01020304 goes out as
    // 01 02 03 04.
    for (int i = 0; i < 4; ++i)
        out[CUS_OFFSET_REQUEST_ID + size_t(i)] = static_cast<unsigned char>(sequenceId >> (8 * (3 - i)));
    length = bodySize;
    return 0;
}

bool RUSocketService::CanSplitPacket(const unsigned char* data, unsigned int size, unsigned int& packetLength)
{
    if (size < CUS_MIN_PACKET)
        return false;
    const uint32_t length = ReadBig(data + CUS_OFFSET_LENGTH, 4);
    if (length < CUS_MIN_PACKET || length > CUS_MAX_PACKET) {
        Debug::Trace("RUSocketService: packet length %u cannot be a reply\n", length);
        OnProtocolError();
        return false;
    }
    // The packet is still arriving; nothing is cut until the rest is there.
    if (length > size)
        return false;
    packetLength = length;
    return true;
}

void RUSocketService::HandlePacket(const unsigned char* data, unsigned int size)
{
    if (size < CUS_MIN_PACKET)
        return;
    if (ReadBig(data + CUS_OFFSET_DIRECTION, 2) != CUS_DIRECTION_REPLY)
        return;
    HandleRequestResponse(ReadBig(data + CUS_OFFSET_REQUEST_ID, 4), 0, data, size);
}
