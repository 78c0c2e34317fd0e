/*
 * Builds a zip archive by letting minizip write a temporary file, reading it back into a string
 * and deleting it; also hashes byte strings through OpenSSL. An empty result from the archive
 * builder means failure, since even an archive without entries has an end record.
 */
#include "TestZip.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <openssl/evp.h>
#include <unistd.h>
#include <zip.h>

std::string MakeTestZip(const std::vector<TestZipEntry>& entries, int level)
{
    std::string path = (std::filesystem::temp_directory_path() / "lumora-test-zip-XXXXXX").string();
    // Fills in the X's of `path` in place and creates the file, so parallel runs get different
    // names. The descriptor is not needed, as minizip opens the file by its path.
    const int fd = mkstemp(path.data());
    if (fd < 0)
        return std::string();
    close(fd);
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    std::string bytes;
    if (zip != nullptr) {
        bool ok = true;
        for (const TestZipEntry& entry : entries) {
            zip_fileinfo info{};
            // Once `ok` is false the remaining entries are passed over without calling minizip.
            ok = ok &&
                 zipOpenNewFileInZip64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                       level == 0 ? 0 : Z_DEFLATED, level, entry.bytes.size() >= 0xFFFFFFFFull) ==
                     ZIP_OK;
            ok = ok && (entry.bytes.empty() ||
                        zipWriteInFileInZip(zip, entry.bytes.data(), unsigned(entry.bytes.size())) == ZIP_OK);
            ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
        }
        // zipClose stands first so that it runs even after a failed entry; the other way round,
        // the short circuit would leak the handle.
        ok = zipClose(zip, nullptr) == ZIP_OK && ok;
        if (ok) {
            std::ifstream in(path, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    unlink(path.c_str());
    return bytes;
}

std::string TestMd5Hex(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr);
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        // High half first: the byte 0xAF becomes "af".
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}
