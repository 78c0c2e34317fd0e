#pragma once

#include <string>
#include <vector>

namespace Lumora {

// One gameplay CSV table read through the enciphered stream: a header line,
// then data lines split at ",". Cells become numbers only through the checked
// conversions here. A column that a line lacks reads as 0, so a short line
// never reads past its end; a cell that is there but is not a number of the
// kind asked for, or does not fit it, refuses the whole table: Debug::Trace
// names the file, row and column, the cell reads as 0 and Refused() is true,
// and the loader then keeps what it held and returns its failure value.
class ConfigTable
{
public:
    typedef std::vector<std::string> Row;

    // Every data line up to the first empty line or the end of the file.
    static ConfigTable ReadRows(const std::string& path);
    // The first data line only (no rows when there is none).
    static ConfigTable ReadFirstRow(const std::string& path);
    // The data lines of a file made of several header-and-data pairs.
    static ConfigTable ReadPairedRows(const std::string& path, size_t pairs);

    size_t RowCount() const { return m_Rows.size(); }
    // The cells of a row as text; an empty row past the last.
    const Row& GetRow(size_t row) const;

    // A whole number in int range: optional sign and decimal digits.
    int Int(size_t row, size_t column);
    // A finite decimal number in float range (digits, ".", an exponent).
    float Float(size_t row, size_t column);
    // A decimal cell read as a float and cut to its whole part, which must
    // fit an int ("10.9" is 10).
    int TruncatedInt(size_t row, size_t column);

    bool Refused() const { return m_bRefused; }

    // Reads every data line of `path` through `readRow(table, row)` and
    // replaces `out` with the values only when the whole table was accepted.
    template <class T, class ReadRow>
    static bool ReadRowsInto(const std::string& path, std::vector<T>& out, ReadRow readRow)
    {
        ConfigTable table = ReadRows(path);
        std::vector<T> values;
        values.reserve(table.RowCount());
        for (size_t r = 0; r < table.RowCount(); ++r)
            values.push_back(readRow(table, r));
        if (table.Refused())
            return false;
        out = std::move(values);
        return true;
    }

    // The conversions themselves, for number texts outside tables: false,
    // and out unchanged, for text that is not such a number or out of range.
    static bool ParseInt(const std::string& text, int& out);
    static bool ParseFloat(const std::string& text, float& out);
    static bool ParseTruncatedInt(const std::string& text, int& out);

private:
    explicit ConfigTable(const std::string& path) : m_strPath(path), m_bRefused(false) {}
    // The cell's text, null when the row or column is not there.
    const std::string* Cell(size_t row, size_t column) const;
    void Refuse(size_t row, size_t column, const std::string& text, const char* wanted);

    std::string m_strPath;
    std::vector<Row> m_Rows;
    bool m_bRefused;
};

} // namespace Lumora
