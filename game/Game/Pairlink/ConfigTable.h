#pragma once

#include <string>
#include <vector>

namespace Lumora {

// Reading of the gameplay CSV tables through the enciphered stream: a header
// line, then data lines split at ",". Columns that a line lacks read as 0,
// so a short line never reads past its end.
class ConfigTable
{
public:
    typedef std::vector<std::string> Row;

    // Every data line up to the first empty line or the end of the file.
    static std::vector<Row> ReadRows(const std::string& path);
    // The first data line only (empty when there is none).
    static Row ReadFirstRow(const std::string& path);
    // The data lines of a file made of several header-and-data pairs.
    static std::vector<Row> ReadPairedRows(const std::string& path, size_t pairs);

    static int Int(const Row& row, size_t column);
    static float Float(const Row& row, size_t column);
};

} // namespace Lumora
