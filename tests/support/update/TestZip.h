#pragma once

#include <string>
#include <vector>

// Zip archives for the update tests, written with minizip's own writer.
struct TestZipEntry
{
    std::string name; // a trailing "/" makes a folder entry
    std::string bytes;
};

// The archive's bytes; level is zlib's (0 stores, 9 packs hardest).
std::string MakeTestZip(const std::vector<TestZipEntry>& entries, int level = 6);
// The MD5 of the bytes as 32 lower-case hexadecimal digits.
std::string TestMd5Hex(const std::string& bytes);
