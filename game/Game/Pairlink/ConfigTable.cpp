/*
 * Reads comma-separated tables line by line into rows of text and turns cells into numbers on
 * demand. The three cell readers share one pattern: Cell finds the text, a Parse function checks
 * and converts it, and Refuse marks the table when that fails. The mark is never taken back, so a
 * loader can read all its cells first and test Refused once at the end. The float conversions
 * build on each other, ParseTruncatedInt on ParseFloat and that on ParseDouble, so the stricter
 * range tests come last.
 */
#include "ConfigTable.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>

#include "Debug.h"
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

// The text without the spaces and tabs round it.
std::string Trimmed(const std::string& text)
{
    // For " 12 " the first kept position is 1 and the last 2, so the length is 2 - 1 + 1 = 2.
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Only decimal notation: "nan", "inf" and hexadecimal forms are not numbers
// of a table.
bool DecimalCharacters(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789+-.eE") == std::string::npos;
}

// from_chars takes no plus sign: a leading one is dropped. False for a
// second sign after it.
bool DropPlusSign(std::string& text)
{
    if (text.empty() || text[0] != '+')
        return true;
    // "+5" becomes "5", while "+-5" and "++5" fail. A lone "+" becomes empty text and passes here,
    // so the callers must still reject it.
    text.erase(0, 1);
    return text.empty() || (text[0] != '+' && text[0] != '-');
}

// A finite double in float range, the whole text read.
bool ParseDouble(const std::string& cell, double& out)
{
    std::string text = Trimmed(cell);
    if (!DecimalCharacters(text))
        return false;
    if (!DropPlusSign(text))
        return false;
    double value = 0.0;
    const char* end = text.data() + text.size();
    const std::from_chars_result result = std::from_chars(text.data(), end, value);
    // Comparing the end pointer rejects leftovers such as the ".3" of "1.2.3". "1e39" is a finite
    // double but exceeds FLT_MAX, so it fails here and the later cast to float stays defined.
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value) || std::fabs(value) > FLT_MAX)
        return false;
    out = value;
    return true;
}

} // namespace

ConfigTable ConfigTable::ReadRows(const std::string& path)
{
    ConfigTable table(path);
    EncryptFileStream in(path, "r");
    std::string line;
    in.ReadLine(line, true); // the header
    while (!in.IsEnd()) {
        // An empty line ends the table, so rows after a blank line are not read.
        if (!in.ReadLine(line, true) || line.empty())
            break;
        table.m_Rows.push_back(Split(line));
    }
    return table;
}

ConfigTable ConfigTable::ReadFirstRow(const std::string& path)
{
    return ReadPairedRows(path, 1);
}

ConfigTable ConfigTable::ReadPairedRows(const std::string& path, size_t pairs)
{
    ConfigTable table(path);
    EncryptFileStream in(path, "r");
    std::string line;
    for (size_t i = 0; i < pairs; ++i) {
        in.ReadLine(line, true); // a header
        // A pair without its data line ends the reading, so there can be fewer rows than pairs
        // asked for.
        if (!in.ReadLine(line, true) || line.empty())
            break;
        table.m_Rows.push_back(Split(line));
    }
    return table;
}

const ConfigTable::Row& ConfigTable::GetRow(size_t row) const
{
    // The static row gives callers a valid reference when the index is too large. A reference to a
    // real row lasts only as long as the table.
    static const Row s_Empty;
    return row < m_Rows.size() ? m_Rows[row] : s_Empty;
}

const std::string* ConfigTable::Cell(size_t row, size_t column) const
{
    if (row >= m_Rows.size() || column >= m_Rows[row].size())
        return nullptr;
    return &m_Rows[row][column];
}

void ConfigTable::Refuse(size_t row, size_t column, const std::string& text, const char* wanted)
{
    // Rows and columns count from 1 as a spreadsheet shows them, the header
    // not counted.
    Debug::Trace("[ConfigTable] %s: row %zu, column %zu: \"%s\" is not %s; the table is refused\n", m_strPath.c_str(),
                 row + 1, column + 1, text.c_str(), wanted);
    m_bRefused = true;
}

int ConfigTable::Int(size_t row, size_t column)
{
    const std::string* cell = Cell(row, column);
    int value = 0;
    // A missing cell skips the test and reads as 0, but one that is there and blank fails ParseInt
    // and refuses the table.
    if (cell != nullptr && !ParseInt(*cell, value)) {
        Refuse(row, column, *cell, "a whole number in range");
        return 0;
    }
    return value;
}

float ConfigTable::Float(size_t row, size_t column)
{
    const std::string* cell = Cell(row, column);
    float value = 0.0f;
    if (cell != nullptr && !ParseFloat(*cell, value)) {
        Refuse(row, column, *cell, "a finite number in range");
        return 0.0f;
    }
    return value;
}

int ConfigTable::TruncatedInt(size_t row, size_t column)
{
    const std::string* cell = Cell(row, column);
    int value = 0;
    if (cell != nullptr && !ParseTruncatedInt(*cell, value)) {
        Refuse(row, column, *cell, "a number whose whole part is in range");
        return 0;
    }
    return value;
}

bool ConfigTable::ParseInt(const std::string& cell, int& out)
{
    std::string text = Trimmed(cell);
    // The digit search starts after a leading minus, so "-7" passes and "12.0" does not. A lone
    // "-" gets through and is rejected by from_chars, as is "2147483648", which does not fit an
    // int.
    if (!DropPlusSign(text) || text.empty() ||
        text.find_first_not_of("0123456789", text[0] == '-' ? 1 : 0) != std::string::npos)
        return false;
    int value = 0;
    const char* end = text.data() + text.size();
    const std::from_chars_result result = std::from_chars(text.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end)
        return false;
    out = value;
    return true;
}

bool ConfigTable::ParseFloat(const std::string& text, float& out)
{
    double value = 0.0;
    if (!ParseDouble(text, value))
        return false;
    out = static_cast<float>(value);
    return true;
}

bool ConfigTable::ParseTruncatedInt(const std::string& text, int& out)
{
    float value = 0.0f;
    if (!ParseFloat(text, value))
        return false;
    // The whole part must fit: -2^31 <= value < 2^31 (no float lies
    // strictly between -2^31 - 1 and -2^31).
    if (!(value >= -2147483648.0f && value < 2147483648.0f))
        return false;
    out = static_cast<int>(value);
    return true;
}

} // namespace Lumora
