#pragma once

#include <cstdint>
#include <vector>

namespace analyticsplover {

// The byte vector of the format (ByteArray on the wire).
using BriskBytes = std::vector<char>;

// Type codes carried in the low four bits of a field head.
enum BriskType : uint8_t
{
    kBriskInt8 = 0,
    kBriskInt16 = 1,
    kBriskInt32 = 2,
    kBriskInt64 = 3,
    kBriskFloat = 4,
    kBriskDouble = 5,
    kBriskShortString = 6,
    kBriskLongString = 7,
    kBriskMap = 8,
    kBriskList = 9,
    kBriskStructBegin = 10,
    kBriskStructEnd = 11,
    kBriskZero = 12,
    kBriskByteArray = 13,
};

// Longest string the format carries: 100 MiB.
constexpr uint32_t kBriskMaxStringLength = 100u * 1024u * 1024u;

// How deeply structs, maps and lists may nest inside one buffer; a peer's
// bytes must not be able to drive the reader's recursion without bound.
constexpr int kBriskMaxDepth = 64;

} // namespace analyticsplover
