#include "ConfigTable.h"

#include <cstdlib>

#include "EncryptFileStream.h"
#include "StringHelper.h"

namespace Lumora {

namespace {

ConfigTable::Row Split(const std::string& line)
{
    ConfigTable::Row row;
    SplitString(line, ',', row);
    return row;
}

} // namespace

std::vector<ConfigTable::Row> ConfigTable::ReadRows(const std::string& path)
{
    std::vector<Row> rows;
    EncryptFileStream in(path, "r");
    std::string line;
    in.ReadLine(line, true); // the header
    while (!in.IsEnd()) {
        if (!in.ReadLine(line, true) || line.empty())
            break;
        rows.push_back(Split(line));
    }
    return rows;
}

ConfigTable::Row ConfigTable::ReadFirstRow(const std::string& path)
{
    const std::vector<Row> rows = ReadPairedRows(path, 1);
    return rows.empty() ? Row() : rows[0];
}

std::vector<ConfigTable::Row> ConfigTable::ReadPairedRows(const std::string& path, size_t pairs)
{
    std::vector<Row> rows;
    EncryptFileStream in(path, "r");
    std::string line;
    for (size_t i = 0; i < pairs; ++i) {
        in.ReadLine(line, true); // a header
        if (!in.ReadLine(line, true) || line.empty())
            break;
        rows.push_back(Split(line));
    }
    return rows;
}

int ConfigTable::Int(const Row& row, size_t column)
{
    return column < row.size() ? std::atoi(row[column].c_str()) : 0;
}

float ConfigTable::Float(const Row& row, size_t column)
{
    return column < row.size() ? static_cast<float>(std::atof(row[column].c_str())) : 0.0f;
}

} // namespace Lumora
