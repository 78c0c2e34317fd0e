/*
 * Codes an RPC packet in two layers and parses it back: the attribute map becomes the envelope's
 * buffer, and the coded envelope follows a length prefix.
 */
#include "UniPacket.h"

#include <stdexcept>

namespace analyticsquillet {

void UniPacket::doEncode(analyticsplover::BriskOutputStream& os)
{
    if (servantName.empty())
        throw std::runtime_error("ServantName must not be empty");
    if (funcName.empty())
        throw std::runtime_error("FuncName must not be empty");
    // The stream serves twice. The map must be copied into buffer before the reset, because
    // writeTo codes buffer as one of the envelope's fields.
    os.reset();
    os.write(m_data, 0);
    buffer = os.bytes();
    os.reset();
    writeTo(os);
}

void UniPacket::encode(std::vector<char>& out)
{
    analyticsplover::BriskOutputStream os;
    doEncode(os);
    // The prefix counts its own 4 bytes: a 100-byte envelope gives 104, sent as 0, 0, 0, 104.
    uint32_t total = static_cast<uint32_t>(os.length() + 4);
    out.clear();
    out.reserve(total);
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>(total >> shift));
    out.insert(out.end(), os.data(), os.data() + os.length());
}

void UniPacket::decode(const char* data, size_t length)
{
    if (length <= 3)
        throw std::runtime_error("packet length too short");
    // The length prefix is passed over, not compared with the length given.
    analyticsplover::BriskInputStream packet(data + 4, length - 4);
    // The envelope comes first, since reading it fills the buffer that holds the attribute map.
    readFrom(packet);
    analyticsplover::BriskInputStream attributes(buffer.data(), buffer.size());
    attributes.read(m_data, 0, true);
}

} // namespace analyticsquillet
