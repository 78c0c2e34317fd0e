#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Builds a font file from the tables of a platform font, in the OpenType
// table-directory layout, for the text drawing's system-font path.
class SystemFont
{
public:
    struct Table
    {
        uint32_t tag; // four characters, big-endian order ('glyf' = 0x676C7966)
        std::string data;
    };

    // The font file: version 'OTTO' when a table is tagged "CFF ", else
    // 0x00010000; the table count, search range, entry selector and range
    // shift; one 16-byte record per table in the given order (tag, checksum,
    // offset, unpadded length); then the tables, each padded to 4 bytes.
    // Empty without tables.
    static std::string FontDataForTables(const std::vector<Table>& tables);

    // Sum of the big-endian 32-bit words of the data padded with zeros.
    static uint32_t Checksum(const std::string& data);

    // The tables of a single-font TrueType/OpenType file, in the order of its
    // directory; false for anything damaged or not such a file.
    static bool ReadTables(const std::string& fileBytes, std::vector<Table>& tables);

    // The installed font file whose name (without extension, ignoring case)
    // is `name`, searched in the system and user font folders; "" if none.
    static std::string FindPlatformFont(const std::string& name);
};
