#pragma once

#include <cstddef>
#include <cstdint>

namespace analyticsplover {

class BufferReader;
class BufferWriter;

// A field head: type code and tag. Tags 0..14 take one byte
// ((tag << 4) | type); tags 15..255 take two (0xF0 | type, then the tag).
struct DataHead
{
    uint8_t type = 0;
    uint8_t tag = 0;
    size_t length = 0; // bytes the head occupies, 1 or 2

    static void writeTo(BufferWriter& writer, uint8_t type, uint8_t tag);
    // Decodes the head at the reader's cursor without moving it.
    static DataHead peekFrom(const BufferReader& reader);
};

} // namespace analyticsplover
