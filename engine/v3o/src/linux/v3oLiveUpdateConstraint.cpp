/*
 * Turns the lines of the update list into sorted hashes that Index searches by halving. Parse and
 * Hash share one function and seed, so a path matches when its bytes equal a listed line. The
 * table is built in the constructor and not changed afterwards, so threads can share it.
 */
#include "v3oLiveUpdateConstraint.h"

#include <algorithm>

#include "AtomicFile.h"
#include "LinuxPaths.h"
#include "v3oFile.h"

v3oLiveUpdateConstraint::v3oLiveUpdateConstraint()
{
    std::string path = LinuxPaths::Join(LinuxPaths::Join(LinuxPaths::UserDir(), V3O_UPGRADE_DIR), V3O_UPGRADE_LIST);
    std::string bytes;
    if (AtomicFile::Read(path, bytes, kMaxListBytes))
        Parse(bytes);
}

v3oLiveUpdateConstraint::v3oLiveUpdateConstraint(const std::string& listBytes)
{
    Parse(listBytes);
}

void v3oLiveUpdateConstraint::Parse(const std::string& listBytes)
{
    size_t start = 0;
    while (start < listBytes.size()) {
        size_t end = listBytes.find('\n', start);
        // The last line needs no line feed: "a\n\nb" gives two entries, the empty line being
        // skipped.
        if (end == std::string::npos)
            end = listBytes.size();
        if (end > start)
            m_hashes.push_back(v3oMurmurHash64(listBytes.data() + start, end - start, kHashSeed));
        start = end + 1;
    }
    // lower_bound in Index needs ascending order.
    std::sort(m_hashes.begin(), m_hashes.end());
}

uint64_t v3oLiveUpdateConstraint::Hash(const std::string& text)
{
    return v3oMurmurHash64(text.data(), text.size(), kHashSeed);
}

int v3oLiveUpdateConstraint::Index(const std::string& path) const
{
    const uint64_t key = Hash(path);
    auto it = std::lower_bound(m_hashes.begin(), m_hashes.end(), key);
    if (it == m_hashes.end() || *it != key)
        return -1;
    // A position in hash order, not a line number.
    return static_cast<int>(it - m_hashes.begin());
}
