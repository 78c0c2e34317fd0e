#pragma once

#include <cstdint>
#include <fstream>
#include <string>

// Files the benchmarks that load sprite assets write into their scratch
// folder before they start.

inline void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A `side` × `side` 24-bit BMP of one grey.
inline std::string BenchBmp(int side)
{
    const size_t pixels = static_cast<size_t>(side) * side * 3;
    std::string file(54 + pixels, '\0');
    auto put = [&](size_t at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            file[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put(2, static_cast<uint32_t>(file.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<uint32_t>(side), 4);
    put(22, static_cast<uint32_t>(side), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (size_t i = 54; i < file.size(); ++i)
        file[i] = static_cast<char>(0x80);
    return file;
}
