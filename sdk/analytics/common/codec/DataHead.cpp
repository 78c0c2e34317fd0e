/*
 * Packs a field's type and tag into a head and unpacks it again, the top nibble telling the two
 * sizes apart.
 */
#include "DataHead.h"

#include "BufferReader.h"
#include "BufferWriter.h"

namespace analyticsplover {

void DataHead::writeTo(BufferWriter& writer, uint8_t type, uint8_t tag)
{
    if (tag < 15) {
        uint8_t byte = static_cast<uint8_t>((tag << 4) | type);
        writer.writeBuf(&byte, 1);
    } else {
        // Top nibble 15 announces a tag byte: type 1 with tag 20 becomes F1 14, while tag 3 gives
        // 31.
        uint8_t bytes[2] = {static_cast<uint8_t>(0xF0 | type), tag};
        writer.writeBuf(bytes, 2);
    }
}

DataHead DataHead::peekFrom(const BufferReader& reader)
{
    DataHead head;
    uint8_t first = 0;
    reader.peekBuf(&first, 1);
    head.type = first & 0x0F;
    if (first < 0xF0) {
        head.tag = first >> 4;
        head.length = 1;
    } else {
        reader.peekBuf(&head.tag, 1, 1);
        head.length = 2;
    }
    return head;
}

} // namespace analyticsplover
