#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The update list as a sorted table of 64-bit name hashes (seed 0xC0DE). The
// list is downloaded content: it may hold any number of lines of any length;
// every non-empty line (bytes up to a line feed, a carriage return included)
// becomes one entry.
class v3oLiveUpdateConstraint
{
public:
    static constexpr uint32_t kHashSeed = 0xC0DE;
    // Lists larger than this are treated as absent (a damaged download).
    static constexpr size_t kMaxListBytes = 64u << 20;

    // Reads "<user folder>/Library/Caches/Upgrade/Upgrade.list"; a missing
    // or oversized file gives an empty table.
    v3oLiveUpdateConstraint();
    // Builds the table from the bytes of a list.
    explicit v3oLiveUpdateConstraint(const std::string& listBytes);

    // The entry index of the path's hash, or -1 when it is not listed.
    int Index(const std::string& path) const;
    int Count() const { return static_cast<int>(m_hashes.size()); }

    static uint64_t Hash(const std::string& text);

private:
    void Parse(const std::string& listBytes);

    std::vector<uint64_t> m_hashes; // ascending
};
