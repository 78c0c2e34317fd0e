/*
 * Hands data through uncompressed but still keeps the output cap: input of exactly maxOutput bytes
 * passes, one byte more gives no value.
 */
#pragma once

#include "AnaZip.h"

// Pass-through compressor; no factory hands it out.
class ZipAnaZipUtil : public AnaZip
{
public:
    std::optional<std::vector<char>> zip(const std::vector<char>& data) override { return data; }
    std::optional<std::vector<char>> unzip(const std::vector<char>& data, size_t maxOutput) override
    {
        if (data.size() > maxOutput)
            return std::nullopt;
        return data;
    }
};
