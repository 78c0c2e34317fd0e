#pragma once

#include "AnaZip.h"

// gzip (RFC 1952) with zlib's default level, 15-bit window, memory level 8.
class GZipAnaZipUtil : public AnaZip
{
public:
    // Empty input comes back unchanged.
    std::optional<std::vector<char>> zip(const std::vector<char>& data) override;
    // Takes a zlib or gzip stream; the stream must end inside the input,
    // else nothing.
    std::optional<std::vector<char>> unzip(const std::vector<char>& data, size_t maxOutput) override;
};
