#pragma once

#include <cstddef>
#include <optional>
#include <vector>

// A compressor of request and response bodies. Results are nothing on
// failure.
class AnaZip
{
public:
    virtual ~AnaZip() = default;
    virtual std::optional<std::vector<char>> zip(const std::vector<char>& data) = 0;
    // Gives nothing when the output would exceed maxOutput bytes.
    virtual std::optional<std::vector<char>> unzip(const std::vector<char>& data, size_t maxOutput) = 0;
};
