#pragma once

#include <vector>

#include "NPObjectRef.h"

// Hands out the lowest free id of 0 .. n-1; 0xFFFFFFFF when all are taken.
// Holders keep 0xFFFFFFFF to mean "no id" and release only ids they hold.
class NPIDAllocator : public NPObjectRef
{
    NP_DECLARE_RTTI

public:
    static constexpr unsigned int kNoID = 0xFFFFFFFFu;

    explicit NPIDAllocator(unsigned int count);
    ~NPIDAllocator() override = default;

    unsigned int AllocID();
    // Releasing an id outside 0 .. n-1 (kNoID included) changes nothing.
    void FreeID(unsigned int id);
    // Takes an id that its holder already carries (read from a file), so
    // that AllocID does not hand it out again; ids outside 0 .. n-1 are
    // not marked.
    void MarkUsed(unsigned int id);

    unsigned int GetCount() const { return static_cast<unsigned int>(m_used.size()); }
    bool IsUsed(unsigned int id) const { return id < m_used.size() && m_used[id] != 0; }

private:
    std::vector<unsigned char> m_used; // one used-flag per id
};
