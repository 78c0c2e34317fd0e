/*
 * Wraps a subclass's field list in tag and length, using one fields() call for either direction.
 */
#include "FenwickTlvWithFields.h"

#include "FenwickWireInts.h"

#include <limits>

int32_t FenwickTlvWithFields::encode(std::vector<uint8_t>& buffer)
{
    // Collected apart because the length goes before the value and is known only afterwards, and
    // so that a failure leaves buffer unchanged.
    std::vector<uint8_t> value;
    FenwickTlvFields writer = FenwickTlvFields::Writer(value);
    fields(writer);
    if (writer.failed() || value.size() > std::numeric_limits<uint16_t>::max())
        return -1;
    FenwickTlv::encode(buffer);
    FenwickPutWord(buffer, static_cast<uint16_t>(value.size()));
    buffer.insert(buffer.end(), value.begin(), value.end());
    return 0;
}

int32_t FenwickTlvWithFields::decode(const uint8_t** cursor, int32_t* left)
{
    const uint8_t* value = nullptr;
    uint16_t length = 0;
    if (!TakeValue(cursor, left, &value, &length))
        return -1;
    // Bounded by this value's length, so fields() cannot run into the next field.
    FenwickTlvFields reader = FenwickTlvFields::Reader(value, length);
    fields(reader);
    return reader.failed() ? -1 : 0;
}
