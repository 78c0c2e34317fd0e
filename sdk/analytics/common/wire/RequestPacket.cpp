/*
 * Codes the RPC envelope under tags 1 to 10, the same numbers in both directions.
 */
#include "RequestPacket.h"

namespace analyticsplover {

void RequestPacket::writeTo(BriskOutputStream& os) const
{
    os.write(version, 1);
    os.write(packetType, 2);
    os.write(messageType, 3);
    os.write(requestId, 4);
    os.write(servantName, 5);
    os.write(funcName, 6);
    os.write(buffer, 7);
    os.write(timeout, 8);
    os.write(context, 9);
    os.write(status, 10);
}

void RequestPacket::readFrom(BriskInputStream& is)
{
    // A reply must carry the version, request id, both names and the buffer; the packet and
    // message types, timeout and the two maps may be missing.
    is.read(version, 1, true);
    is.read(packetType, 2, false);
    is.read(messageType, 3, false);
    is.read(requestId, 4, true);
    is.read(servantName, 5, true);
    is.read(funcName, 6, true);
    is.read(buffer, 7, true);
    is.read(timeout, 8, false);
    is.read(context, 9, false);
    is.read(status, 10, false);
}

} // namespace analyticsplover
