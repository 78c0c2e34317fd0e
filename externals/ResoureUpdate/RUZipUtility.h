#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <unzip.h>

// Bounds on what one archive may unpack to; a package beyond them is
// refused whole.
struct RUZipLimits
{
    uint64_t maxEntries = 20000;
    uint64_t maxUnpackedBytes = 512ull << 20; // the entries' sizes added up
};

// Unpacks resource packages (zip archives) through minizip.
class RUZipUtility
{
public:
    // Bytes read from an entry at a time, into one buffer for the whole
    // archive.
    static constexpr size_t kChunkBytes = 1048576;
    // Longest entry name taken.
    static constexpr size_t kMaxNameBytes = 256;

    // Unpacks every entry of the archive below `destination`, which must
    // exist, keeping the archive's folders. False at the first entry that
    // cannot be unpacked: an unsafe name (IsSafeEntryName), a count or size
    // beyond the limits, a damaged entry or one that cannot be written.
    // What was unpacked before stays; the caller unpacks into a folder of
    // its own and throws it away on failure.
    static bool UnZip(const std::string& archive, const std::string& destination, const RUZipLimits& limits);
    // Writes the archive's current entry, `size` bytes, to a new file at
    // `path` (a file already there is unlinked first, never written
    // through). False when a file or the entry cannot be opened, a read
    // yields nothing or fails before `size` bytes, or the entry's check sum
    // does not match.
    static bool UnZipFile(unzFile zip, const std::string& path, uint64_t size, std::vector<char>& buffer);

    // A relative path that stays below the folder it is unpacked into: not
    // empty, no leading "/", no "\" at all, no empty, "." or ".." part, no
    // control character. A trailing "/" marks a folder entry.
    static bool IsSafeEntryName(const std::string& name);
};
