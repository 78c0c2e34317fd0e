/*
 * Tracks ids with one flag byte each and scans linearly from 0, so the lowest freed id is reused
 * first.
 */
#include "NPIDAllocator.h"

#include <cstddef>

NP_IMPLEMENT_RTTI(NPIDAllocator, NPObjectRef)

NPIDAllocator::NPIDAllocator(unsigned int count) : m_used(count, 0) {}

unsigned int NPIDAllocator::AllocID()
{
    // With 0 and 2 taken, this returns 1.
    for (std::size_t id = 0; id < m_used.size(); ++id) {
        if (!m_used[id]) {
            m_used[id] = 1;
            return static_cast<unsigned int>(id);
        }
    }
    return kNoID;
}

void NPIDAllocator::FreeID(unsigned int id)
{
    if (id < m_used.size())
        m_used[id] = 0;
}

void NPIDAllocator::MarkUsed(unsigned int id)
{
    if (id < m_used.size())
        m_used[id] = 1;
}
