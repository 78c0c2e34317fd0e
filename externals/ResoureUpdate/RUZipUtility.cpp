/*
 * Unpacks a zip archive into a folder through minizip, taking the entries in archive order. Each
 * name is checked before any path is built from it, then its size is charged against the limit,
 * its folders are made and its bytes are written by UnZipFile. One read buffer and one set of
 * known folders serve the whole archive. The first failure ends the work and leaves the files
 * written so far.
 */
#include "RUZipUtility.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "Debug.h"
#include "RUFileUtility.h"

namespace {

struct ZipCloser
{
    void operator()(void* zip) const { unzClose(zip); }
};
using ZipHandle = std::unique_ptr<void, ZipCloser>;

// Makes each folder of `relative` below `root`. A part that exists must be
// a folder itself, not a link to one, so no entry can be steered elsewhere.
// `made` holds the folders made or checked so far in this archive, which
// most entries share.
bool MakeFolders(const std::string& root, const std::string& relative, std::set<std::string>& made)
{
    if (made.count(relative) != 0)
        return true;
    std::string path = root;
    size_t start = 0;
    while (start < relative.size()) {
        size_t slash = relative.find('/', start);
        if (slash == std::string::npos)
            slash = relative.size();
        path += '/';
        path.append(relative, start, slash - start);
        // For "a/b/c" the loop tries "a", "a/b" and "a/b/c" in turn, and a part already in the set
        // costs no system call.
        if (made.count(relative.substr(0, slash)) == 0 && mkdir(path.c_str(), 0755) != 0) {
            struct stat info;
            // errno is tested before lstat runs, because lstat may overwrite it.
            if (errno != EEXIST || lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
                return false;
        }
        made.insert(relative.substr(0, slash));
        start = slash + 1;
    }
    return true;
}

} // namespace

bool RUZipUtility::IsSafeEntryName(const std::string& name)
{
    if (name.empty() || name.size() > kMaxNameBytes || name[0] == '/')
        return false;
    // Leaves one trailing slash out of the check: for "a/b/" the end is 3, so the parts are "a"
    // and "b".
    const size_t end = name.back() == '/' ? name.size() - 1 : name.size();
    size_t start = 0;
    // The end itself is included so that an empty last part is seen: in "a//" the second part
    // starts at the end, is empty, and the name is refused.
    while (start <= end) {
        size_t slash = name.find('/', start);
        if (slash == std::string::npos || slash > end)
            slash = end;
        const std::string part = name.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        // Unsigned bytes keep those from 0x80 up, as in UTF-8 names, from counting as control
        // characters.
        for (unsigned char c : part) {
            if (c < 0x20 || c == 0x7F || c == '\\')
                return false;
        }
        start = slash + 1;
    }
    return true;
}

bool RUZipUtility::UnZip(const std::string& archive, const std::string& destination, const RUZipLimits& limits)
{
    ZipHandle zip(unzOpen64(archive.c_str()));
    if (!zip)
        return false;
    unz_global_info64 global;
    if (unzGetGlobalInfo64(zip.get(), &global) != UNZ_OK)
        return false;
    // Refused before anything is written.
    if (global.number_entry > limits.maxEntries) {
        Debug::Trace("RUZipUtility: %llu entries, at most %llu taken\n", (unsigned long long)global.number_entry,
                     (unsigned long long)limits.maxEntries);
        return false;
    }
    std::vector<char> buffer;
    std::set<std::string> folders;
    uint64_t unpacked = 0;
    // An archive without entries skips the loop and succeeds if it closes cleanly.
    int step = global.number_entry > 0 ? unzGoToFirstFile(zip.get()) : UNZ_END_OF_LIST_OF_FILE;
    for (uint64_t index = 0; index < global.number_entry; ++index) {
        if (step != UNZ_OK)
            return false;
        unz_file_info64 info;
        char name[kMaxNameBytes + 1];
        if (unzGetCurrentFileInfo64(zip.get(), &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.size_filename > kMaxNameBytes)
            return false;
        // Built from the stated length rather than up to a NUL, so a NUL inside the name stays in
        // it and is refused as a control character.
        const std::string entry(name, info.size_filename);
        if (!IsSafeEntryName(entry)) {
            Debug::Trace("RUZipUtility: entry name refused, the package is not unpacked\n");
            return false;
        }
        // A folder entry creates nothing by itself; folders come from the paths of the files in
        // them.
        if (entry.back() != '/') {
            // The total never exceeds the limit, so this subtraction cannot wrap, whereas adding a
            // huge entry size to the total could.
            if (info.uncompressed_size > limits.maxUnpackedBytes - unpacked) {
                Debug::Trace("RUZipUtility: the entries unpack to more than %llu bytes\n",
                             (unsigned long long)limits.maxUnpackedBytes);
                return false;
            }
            unpacked += info.uncompressed_size;
            const size_t slash = entry.rfind('/');
            if (slash != std::string::npos && !MakeFolders(destination, entry.substr(0, slash), folders))
                return false;
            if (!UnZipFile(zip.get(), destination + "/" + entry, info.uncompressed_size, buffer))
                return false;
        }
        step = unzGoToNextFile(zip.get());
    }
    // Released first, so the handle is closed once and the result of closing can be checked.
    return unzClose(zip.release()) == UNZ_OK;
}

bool RUZipUtility::UnZipFile(unzFile zip, const std::string& path, uint64_t size, std::vector<char>& buffer)
{
    // O_EXCL makes open fail on an existing name, so bytes never go into a file that is already
    // there.
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = open(path.c_str(), flags, 0644);
    // A file of that name may be a link into the live folder: it goes, and
    // the entry gets a file of its own.
    if (fd < 0 && errno == EEXIST && unlink(path.c_str()) == 0)
        fd = open(path.c_str(), flags, 0644);
    if (fd < 0)
        return false;
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
        close(fd);
        return false;
    }
    // Allocated at the first entry that has bytes and reused by the later ones.
    if (size > 0 && buffer.empty())
        buffer.resize(kChunkBytes);
    bool ok = true;
    uint64_t written = 0;
    while (ok && written < size) {
        // An entry of 2621440 bytes is read in requests of at most 1048576, 1048576 and 524288
        // bytes.
        const unsigned chunk = unsigned(size - written < kChunkBytes ? size - written : kChunkBytes);
        // No bytes before the entry's size is reached: the entry is damaged,
        // and asking again would get nothing again.
        const int got = unzReadCurrentFile(zip, buffer.data(), chunk);
        ok = got > 0 && RUFileUtility::WriteAll(fd, buffer.data(), size_t(got));
        written += got > 0 ? uint64_t(got) : 0;
    }
    // Closing checks the check sum once the whole entry was read.
    if (unzCloseCurrentFile(zip) != UNZ_OK)
        ok = false;
    if (close(fd) != 0)
        ok = false;
    return ok;
}
