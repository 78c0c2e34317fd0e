#pragma once

#include "RequestPacket.h"
#include "UniAttribute.h"

#include <vector>

namespace analyticsquillet {

// An RPC packet: the envelope struct and its attributes in one object. On
// the wire: a 4-byte big-endian total length that counts itself, then the
// coded envelope whose buffer holds the coded attribute map.
class UniPacket : public analyticsplover::RequestPacket, public UniAttribute
{
public:
    // Throws std::runtime_error for an empty servant or function name and
    // BriskDecodeException for what the codec refuses.
    void encode(std::vector<char>& out);
    // Parses reply bytes into the envelope and the attribute map; throws on
    // malformed bytes.
    void decode(const char* data, size_t length);

private:
    void doEncode(analyticsplover::BriskOutputStream& os);
};

} // namespace analyticsquillet
