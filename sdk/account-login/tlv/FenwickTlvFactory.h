#pragma once

#include "FenwickTlv.h"

#include <cstdint>
#include <memory>

// Picks the record class for a tag read from the wire.
class FenwickTlvFactory
{
public:
    // A record of the tag's class with the tag set; for a tag without a class
    // of its own, a plain FenwickTlv, whose value is skipped when read.
    static std::unique_ptr<FenwickTlv> initTlvWithTag(uint16_t tag);
};
